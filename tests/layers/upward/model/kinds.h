// A model header that reaches up into the toolkit through the other form of #include.
#pragma once

#include <cstdint>
#include <sys/types.h>
#include <toolkit/screen.h>
