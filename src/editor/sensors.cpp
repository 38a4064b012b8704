#include "editor/editor.h"

namespace quorb {

// Placing sensors and actors: until they are part of the editor, Enter in these modes changes nothing.
void Editor::ACT() {}

}  // namespace quorb
