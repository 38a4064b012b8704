// The copy of what was last sent to the terminal, cell by cell, so that only changed cells go out.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text_memory.h"

namespace quorb {

inline constexpr int SCREEN_CELLS = SCREEN_COLUMNS * SCREEN_ROWS;

// A shadow of the 80 × 25 cells, each a value of Cell (comparable with ==), row by row.
template <class Cell>
class CellShadow {
 public:
  using Frame = std::array<Cell, SCREEN_CELLS>;

  // Forgets what was sent: the next update draws every cell.
  void invalidate() { valid_ = false; }

  // Calls draw(column, row, cell) for every cell that differs from what was sent (every cell after
  // invalidate()), remembers the frame as sent and returns the number of cells drawn.
  template <class Draw>
  int update(const Frame& frame, Draw&& draw) {
    int drawn = 0;
    for (int row = 0; row < SCREEN_ROWS; ++row)
      for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        const auto at = static_cast<std::size_t>(row * SCREEN_COLUMNS + column);
        if (valid_ && sent_[at] == frame[at]) continue;
        draw(column, row, frame[at]);
        ++drawn;
      }
    sent_ = frame;
    valid_ = true;
    return drawn;
  }

 private:
  Frame sent_{};
  bool valid_ = false;
};

// The shadow of the text memory.
class ScreenShadow {
 public:
  using Bytes = std::array<uint8_t, TEXT_MEMORY_BYTES>;

  void invalidate() { cells_.invalidate(); }

  // Calls draw(column, row, character, attribute) for every cell that differs from what was sent.
  template <class Draw>
  int update(const Bytes& screen, Draw&& draw) {
    Frame frame;
    for (std::size_t cell = 0; cell < frame.size(); ++cell) frame[cell] = {screen[2 * cell], screen[2 * cell + 1]};
    return cells_.update(frame, [&](int column, int row, const TextCell& cell) {
      draw(column, row, cell.character, cell.attribute);
    });
  }

 private:
  struct TextCell {
    uint8_t character = 0;
    uint8_t attribute = 0;
    bool operator==(const TextCell&) const = default;
  };
  using Frame = CellShadow<TextCell>::Frame;
  CellShadow<TextCell> cells_;
};

}  // namespace quorb
