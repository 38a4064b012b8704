// Loading and saving the edited creature, with the "Ich lade" / "Ich sichere" windows, the error box
// and, for a creature without a file, the kind dialog.
#pragma once

#include <string>
#include <string_view>

namespace quorb {

// The "Ich lade" / "Ich sichere" window on rows 12 to 14 (saved with FENSTER), `name` at `nameColumn`.
void showFileWindow(std::string_view title, std::string_view name, int nameColumn);

// Loads the creature named in PICKVA.QUORB as the new edited species, or starts it empty.
void LADEQUORB();
// Saves the edited creature back into the file it was read from, whichever directory is current;
// once a save there has failed, from another directory made current since, into the file of its
// own name in that directory. A failure shows the error box with the reason and leaves VERAND
// true. A file that could not be read whole, or one of the current directory that the creature did
// not come from, is not replaced: the creature gets a new name first. True when saved.
bool SAVEQUORB();
// The exit procedure's save, which shows no error box and asks for a new name only when `mayAsk`.
// What cannot be saved where it belongs goes to a rescue copy; returns what standard error should
// say about it (UTF-8), empty when the creature was saved.
std::string saveAtExit(bool mayAsk);

}  // namespace quorb
