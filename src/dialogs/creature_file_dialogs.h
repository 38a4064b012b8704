// Loading and saving the edited creature, with the "Ich lade" / "Ich sichere" windows, the error box
// and, for a creature without a file, the kind dialog.
#pragma once

namespace quorb {

// Loads the creature named in PICKVA.QUORB as the new edited species, or starts it empty.
void LADEQUORB();
// Saves the edited creature; a failure stops the program with a run-time error.
void SAVEQUORB();

}  // namespace quorb
