// How the graphics framebuffer looks on the terminal's cells: 80 × 25, or a larger grid that fills
// the whole terminal. On 80 × 25 each cell shows its block of 8 × 19.2 pixels as the 2 × 4 dots of a
// braille character (160 × 100 dots on the screen); a dot is lit when any pixel of its block is not
// black, so that one-pixel lines stay visible. The cell takes the most frequent colour among its
// non-black pixels, on black. A text drawn at a point shows as real characters from the nearest cell
// on, over the dots. On a larger grid the rows of the text screen's top four rows and its last row
// (the key bar, the status line, the hints) keep one terminal row each at the top and the bottom,
// their texts one cell a character from the left; the pixels between them spread over the rows and
// columns in between. Pure, so the rendering is testable without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graph.h"
#include "platform/terminal/screen_shadow.h"

namespace quorb {

inline constexpr int CELL_PIXEL_WIDTH = graph::WIDTH / SCREEN_COLUMNS;  // 8; a cell is 19.2 pixels high
inline constexpr int DOT_COLUMNS = 2 * SCREEN_COLUMNS;
inline constexpr int DOT_ROWS = 4 * SCREEN_ROWS;

// What one terminal cell shows in graphics mode.
struct GraphicsCell {
  uint8_t dots = 0;       // braille dot bits, bit 0 = dot 1 … bit 7 = dot 8; 0 under a text
  uint8_t character = 0;  // code page 437 byte of a text over the pixels, 0 for none
  uint8_t color = 0;      // PC colour 0–15 of the dots or the character, on black
  bool operator==(const GraphicsCell&) const = default;
};

using GraphicsFrame = CellShadow<GraphicsCell>::Frame;

// The cells graphics mode is shown on; at least 80 × 25.
struct CellGrid {
  int columns = SCREEN_COLUMNS;
  int rows = SCREEN_ROWS;
  bool operator==(const CellGrid&) const = default;
};

// The braille dot bit of dot (column 0–1, row 0–3) within a cell.
constexpr uint8_t brailleBit(int dotColumn, int dotRow) {
  return static_cast<uint8_t>(dotRow < 3 ? 1 << (dotRow + 3 * dotColumn) : 1 << (6 + dotColumn));
}

constexpr char32_t brailleGlyph(uint8_t dots) { return U'\u2800' + dots; }

// A printable ASCII character shaped like the dots ('-', '|', '/', '#' …) for terminals without
// braille; blank only where no dot is lit.
char asciiDotsGlyph(uint8_t dots);

// The dots and the dominant colour of a cell; `pixels` is a page of WIDTH × HEIGHT colours.
GraphicsCell cellOfPixels(std::span<const uint8_t> pixels, int column, int row, CellGrid grid = {});

struct CellPosition {
  int column = 0;
  int row = 0;
  bool operator==(const CellPosition&) const = default;
};

// The cell of the first character of a text drawn at pixel (x, y): the one that holds the middle
// of that character's 8 × 8 pixels (for columns the same as x / 8 rounded). May lie off the screen.
CellPosition textCell(int x, int y, CellGrid grid = {});

// The pixel below the middle of a cell of the grid (for a mouse press on it); cells off the grid
// give pixels off the page.
CellPosition pixelOfCell(int column, int row, CellGrid grid = {});

// Every cell of a page: its pixels, then its texts in the order drawn. Blanks of a text leave the
// dots below them visible, as a drawn text leaves the pixels between its letters.
// The frame holds grid.columns cells a row.
GraphicsFrame graphicsFrame(std::span<const uint8_t> pixels, const std::vector<graph::TextAt>& texts, CellGrid grid = {});

}  // namespace quorb
