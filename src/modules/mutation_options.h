// The page of MUTATIONVAR: every field with its meaning, edited within its type's range, the start
// values a key away. Opened from the options screen (F7) and from the simulation.
#pragma once

namespace quorb::quorbopt {

// Until Esc; saves and restores the whole screen.
void MUTATIONSWERTE();

}  // namespace quorb::quorbopt
