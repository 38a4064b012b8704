#include "editor/editor.h"

namespace quorb {

// The editor's screen and its editing loop come with the network editor.
void EDIEREN() {}

}  // namespace quorb
