/*
 * Turns 1-based window coordinates into the video's 0-based screen cells; clrscr and gotoXY both
 * work within the bounds that window last accepted.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/machine.h"

namespace quorb {

void Console::bell() { machine_.host().bell(); }

void Console::window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > 80 || bottom > 25 || left > right || top > bottom) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

void Console::clrscr() {
  machine_.video.scrollWindow(left_ - 1, top_ - 1, right_ - 1, bottom_ - 1, 0, textAttribute);
  machine_.video.setCursorPosition(left_ - 1, top_ - 1);
}

void Console::gotoXY(int column, int row) {
  // In a window starting at column 10, column 1 becomes 10 - 1 + 1 - 1 = 9.
  const int c = left_ - 1 + column - 1;
  const int r = top_ - 1 + row - 1;
  if (c > right_ - 1 || r > bottom_ - 1 || column < 1 || row < 1) return;
  machine_.video.setCursorPosition(c, r);
}

}  // namespace quorb
