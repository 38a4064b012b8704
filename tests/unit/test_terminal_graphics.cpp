// Graphics mode on the terminal cells: dots, colours and texts of a framebuffer page.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/terminal/graphics_cells.h"

namespace quorb::test {
namespace {

using Pixels = std::vector<uint8_t>;

Pixels blankPage() { return Pixels(graph::WIDTH * graph::HEIGHT, 0); }

void setPixel(Pixels& pixels, int x, int y, uint8_t colour) {
  pixels[static_cast<std::size_t>(y * graph::WIDTH + x)] = colour;
}

const GraphicsCell& cellAt(const GraphicsFrame& frame, int column, int row) {
  return frame[static_cast<std::size_t>(row * SCREEN_COLUMNS + column)];
}

// The cells of a frame that show anything, as "column,row" for readable failures.
std::vector<std::string> shownCells(const GraphicsFrame& frame) {
  std::vector<std::string> shown;
  for (int row = 0; row < SCREEN_ROWS; ++row)
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
      if (cellAt(frame, column, row) != GraphicsCell{})
        shown.push_back(std::to_string(column) + "," + std::to_string(row));
  return shown;
}

constexpr uint8_t DOT1 = 0x01, DOT2 = 0x02, DOT3 = 0x04, DOT4 = 0x08;
constexpr uint8_t DOT5 = 0x10, DOT6 = 0x20, DOT7 = 0x40, DOT8 = 0x80;

TEST(TerminalGraphics, BrailleDotsAreNumberedAsInUnicode) {
  struct Case {
    int dotColumn, dotRow;
    uint8_t bit;
  };
  const std::vector<Case> cases = {{0, 0, DOT1}, {0, 1, DOT2}, {0, 2, DOT3}, {1, 0, DOT4},
                                   {1, 1, DOT5}, {1, 2, DOT6}, {0, 3, DOT7}, {1, 3, DOT8}};
  for (const Case& c : cases) EXPECT_EQ(brailleBit(c.dotColumn, c.dotRow), c.bit) << c.dotColumn << "," << c.dotRow;
  EXPECT_EQ(brailleGlyph(0), U'\u2800');
  EXPECT_EQ(brailleGlyph(DOT1 | DOT4), U'\u2809');
  EXPECT_EQ(brailleGlyph(0xFF), U'\u28FF');
}

TEST(TerminalGraphics, ASinglePixelLightsExactlyOneDot) {
  struct Case {
    int x, y;
    int column, row;
    uint8_t dots;
  };
  // A cell is 8 pixels wide and 19.2 high; a dot 4 wide and 4.8 high.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, DOT1},     {3, 4, 0, 0, DOT1},     {4, 0, 0, 0, DOT4},      {7, 5, 0, 0, DOT5},
      {0, 10, 0, 0, DOT3},    {5, 14, 0, 0, DOT6},    {0, 15, 0, 0, DOT7},     {7, 19, 0, 0, DOT8},
      {0, 20, 0, 1, DOT1},    {8, 0, 1, 0, DOT1},     {327, 250, 40, 13, DOT4}, {639, 479, 79, 24, DOT8},
      {0, 460, 0, 23, DOT7}, {0, 461, 0, 24, DOT1},
  };
  for (const Case& c : cases) {
    Pixels pixels = blankPage();
    setPixel(pixels, c.x, c.y, 12);
    const GraphicsFrame frame = graphicsFrame(pixels, {});
    EXPECT_EQ(shownCells(frame), std::vector<std::string>{std::to_string(c.column) + "," + std::to_string(c.row)})
        << "pixel " << c.x << "," << c.y;
    EXPECT_EQ(cellAt(frame, c.column, c.row), (GraphicsCell{c.dots, 0, 12})) << "pixel " << c.x << "," << c.y;
  }
}

TEST(TerminalGraphics, AOnePixelLineLightsEveryCellItCrosses) {
  for (const int y : {0, 4, 5, 19, 20, 240, 479}) {
    Pixels pixels = blankPage();
    for (int x = 0; x < graph::WIDTH; ++x) setPixel(pixels, x, y, 15);
    const GraphicsFrame frame = graphicsFrame(pixels, {});
    const int row = y * SCREEN_ROWS / graph::HEIGHT;
    const int dotRow = y * DOT_ROWS / graph::HEIGHT % 4;
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
      EXPECT_EQ(cellAt(frame, column, row).dots, brailleBit(0, dotRow) | brailleBit(1, dotRow))
          << "y " << y << " column " << column;
    EXPECT_EQ(shownCells(frame).size(), static_cast<std::size_t>(SCREEN_COLUMNS)) << "y " << y;
  }
  for (const int x : {0, 3, 4, 639}) {
    Pixels pixels = blankPage();
    for (int y = 0; y < graph::HEIGHT; ++y) setPixel(pixels, x, y, 2);
    const GraphicsFrame frame = graphicsFrame(pixels, {});
    for (int row = 0; row < SCREEN_ROWS; ++row)
      EXPECT_EQ(cellAt(frame, x / 8, row).dots, x % 8 < 4 ? DOT1 | DOT2 | DOT3 | DOT7 : DOT4 | DOT5 | DOT6 | DOT8)
          << "x " << x << " row " << row;
    EXPECT_EQ(shownCells(frame).size(), static_cast<std::size_t>(SCREEN_ROWS)) << "x " << x;
  }
}

// Whatever the library draws, a dot is lit exactly where its block has a pixel that is not black.
TEST(TerminalGraphics, DotsFollowEveryPixelTheLibraryDraws) {
  Graphics graphics;
  graphics.hostShowsGraphics = true;
  int16_t driver = graph::DETECT, mode = 0;
  graphics.initGraph(driver, mode, "");
  graphics.line(0, 0, 639, 479);
  graphics.line(10, 470, 630, 300);
  graphics.circle(320, 240, 100);
  graphics.setFillStyle(graph::SolidFill, 4);
  graphics.pieSlice(500, 120, 30, 150, 60);
  graphics.setLineStyle(graph::DottedLn, 0, 1);
  graphics.line(20, 200, 20, 400);
  const Pixels& pixels = graphics.pagePixels(0);
  const GraphicsFrame frame = graphicsFrame(pixels, {});
  std::array<uint8_t, DOT_COLUMNS * DOT_ROWS> lit{};
  for (int y = 0; y < graph::HEIGHT; ++y)
    for (int x = 0; x < graph::WIDTH; ++x)
      if (pixels[static_cast<std::size_t>(y * graph::WIDTH + x)] != 0)
        lit[static_cast<std::size_t>(y * DOT_ROWS / graph::HEIGHT * DOT_COLUMNS + x / 4)] = 1;
  for (int dotRow = 0; dotRow < DOT_ROWS; ++dotRow)
    for (int dotColumn = 0; dotColumn < DOT_COLUMNS; ++dotColumn) {
      const uint8_t bit = brailleBit(dotColumn % 2, dotRow % 4);
      const bool shown = (cellAt(frame, dotColumn / 2, dotRow / 4).dots & bit) != 0;
      ASSERT_EQ(shown, lit[static_cast<std::size_t>(dotRow * DOT_COLUMNS + dotColumn)] != 0)
          << "dot " << dotColumn << "," << dotRow;
    }
}

TEST(TerminalGraphics, ACellTakesItsMostFrequentColourOnBlack) {
  struct Case {
    std::vector<std::pair<uint8_t, int>> pixels;  // colour, how many pixels of the cell
    uint8_t colour;
  };
  const std::vector<Case> cases = {
      {{{0, 150}, {9, 1}}, 9},         // black does not count
      {{{1, 10}, {14, 3}}, 1},
      {{{14, 3}, {1, 10}}, 1},
      {{{4, 5}, {2, 5}}, 2},           // a tie goes to the lower colour
      {{{15, 2}, {7, 2}, {8, 3}}, 8},
      {{{6, 160}}, 6},                 // every pixel of the cell
      {{}, 0},
  };
  for (const Case& c : cases) {
    Pixels pixels = blankPage();
    int at = 0;
    for (const auto& [colour, count] : c.pixels)
      for (int i = 0; i < count; ++i, ++at) setPixel(pixels, 40 + at % 8, at / 8, colour);  // cell 5,0: 8 × 20 pixels
    EXPECT_EQ(cellOfPixels(pixels, 5, 0).color, c.colour) << "expected colour " << int(c.colour);
  }
}

TEST(TerminalGraphics, TextsBeginAtTheNearestCell) {
  struct Case {
    int x, y;
    CellPosition cell;
  };
  const std::vector<Case> cases = {
      {0, 0, {0, 0}},     {3, 0, {0, 0}},     {4, 0, {1, 0}},    {80, 96, {10, 5}},   {0, 15, {0, 0}},
      {0, 16, {0, 1}},    {0, 35, {0, 2}},    {0, 472, {0, 24}}, {639, 479, {80, 25}}, {-4, -4, {0, 0}},
      {-5, -5, {-1, -1}}, {316, 230, {40, 12}},
  };
  for (const Case& c : cases) EXPECT_EQ(textCell(c.x, c.y), c.cell) << "text at " << c.x << "," << c.y;
}

TEST(TerminalGraphics, TextsShowAsCharactersOverThePixels) {
  Pixels pixels = blankPage();
  for (int x = 0; x < graph::WIDTH; ++x) setPixel(pixels, x, 100, 2);  // row 5
  const std::vector<graph::TextAt> texts = {
      {80, 96, "Z\x84hler", 14},   // code page 437 ä; over the line
      {96, 96, "EI", 12},          // a later text wins
      {0, 96, "A B", 11},          // a blank leaves the dots below it
      {624, 0, "XYZ", 15},         // cut at the right edge
      {-16, 20, "abc", 15},        // and at the left
      {0, 500, "unten", 15},       // below the screen: not shown
  };
  const GraphicsFrame frame = graphicsFrame(pixels, texts);
  struct Expected {
    int column, row;
    GraphicsCell cell;
  };
  const uint8_t line = DOT1 | DOT4;  // y 100 is the top dot row of row 5
  const std::vector<Expected> expected = {
      {10, 5, {0, 'Z', 14}}, {11, 5, {0, 0x84, 14}}, {12, 5, {0, 'E', 12}}, {13, 5, {0, 'I', 12}},
      {14, 5, {0, 'e', 14}}, {15, 5, {0, 'r', 14}}, {16, 5, {line, 0, 2}},  {0, 5, {0, 'A', 11}},
      {1, 5, {line, 0, 2}},  {2, 5, {0, 'B', 11}},  {78, 0, {0, 'X', 15}},  {79, 0, {0, 'Y', 15}},
      {0, 1, {0, 'c', 15}},  {1, 1, {}},
  };
  for (const Expected& e : expected)
    EXPECT_EQ(cellAt(frame, e.column, e.row), e.cell) << "cell " << e.column << "," << e.row;
  EXPECT_EQ(shownCells(frame).size(), 80u + 3u);  // the line's row, X and Y, c
}

TEST(TerminalGraphics, AsciiShapesStillShowEveryDot) {
  for (int dots = 0; dots < 256; ++dots) {
    const char glyph = asciiDotsGlyph(static_cast<uint8_t>(dots));
    EXPECT_TRUE((glyph > ' ' && glyph < 0x7F) || (dots == 0 && glyph == ' ')) << "dots " << dots << " glyph " << glyph;
  }
  struct Case {
    uint8_t dots;
    char glyph;
  };
  const std::vector<Case> cases = {
      {DOT1 | DOT4, '-'},           {DOT2 | DOT5, '-'},          {DOT3 | DOT6, '-'},        {DOT7 | DOT8, '_'},
      {DOT1 | DOT2 | DOT3 | DOT7, '|'}, {DOT4 | DOT5 | DOT6 | DOT8, '|'}, {DOT2 | DOT3 | DOT7, '|'},
      {DOT4 | DOT5 | DOT3 | DOT7, '/'}, {DOT1 | DOT2 | DOT6 | DOT8, '\\'}, {DOT1, '\''},           {DOT8, '.'},
      {0xFF, '#'},                  {0xFF & ~DOT8, '#'},          {DOT2, '-'},
  };
  for (const Case& c : cases) EXPECT_EQ(asciiDotsGlyph(c.dots), c.glyph) << "dots " << int(c.dots);
}

// 120 x 40: the top four text rows and the last keep a terminal row each; pixels between spread
// over rows 4 to 38 and all 120 columns; texts of the bands stand a cell a character from the left.
TEST(TerminalGraphics, ALargerGridKeepsTheTextRowsAndSpreadsThePixels) {
  const CellGrid grid{120, 40};
  Pixels pixels = blankPage();
  setPixel(pixels, 639, 460, 12);  // the last pixel row above the hint row
  setPixel(pixels, 0, 77, 10);     // the first pixel row below the status line
  setPixel(pixels, 320, 269, 14);  // the middle
  const GraphicsFrame frame = graphicsFrame(pixels, {{8, 3 * 96 / 5, "Takt", 7}, {0, 461, "Enter", 7}, {320, 269, "x", 7}},
                                            grid);
  ASSERT_EQ(frame.size(), 120u * 40u);
  const auto at = [&](int column, int row) { return frame[static_cast<std::size_t>(row * 120 + column)]; };
  EXPECT_EQ(at(119, 38).color, 12);
  EXPECT_EQ(at(0, 4).color, 10);
  EXPECT_EQ(at(0, 4).dots, DOT1);
  EXPECT_EQ(at(1, 3).character, 'T');  // text column 1 of row 3
  EXPECT_EQ(at(4, 3).character, 't');
  EXPECT_EQ(at(0, 39).character, 'E');
  EXPECT_EQ(textCell(320, 269, grid), (CellPosition{60, 21}));
  EXPECT_EQ(at(60, 21).character, 'x');
  // Every pixel belongs to exactly one cell: a full page lights every dot of every cell.
  Pixels full(graph::WIDTH * graph::HEIGHT, 15);
  for (const GraphicsCell& cell : graphicsFrame(full, {}, grid)) ASSERT_EQ(cell.dots, 0xFF);
}

TEST(TerminalGraphics, OnlyChangedCellsAreSentAgain) {
  Pixels pixels = blankPage();
  CellShadow<GraphicsCell> shadow;
  const auto send = [&](const std::vector<graph::TextAt>& texts) {
    std::vector<std::string> sent;
    shadow.update(graphicsFrame(pixels, texts), [&](int column, int row, const GraphicsCell&) {
      sent.push_back(std::to_string(column) + "," + std::to_string(row));
    });
    return sent;
  };
  EXPECT_EQ(send({}).size(), static_cast<std::size_t>(SCREEN_CELLS));
  EXPECT_TRUE(send({}).empty());
  setPixel(pixels, 8, 0, 15);
  setPixel(pixels, 9, 1, 15);  // same dot
  EXPECT_EQ(send({}), std::vector<std::string>{"1,0"});
  EXPECT_EQ(send({{160, 480 - 19, "ab", 7}}), (std::vector<std::string>{"20,24", "21,24"}));
  setPixel(pixels, 10, 2, 15);  // the same dot once more
  EXPECT_TRUE(send({{160, 480 - 19, "ab", 7}}).empty());
  EXPECT_EQ(send({}), (std::vector<std::string>{"20,24", "21,24"}));
}

}  // namespace
}  // namespace quorb::test
