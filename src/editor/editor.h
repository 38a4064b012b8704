// The network editor.
#pragma once

namespace quorb {

// AUFGABE 1: paint the edited network; 2: edit it; 3 and above: the simulation display.
void EDIEREN();

}  // namespace quorb
