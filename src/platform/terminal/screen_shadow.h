// The copy of the text memory last sent to the terminal, so that only changed cells go out.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text_memory.h"

namespace quorb {

class ScreenShadow {
 public:
  using Bytes = std::array<uint8_t, TEXT_MEMORY_BYTES>;

  // Forgets what was sent: the next update draws every cell.
  void invalidate() { valid_ = false; }

  // Calls draw(column, row, character, attribute) for every cell that differs from what was sent
  // (every cell after invalidate()), remembers the screen as sent and returns the number of cells.
  template <class Draw>
  int update(const Bytes& screen, Draw&& draw) {
    int drawn = 0;
    for (int row = 0; row < SCREEN_ROWS; ++row)
      for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        const std::size_t at = TextMemory::offsetOf(column, row);
        if (valid_ && sent_[at] == screen[at] && sent_[at + 1] == screen[at + 1]) continue;
        draw(column, row, screen[at], screen[at + 1]);
        ++drawn;
      }
    sent_ = screen;
    valid_ = true;
    return drawn;
  }

 private:
  Bytes sent_{};
  bool valid_ = false;
};

}  // namespace quorb
