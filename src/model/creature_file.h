// The creature file: one species per file, named by the first 8 characters of its name and ".QRB".
#pragma once

#include <string>

#include "model/records.h"

namespace quorb {

// The creature's file name in the current directory.
std::string creatureFileName(const NAMEN& name);

void LADEQUORB();
void SAVEQUORB();

}  // namespace quorb
