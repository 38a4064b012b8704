#include "model/file_dialog.h"

namespace quorb {

// The listing and the name prompt come with the file dialog.
void LADEN(bool, bool& ENE) { ENE = true; }

}  // namespace quorb
