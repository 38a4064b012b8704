// QUORBOPT: the options screen for the colours of arrows, texts and the cursor, the cursor's blink
// period and immediate arrow deletion, all of them settings in PICKVA; F7 opens the page of MUTATIONVAR.
#pragma once

namespace quorb::quorbopt {

// The full-screen options screen until Esc. Saves and restores the whole screen; a change of the
// drawing colours repaints the edited network behind the menu in the new colours.
void OPTIONEN();

}  // namespace quorb::quorbopt
