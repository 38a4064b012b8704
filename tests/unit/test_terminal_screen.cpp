/*
 * Checks which cells the terminal output sends and how the notice for a window under 80 by 25 is
 * worded. sendChanges runs one ScreenShadow update and collects the reported cells; its test keeps
 * one shadow throughout, so each step depends on what the earlier ones sent. Lines are measured in
 * characters, not bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/terminal/screen_shadow.h"
#include "platform/terminal/too_small_message.h"
#include "platform/text_memory.h"

namespace quorb::test {
namespace {

using Cell = std::tuple<int, int, uint8_t, uint8_t>;

std::vector<Cell> sendChanges(ScreenShadow& shadow, const TextMemory& screen) {
  std::vector<Cell> drawn;
  const int count = shadow.update(screen.bytes(), [&](int column, int row, uint8_t character, uint8_t attribute) {
    drawn.emplace_back(column, row, character, attribute);
  });
  EXPECT_EQ(count, static_cast<int>(drawn.size()));
  return drawn;
}

TEST(TerminalScreen, SendsOnlyTheCellsThatChanged) {
  TextMemory screen;
  ScreenShadow shadow;
  EXPECT_EQ(sendChanges(shadow, screen).size(), 2000u);
  EXPECT_TRUE(sendChanges(shadow, screen).empty());
  screen.setCell(79, 24, 'X', 0x07);
  screen.setCell(3, 0, ' ', 0x1E);
  // The cells come row by row, so (3, 0) precedes (79, 24) although it was set later.
  EXPECT_EQ(sendChanges(shadow, screen), (std::vector<Cell>{{3, 0, ' ', 0x1E}, {79, 24, 'X', 0x07}}));
  EXPECT_TRUE(sendChanges(shadow, screen).empty());
  // Forgets what was sent: all 80 × 25 = 2000 cells go out again though none changed.
  shadow.invalidate();
  EXPECT_EQ(sendChanges(shadow, screen).size(), 2000u);
}

std::size_t characters(const std::string& utf8) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "größer" has 8 bytes but
  // 6 characters.
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(TerminalScreen, TooSmallNoticeFitsAndNamesBothSizes) {
  for (const int columns : {8, 20, 40, 79}) {
    for (const bool utf8 : {true, false}) {
      const std::vector<std::string> lines = tooSmallMessage(columns, 10, utf8);
      std::string all;
      for (const std::string& line : lines) {
        EXPECT_LE(characters(line), static_cast<std::size_t>(columns)) << line;
        // The blank rejoins phrases split by wrapping: at 8 columns "(jetzt 8 × 10)" cannot stand
        // on one line.
        all += line + ' ';
        if (!utf8) {
          for (const char c : line) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << line;
        }
      }
      EXPECT_NE(all.find("zu klein"), std::string::npos) << all;
      EXPECT_NE(all.find(utf8 ? "80 × 25" : "80 x 25"), std::string::npos) << all;
      EXPECT_NE(all.find("(jetzt " + std::to_string(columns) + (utf8 ? " × 10)" : " x 10)")), std::string::npos) << all;
    }
  }
}

TEST(TerminalScreen, WrapsAtBlanksAndCutsLongWords) {
  EXPECT_EQ(wrapText("ab cd ef", 5), (std::vector<std::string>{"ab cd", "ef"}));
  // The rest "g" does not take "hi" along, since "g hi" would need 4 characters.
  EXPECT_EQ(wrapText("abcdefg hi", 3), (std::vector<std::string>{"abc", "def", "g", "hi"}));
  EXPECT_EQ(wrapText("größer als", 6), (std::vector<std::string>{"größer", "als"}));
  EXPECT_EQ(wrapText("", 5), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorb::test
