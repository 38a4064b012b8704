// The page of MUTATIONVAR: every field with its meaning, edited within its type's range, the start
// values a key away. Opened from the options screen (F7) and from the simulation.
#pragma once

#include <cstdint>

namespace quorb::quorbopt {

// The help page on division, mutants and learning, whose values the page sets.
inline constexpr uint16_t HELP_MUTATION_VALUES = 46;

// Until Esc; saves and restores the whole screen.
void MUTATIONSWERTE();

}  // namespace quorb::quorbopt
