#include "platform/terminal/graphics_cells.h"

#include <algorithm>
#include <bit>
#include <cstdint>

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

// The text rows that keep a terminal row each: the top four and the last.
constexpr int TOP_TEXT_ROWS = 4;

// Where cell row `row` starts, in units of 1 / rowUnit(grid) pixel. Text rows are 19.2 pixels high;
// the rows between the top band and the last row share the pixels between them (on 80 × 25,
// 19.2 each again).
int64_t rowUnit(const CellGrid& grid) { return int64_t{5} * (grid.rows - TOP_TEXT_ROWS - 1); }

int64_t rowStart(int row, const CellGrid& grid) {
  const int64_t middle = grid.rows - TOP_TEXT_ROWS - 1;
  constexpr int64_t TEXT_ROW = graph::HEIGHT * 5 / SCREEN_ROWS;  // in fifths of a pixel
  constexpr int64_t TOP = TOP_TEXT_ROWS * TEXT_ROW, BOTTOM = (SCREEN_ROWS - 1) * TEXT_ROW;
  if (row <= TOP_TEXT_ROWS) return row * TEXT_ROW * middle;
  if (row >= grid.rows) return int64_t{graph::HEIGHT} * rowUnit(grid);
  return TOP * middle + (row - TOP_TEXT_ROWS) * (BOTTOM - TOP);
}

int firstPixelRow(int row, const CellGrid& grid) {
  const int64_t unit = rowUnit(grid);
  return static_cast<int>((rowStart(row, grid) + unit - 1) / unit);
}

int firstPixelColumn(int column, const CellGrid& grid) {
  return (column * graph::WIDTH + grid.columns - 1) / grid.columns;
}

bool textBandRow(int row, const CellGrid& grid) { return row < TOP_TEXT_ROWS || row == grid.rows - 1; }

uint8_t dominantColour(const std::array<int, 16>& counts) {
  uint8_t best = 0;
  for (uint8_t colour = 1; colour < counts.size(); ++colour)
    if (counts[colour] > (best == 0 ? 0 : counts[best])) best = colour;
  return best;
}

constexpr std::size_t cellIndex(int column, int row, const CellGrid& grid) {
  return static_cast<std::size_t>(row * grid.columns + column);
}

// Division rounding down, also for negative pixel positions.
constexpr int floorDiv(int value, int divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

void placeText(GraphicsFrame& frame, const graph::TextAt& text, const CellGrid& grid) {
  const CellPosition start = textCell(text.x, text.y, grid);
  if (start.row < 0 || start.row >= grid.rows) return;
  for (std::size_t i = 0; i < text.text.size(); ++i) {
    const int column = start.column + static_cast<int>(i);
    const auto character = static_cast<uint8_t>(text.text[i]);
    if (column < 0 || column >= grid.columns || isBlankGlyph(character)) continue;
    frame[cellIndex(column, start.row, grid)] = {0, character, static_cast<uint8_t>(text.color & graph::MAX_COLOR)};
  }
}

}  // namespace

char asciiDotsGlyph(uint8_t dots) { return ASCII_DOTS[dots]; }

GraphicsCell cellOfPixels(std::span<const uint8_t> pixels, int column, int row, CellGrid grid) {
  std::array<int, 16> counts{};
  uint8_t dots = 0;
  const int64_t unit = rowUnit(grid), start = rowStart(row, grid), height = rowStart(row + 1, grid) - start;
  for (int y = firstPixelRow(row, grid); y < firstPixelRow(row + 1, grid); ++y) {
    const int dotRow = static_cast<int>((y * unit - start) * 4 / height);
    const uint8_t* line = pixels.data() + y * graph::WIDTH;
    for (int x = firstPixelColumn(column, grid); x < firstPixelColumn(column + 1, grid); ++x) {
      const uint8_t colour = line[x] & graph::MAX_COLOR;
      ++counts[colour];
      if (colour != 0) dots |= brailleBit(x * 2 * grid.columns / graph::WIDTH - 2 * column, dotRow);
    }
  }
  return {dots, 0, dominantColour(counts)};
}

// The row that holds the middle of the character; in the text rows a column a character, between
// them the columns of the grid.
CellPosition textCell(int x, int y, CellGrid grid) {
  constexpr int HALF_CHARACTER = 4;
  const int middle = y + HALF_CHARACTER;
  int row = middle < 0 ? -1 : grid.rows;
  for (int r = 0; r < grid.rows && row == grid.rows && middle >= 0; ++r)
    if (middle < firstPixelRow(r + 1, grid)) row = r;
  const int column = row >= 0 && row < grid.rows && !textBandRow(row, grid)
                         ? floorDiv((x + HALF_CHARACTER) * grid.columns, graph::WIDTH)
                         : floorDiv(x + HALF_CHARACTER, CELL_PIXEL_WIDTH);
  return {column, row};
}

CellPosition pixelOfCell(int column, int row, CellGrid grid) {
  const int top = firstPixelRow(std::clamp(row, 0, grid.rows - 1), grid);
  const int bottom = firstPixelRow(std::clamp(row, 0, grid.rows - 1) + 1, grid);
  const int left = firstPixelColumn(column, grid), right = firstPixelColumn(column + 1, grid);
  const int y = (top + bottom) / 2 + (row < 0 ? row : row >= grid.rows ? row - grid.rows + 1 : 0) * (bottom - top);
  return {(left + right) / 2, y};
}

GraphicsFrame graphicsFrame(std::span<const uint8_t> pixels, const std::vector<graph::TextAt>& texts, CellGrid grid) {
  GraphicsFrame frame(static_cast<std::size_t>(grid.columns * grid.rows));
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column)
      frame[cellIndex(column, row, grid)] = cellOfPixels(pixels, column, row, grid);
  for (const graph::TextAt& text : texts) placeText(frame, text, grid);
  return frame;
}

}  // namespace quorb
