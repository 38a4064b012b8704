// The dialogs of a new species: its kind, and the empty creature of the start banner.
#pragma once

namespace quorb {

// The kind dialog: "Quorb" or "Programm" for the edited species.
void ART();
// An empty creature with the start banner.
void NEUSTART();

}  // namespace quorb
