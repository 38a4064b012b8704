// The learning screen of program species: the table of a species (its input and output groups by
// their common names, rows of values, decimal or hexadecimal, the masks of the outputs), NAME.LRN
// loaded and saved, the learning run with its progress as a picture of GENAU over the passes, and
// the result kept or dropped, as LERNART says.
#pragma once

#include <cstdint>

#include "simulation/simulation.h"

namespace quorb::quorbsim {

inline constexpr uint16_t HELP_LEARNING = 43;

// Chooses a program species of the library and edits its table until Esc; the table stays in LERN.
void learningScreen(sim::Simulation& world);

}  // namespace quorb::quorbsim
