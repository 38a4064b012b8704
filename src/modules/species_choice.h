// The list of the library's species, to choose the one the world view places.
#pragma once

#include "model/records.h"

namespace quorb::quorbsim {

// A box over rows 4 to 21 with the species of the library, `current` marked. Up and Down choose,
// Enter takes, Esc keeps `current`. Returns the species chosen.
STAMMZ chooseSpecies(STAMMZ current);
// The same box with the program species alone, `marked` marked when it is one; nil after Esc or
// when the library has no program.
STAMMZ chooseProgramSpecies(STAMMZ marked);

}  // namespace quorb::quorbsim
