// The mouse: the terminal's SGR reports decoded, turned into the driver's events (clicks, double
// clicks, the wheel) at the cells and pixels of the screen as it stands in the terminal.
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_events.h"

namespace quorb {
namespace {

TEST(MouseTest, SgrReportsComeOutAsTheMouseKeyInOrderWithTheKeys) {
  KeyDecoder decoder;
  const std::vector<BiosKey> keys =
      decoder.feed("a\x1b[<0;12;5M\x1b[<0;12;5mb\x1b[<65;1;1M\x1b[<0;5M\x1bO<0;12;5M");
  EXPECT_EQ(keys, (std::vector<BiosKey>{{'a', false}, {key::MOUSE, true}, {key::MOUSE, true}, {'b', false},
                                         {key::MOUSE, true}}));
  EXPECT_EQ(decoder.takeMouseReport(), (MouseReport{0, 12, 5, true}));
  EXPECT_EQ(decoder.takeMouseReport(), (MouseReport{0, 12, 5, false}));
  EXPECT_EQ(decoder.takeMouseReport(), (MouseReport{65, 1, 1, true}));
  EXPECT_EQ(decoder.takeMouseReport(), std::nullopt);  // the damaged one and ESC O < were swallowed whole
  // Cut off: waits for the rest.
  EXPECT_TRUE(decoder.feed("\x1b[<0;3").empty());
  EXPECT_EQ(decoder.feed(";4M"), (std::vector<BiosKey>{{key::MOUSE, true}}));
  EXPECT_EQ(decoder.takeMouseReport(), (MouseReport{0, 3, 4, true}));
}

TEST(MouseTest, PressesBecomeClicksDoubleClicksAndTheWheel) {
  using Kind = MouseEvent::Kind;
  const MousePlacement text{false, {120, 40}, 20, 7};
  struct Case {
    const char* what;
    MouseReport report;
    uint64_t ms;
    std::optional<Kind> kind;
  } cases[] = {
      {"a left press", {0, 25, 10, true}, 1000, Kind::CLICK},
      {"its release", {0, 25, 10, false}, 1050, std::nullopt},
      {"again soon on the same cell", {0, 25, 10, true}, 1300, Kind::DOUBLE_CLICK},
      {"a third press starts anew", {0, 25, 10, true}, 1350, Kind::CLICK},
      {"another cell", {0, 26, 10, true}, 1400, Kind::CLICK},
      {"too late", {0, 26, 10, true}, 1900, Kind::CLICK},
      {"the wheel up", {64, 25, 10, true}, 2000, Kind::WHEEL_UP},
      {"the wheel down", {65, 25, 10, true}, 2000, Kind::WHEEL_DOWN},
      {"the right button", {2, 25, 10, true}, 2100, std::nullopt},
      {"with Ctrl", {16, 25, 10, true}, 2200, std::nullopt},
      {"a drag", {32, 25, 10, true}, 2300, std::nullopt},
  };
  MouseTranslator translator;
  for (const Case& c : cases) {
    const std::optional<MouseEvent> event = translator.translate(c.report, c.ms, text);
    ASSERT_EQ(event.has_value(), c.kind.has_value()) << c.what;
    if (event) EXPECT_EQ(event->kind, *c.kind) << c.what;
  }
}

TEST(MouseTest, TheEventNamesTheTextCellAndThePixelUnderIt) {
  MouseTranslator translator;
  // The 80 x 25 screen centred in 120 x 40 at (20, 7): terminal cell (25, 10), 1-based (26, 11).
  const MouseEvent inText = *translator.translate({0, 26, 11, true}, 0, {false, {120, 40}, 20, 7});
  EXPECT_EQ(inText.column, 5);
  EXPECT_EQ(inText.row, 3);
  EXPECT_EQ(inText.x, 44);
  EXPECT_EQ(inText.y, 67);  // the middle of text row 3 (57.6 to 76.8)
  // Graphics mode over the whole 120 x 40: the last cell is the lower right corner of the page.
  const MouseEvent inGraphics = *translator.translate({64, 120, 40, true}, 0, {true, {120, 40}, 0, 0});
  EXPECT_EQ(inGraphics.x, 637);
  EXPECT_EQ(inGraphics.y, 470);
  EXPECT_EQ(inGraphics.row, 24);
  const MouseEvent topLeft = *translator.translate({64, 1, 1, true}, 0, {true, {120, 40}, 0, 0});
  EXPECT_EQ(topLeft.x, 3);
  EXPECT_EQ(topLeft.y, 10);
  EXPECT_EQ(topLeft.column, 0);
}

// The text screen centred in a larger terminal: a press on the border around it is on no cell of the
// program and gives nothing, neither a click nor the wheel; in graphics mode the page
// fills the terminal, and only a report past the terminal's size is off it.
TEST(MouseTest, PressesOffTheProgramsScreenGiveNothing) {
  const MousePlacement text{false, {120, 40}, 20, 7}, graphics{true, {120, 40}, 0, 0};
  struct Case {
    const char* what;
    MousePlacement where;
    int column, row;  // 1-based, as the terminal reports
    std::optional<CellPosition> cell;
  } cases[] = {
      {"left of the text screen", text, 20, 11, std::nullopt},
      {"its first column", text, 21, 11, CellPosition{0, 3}},
      {"its last column", text, 100, 11, CellPosition{79, 3}},
      {"right of it", text, 101, 11, std::nullopt},
      {"above it", text, 26, 7, std::nullopt},
      {"its first row", text, 26, 8, CellPosition{5, 0}},
      {"its last row", text, 26, 32, CellPosition{5, 24}},
      {"below it", text, 26, 33, std::nullopt},
      {"far off, as a damaged report says", text, 9999, 9999, std::nullopt},
      {"graphics: the last cell of the terminal", graphics, 120, 40, CellPosition{79, 24}},
      {"graphics: past the terminal's width", graphics, 121, 1, std::nullopt},
      {"graphics: past its height", graphics, 1, 41, std::nullopt},
      {"graphics: column 0 of a report", graphics, 0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    for (const int button : {0, 64}) {
      MouseTranslator translator;
      const std::optional<MouseEvent> event = translator.translate({button, c.column, c.row, true}, 0, c.where);
      ASSERT_EQ(event.has_value(), c.cell.has_value()) << c.what << " button " << button;
      if (event) {
        EXPECT_EQ((CellPosition{event->column, event->row}), *c.cell) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace quorb
