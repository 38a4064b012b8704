// A model header that reaches up into the editor, for the check of the layers.
#pragma once

#include "editor/editor.h"
#include "model/kinds.h"
#include "platform/fixed.h"
