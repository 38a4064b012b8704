// The video BIOS services the program uses: cursor shape and position, write character and
// attribute at the cursor, scroll a window of rows.
#pragma once

#include <cstdint>

#include "platform/text_memory.h"

namespace quorb {

class Video {
 public:
  explicit Video(TextMemory& screen) : screen_(screen) {}

  // The shape the program hides the cursor with, and the visible one (lines 10 to 12) it leaves.
  static constexpr uint16_t HIDDEN_CURSOR = 0xAAAA, VISIBLE_CURSOR = 0x0A0C;

  // CX of the set-cursor-shape service: start line in the high byte (bit 5 set hides the cursor),
  // end line in the low byte.
  void setCursorShape(uint16_t shape) { shape_ = shape; }
  uint16_t cursorShape() const { return shape_; }
  bool cursorVisible() const { return (shape_ & 0x2000) == 0; }

  void setCursorPosition(int column, int row) {
    column_ = column;
    row_ = row;
  }
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }

  // Writes at the cursor; the cursor does not move. Off-screen positions are dropped.
  void writeCharacterAndAttribute(uint8_t character, uint8_t attribute);
  // Scrolls the window (columns left..right, rows top..bottom) up (lines > 0) or down (lines < 0),
  // filling the freed rows with blanks of `fill`.
  void scrollWindow(int left, int top, int right, int bottom, int lines, uint8_t fill);

 private:
  TextMemory& screen_;
  uint16_t shape_ = 0x0607;
  int column_ = 0;
  int row_ = 0;
};

}  // namespace quorb
