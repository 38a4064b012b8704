// The file selection dialog.
#pragma once

namespace quorb {

// NEU false: pick a creature file from a listing; true: ask for a creature's name.
void LADEN(bool NEU, bool& ENE);

}  // namespace quorb
