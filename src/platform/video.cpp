/*
 * Carries out cell writes and window scrolls directly on the shared text memory, through
 * setCell(), so cells that keep their value do not step its version.
 */
#include "platform/video.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace quorb {

void Video::writeCharacterAndAttribute(uint8_t character, uint8_t attribute) {
  // setCursorPosition() stores any value, and column 80 of row 0 would otherwise land in the first
  // cell of row 1.
  if (column_ < 0 || column_ >= SCREEN_COLUMNS || row_ < 0 || row_ >= SCREEN_ROWS) return;
  screen_.setCell(column_, row_, character, attribute);
}

void Video::scrollWindow(int left, int top, int right, int bottom, int lines, uint8_t fill) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, SCREEN_COLUMNS - 1);
  bottom = std::min(bottom, SCREEN_ROWS - 1);
  if (left > right || top > bottom) return;
  const int height = bottom - top + 1;
  const auto cellAt = [&](int column, int row) {
    return std::pair{screen_.character(column, row), screen_.attribute(column, row)};
  };
  const auto copyRow = [&](int from, int to) {
    for (int c = left; c <= right; ++c) {
      const auto [ch, at] = cellAt(c, from);
      screen_.setCell(c, to, ch, at);
    }
  };
  const auto blankRow = [&](int row) {
    for (int c = left; c <= right; ++c) screen_.setCell(c, row, ' ', fill);
  };
  // Zero lines, or at least the clipped height, blanks the whole window.
  if (lines == 0 || std::abs(lines) >= height) {
    for (int r = top; r <= bottom; ++r) blankRow(r);
  } else if (lines > 0) {
    // Runs downwards so that each row is read before it is overwritten: for rows 5 to 9 and 2
    // lines, 7, 8, 9 go to 5, 6, 7, then 8 and 9 are blanked.
    for (int r = top; r + lines <= bottom; ++r) copyRow(r + lines, r);
    for (int r = bottom - lines + 1; r <= bottom; ++r) blankRow(r);
  } else {
    const int n = -lines;
    // Scrolling down needs the opposite order, from the bottom row up, for the same reason.
    for (int r = bottom; r - n >= top; --r) copyRow(r - n, r);
    for (int r = top; r < top + n; ++r) blankRow(r);
  }
}

}  // namespace quorb
