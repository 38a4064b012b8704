// QUORBSIM: the simulation screens. The world view in graphics mode, where creatures and lamps are
// placed and the world runs; the network of the edited species' first creature firing; the program
// screen of program species. The world comes from the core (src/simulation).
#pragma once

#include <cstdint>

namespace quorb::quorbsim {

// The help pages of the screens.
inline constexpr uint16_t HELP_WORLD = 30, HELP_NETWORK = 31, HELP_PROGRAM = 32;

// The simulation until Esc. It starts with the world as it was left last (or an empty one), and
// takes every creature down again when it ends, by Esc or by the end of the program; the edited
// network is repainted behind the menu.
void SIMULATION();

}  // namespace quorb::quorbsim
