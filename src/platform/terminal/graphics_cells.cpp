#include "platform/terminal/graphics_cells.h"

#include <bit>

#include "platform/terminal/glyphs.h"

namespace quorb {

namespace {

constexpr uint8_t dotRowBits(int dotRow) { return brailleBit(0, dotRow) | brailleBit(1, dotRow); }

constexpr uint8_t dotColumnBits(int dotColumn) {
  uint8_t bits = 0;
  for (int dotRow = 0; dotRow < 4; ++dotRow) bits |= brailleBit(dotColumn, dotRow);
  return bits;
}

struct AsciiShape {
  char glyph;
  uint8_t dots;
};

// The ASCII characters a cell of dots may become, each with the dots it looks like; the nearest
// shape wins, the earlier one on a tie.
constexpr std::array<AsciiShape, 13> ASCII_SHAPES = {{
    {'-', dotRowBits(0)},
    {'-', dotRowBits(1)},
    {'-', dotRowBits(2)},
    {'_', dotRowBits(3)},
    {'|', dotColumnBits(0)},
    {'|', dotColumnBits(1)},
    {'/', brailleBit(1, 0) | brailleBit(1, 1) | brailleBit(0, 2) | brailleBit(0, 3)},
    {'\\', brailleBit(0, 0) | brailleBit(0, 1) | brailleBit(1, 2) | brailleBit(1, 3)},
    {'\'', brailleBit(0, 0)},
    {'\'', brailleBit(1, 0)},
    {'.', brailleBit(0, 3)},
    {'.', brailleBit(1, 3)},
    {'#', 0xFF},
}};

// How many dots two cells differ in.
constexpr int dotsApart(uint8_t a, uint8_t b) { return std::popcount(static_cast<uint8_t>(a ^ b)); }

constexpr char nearestAsciiShape(uint8_t dots) {
  if (dots == 0) return ' ';
  const AsciiShape* best = &ASCII_SHAPES[0];
  for (const AsciiShape& shape : ASCII_SHAPES)
    if (dotsApart(shape.dots, dots) < dotsApart(best->dots, dots)) best = &shape;
  return best->glyph;
}

constexpr auto ASCII_DOTS = [] {
  std::array<char, 256> table{};
  for (int dots = 0; dots < 256; ++dots) table[dots] = nearestAsciiShape(static_cast<uint8_t>(dots));
  return table;
}();

// The first pixel row of a cell row: rows are 19.2 pixels high.
constexpr int firstPixelRow(int row) { return (row * graph::HEIGHT + SCREEN_ROWS - 1) / SCREEN_ROWS; }

// The most frequent non-black colour, the lower one on a tie; black where all pixels are black.
uint8_t dominantColour(const std::array<int, 16>& counts) {
  uint8_t best = 0;
  for (uint8_t colour = 1; colour < counts.size(); ++colour)
    if (counts[colour] > (best == 0 ? 0 : counts[best])) best = colour;
  return best;
}

constexpr std::size_t cellIndex(int column, int row) { return static_cast<std::size_t>(row * SCREEN_COLUMNS + column); }

// Division rounding down, also for negative pixel positions.
constexpr int floorDiv(int value, int divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

void placeText(GraphicsFrame& frame, const graph::TextAt& text) {
  const CellPosition start = textCell(text.x, text.y);
  if (start.row < 0 || start.row >= SCREEN_ROWS) return;
  for (std::size_t i = 0; i < text.text.size(); ++i) {
    const int column = start.column + static_cast<int>(i);
    const auto character = static_cast<uint8_t>(text.text[i]);
    if (column < 0 || column >= SCREEN_COLUMNS || isBlankGlyph(character)) continue;
    frame[cellIndex(column, start.row)] = {0, character, static_cast<uint8_t>(text.color & graph::MAX_COLOR)};
  }
}

}  // namespace

char asciiDotsGlyph(uint8_t dots) { return ASCII_DOTS[dots]; }

GraphicsCell cellOfPixels(std::span<const uint8_t> pixels, int column, int row) {
  std::array<int, 16> counts{};
  uint8_t dots = 0;
  for (int y = firstPixelRow(row); y < firstPixelRow(row + 1); ++y) {
    const int dotRow = y * DOT_ROWS / graph::HEIGHT - 4 * row;
    const uint8_t* line = pixels.data() + y * graph::WIDTH + column * CELL_PIXEL_WIDTH;
    for (int x = 0; x < CELL_PIXEL_WIDTH; ++x) {
      const uint8_t colour = line[x] & graph::MAX_COLOR;
      ++counts[colour];
      if (colour != 0) dots |= brailleBit(x * 2 / CELL_PIXEL_WIDTH, dotRow);
    }
  }
  return {dots, 0, dominantColour(counts)};
}

CellPosition textCell(int x, int y) {
  constexpr int HALF_CHARACTER = 4;
  return {floorDiv(x + HALF_CHARACTER, CELL_PIXEL_WIDTH), floorDiv((y + HALF_CHARACTER) * SCREEN_ROWS, graph::HEIGHT)};
}

GraphicsFrame graphicsFrame(std::span<const uint8_t> pixels, const std::vector<graph::TextAt>& texts) {
  GraphicsFrame frame;
  for (int row = 0; row < SCREEN_ROWS; ++row)
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
      frame[cellIndex(column, row)] = cellOfPixels(pixels, column, row);
  for (const graph::TextAt& text : texts) placeText(frame, text);
  return frame;
}

}  // namespace quorb
