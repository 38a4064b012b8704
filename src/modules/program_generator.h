// QUORBPRG: the program generator. The edited program species becomes the C program NAME.C in the
// current directory, and, when a C compiler is found, the executable NAME beside it.
#pragma once

namespace quorb::quorbprg {

// Translates the edited species when it has unsaved changes, writes NAME.C (beside the old file,
// renamed over it when complete), builds it and shows the verdict in a box until a key is pressed.
void MACHEPROGRAMM();

}  // namespace quorb::quorbprg
