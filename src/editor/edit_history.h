// Undo and redo in the editor: every change of the edited network is a step that can be taken back
// and done again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorb {

// The keys: Ctrl+Z takes back, Ctrl+Y does again.
inline constexpr uint8_t UNDO_KEY = 26;
inline constexpr uint8_t REDO_KEY = 25;
// The steps kept; the oldest go first.
inline constexpr std::size_t UNDO_STEPS = 200;

// Goes on with the history of the edited network, or starts a new one when the network is not the
// one last recorded (another creature, or changed outside the editor).
void beginEditHistory();
// After a key: the network, when it changed, becomes a new step (and what was taken back is gone).
void recordEdit();
// Puts back the network before the last change (or the one taken back last) with the editor's place
// at that time; false when there is none, or when the heap has no room to build it.
bool undoEdit();
bool redoEdit();

}  // namespace quorb
