#include "editor/editor.h"

namespace quorb {

// Delete mode's Enter: until deleting is part of the editor, it changes nothing.
void Editor::LOSCH() {}

}  // namespace quorb
