// The copy of what was last sent to the terminal, cell by cell, so that only changed cells go out.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/text_memory.h"

namespace quorb {

inline constexpr int SCREEN_CELLS = SCREEN_COLUMNS * SCREEN_ROWS;

// A shadow of a grid of cells (80 × 25 unless told), each a value of Cell (comparable with ==), row
// by row.
template <class Cell>
class CellShadow {
 public:
  using Frame = std::vector<Cell>;

  // Forgets what was sent: the next update draws every cell.
  void invalidate() { valid_ = false; }

  // Calls draw(column, row, cell) for every cell that differs from what was sent (every cell after
  // invalidate() or a change of the grid), remembers the frame as sent and returns the number of
  // cells drawn. The frame holds `columns` cells a row.
  template <class Draw>
  int update(const Frame& frame, Draw&& draw, int columns = SCREEN_COLUMNS) {
    const bool same = valid_ && sent_.size() == frame.size() && columns_ == columns;
    int drawn = 0;
    for (std::size_t at = 0; at < frame.size(); ++at) {
      if (same && sent_[at] == frame[at]) continue;
      draw(static_cast<int>(at % static_cast<std::size_t>(columns)), static_cast<int>(at / static_cast<std::size_t>(columns)),
           frame[at]);
      ++drawn;
    }
    sent_ = frame;
    columns_ = columns;
    valid_ = true;
    return drawn;
  }

 private:
  Frame sent_;
  int columns_ = SCREEN_COLUMNS;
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
    Frame frame(SCREEN_CELLS);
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
