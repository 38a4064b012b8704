/*
 * Checks how a PC text attribute becomes a colour pair, colours and flags at each colour depth,
 * and how that depth is chosen. The number of colours and pairs selects a depth; cellLook() then
 * turns an attribute byte into ANSI numbers, palette indexes, RGB values or mere flags. The tables
 * fix single results, while the loops over all attributes check that pair numbers stay distinct
 * and in range. The last tests cover the strings by which a terminal is recognised as having
 * direct colour.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/cell_look.h"

namespace quorb::test {
namespace {

TEST(TerminalColours, PcColoursSwapRedAndBlueForAnsi) {
  // Bit 0 and bit 2 change places, bits 1 and 3 stay: PC blue 1 becomes 4, and yellow 14 (1110)
  // becomes 11 (1011).
  const std::vector<int> ansi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColourIndex(pc), ansi[pc]) << "PC colour " << pc;
}

// The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink. The expected
// pairs follow (foreground xor 7) * 8 + background in PC numbers, plus one at the Direct and
// Indexed256 depths. For 0x1E that is 9 * 8 + 1 = 73 with sixteen colours and 74 with 256. With
// eight colours the bright bit becomes bold and drops out of the pair: 1 * 8 + 1 = 9.
TEST(TerminalColours, AttributesLookAsOnThePc) {
  struct Case {
    uint8_t attribute;
    ColourDepth depth;
    CellLook look;
  };
  using enum ColourDepth;
  // look: pair, foreground, background, bold, blink, reverse
  const std::vector<Case> cases = {
      {0x07, Sixteen, {0, 7, 0, false, false, false}},
      {0x1E, Sixteen, {73, 11, 4, false, false, false}},  // yellow on blue
      {0x4F, Sixteen, {68, 15, 1, false, false, false}},  // white on red
      {0x30, Sixteen, {59, 0, 6, false, false, false}},  // black on cyan
      {0x9F, Sixteen, {65, 15, 4, false, true, false}},  // blinking
      {0xF0, Sixteen, {63, 0, 7, false, true, false}},  // bit 7 is blink, not bright
      {0x1E, Eight, {9, 3, 4, true, false, false}},  // bright as bold
      {0x16, Eight, {9, 3, 4, false, false, false}},
      {0x09, Eight, {48, 4, 0, true, false, false}},
      {0x06, Direct, {9, 0xAA5500, 0x000000, false, false, false}},  // brown, not olive
      {0x4E, Direct, {77, 0xFFFF55, 0xAA0000, false, false, false}},
      {0x79, Direct, {120, 0x5555FF, 0xAAAAAA, false, false, false}},
      {0x07, Direct, {1, 0xAAAAAA, 0x000000, false, false, false}},  // not the terminal's default pair
      {0x06, Indexed256, {9, 130, 16, false, false, false}},
      {0x1E, Indexed256, {74, 227, 19, false, false, false}},
      {0x87, Indexed256, {1, 248, 16, false, true, false}},
      {0x07, Monochrome, {0, 0, 0, false, false, false}},
      {0x0F, Monochrome, {0, 0, 0, true, false, false}},
      {0x70, Monochrome, {0, 0, 0, false, false, true}},
      {0x1F, Monochrome, {0, 0, 0, true, false, false}},   // white on blue stays upright
      {0x30, Monochrome, {0, 0, 0, false, false, true}},
      {0x87, Monochrome, {0, 0, 0, false, true, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cellLook(c.attribute, c.depth), c.look)
        << "attribute " << int(c.attribute) << " depth " << static_cast<int>(c.depth);
}

TEST(TerminalColours, EveryColourCombinationHasItsOwnPair) {
  using enum ColourDepth;
  struct Case {
    ColourDepth depth;
    std::size_t pairs;  // distinct pairs of the 128 colour combinations
  };
  // Eight colours leave 8 * 8 = 64 pairs, because a bright foreground shares the pair of its dark
  // one and differs only in bold.
  for (const Case c : {Case{Direct, 128}, Case{Indexed256, 128}, Case{Sixteen, 128}, Case{Eight, 64}}) {
    std::set<int> pairs;
    for (int attribute = 0; attribute < 0x80; ++attribute) {
      const CellLook look = cellLook(static_cast<uint8_t>(attribute), c.depth);
      EXPECT_GE(look.pair, 0);
      // Where light grey on black is not the default pair, the numbers run from 1 to 128, so the
      // needed count must include pair 0 as well.
      EXPECT_LT(look.pair, colourPairsNeeded(c.depth));
      // Blink is a flag of its own: setting bit 7 may not use up another pair.
      EXPECT_EQ(cellLook(static_cast<uint8_t>(attribute | 0x80), c.depth).pair, look.pair);
      // Dropping bit 3 makes 0x0F count as 0x07, so with eight colours both must land on pair 0.
      const int shown = c.depth == Eight ? attribute & 0x77 : attribute;  // bright as bold
      EXPECT_EQ(look.pair == 0, defaultPairIsLightGreyOnBlack(c.depth) && shown == 0x07) << "attribute " << attribute;
      pairs.insert(look.pair);
    }
    EXPECT_EQ(pairs.size(), c.pairs) << static_cast<int>(c.depth);
  }
}

// Pair 0 stands for the terminal's own colours, which a theme may change. The deeper depths
// promise definite colours, so there 0x07 gets a pair of its own.
TEST(TerminalColours, TheTerminalsDefaultPairIsLightGreyOnBlackOnlyWithFewColours) {
  for (const ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Eight}) EXPECT_EQ(cellLook(0x07, depth).pair, 0);
  for (const ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256}) EXPECT_NE(cellLook(0x07, depth).pair, 0);
}

TEST(TerminalColours, DirectColourIsTheExactPalette) {
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(cellLook(static_cast<uint8_t>(pc), ColourDepth::Direct).foreground, PC_PALETTE[pc]);
  // Brown is the exception in the palette: its green is half of what dark yellow, 0xAAAA00, would
  // have.
  EXPECT_EQ(PC_PALETTE[6], 0xAA5500);
  EXPECT_EQ(PC_PALETTE[8], 0x555555);
}


TEST(TerminalColours, TheNearestOf256AreTheCubeAndGreyRamp) {
  // PC colour -> palette index: black, blue, green, cyan, red, magenta, brown, light grey, dark grey,
  // then the bright colours; none of the first 16, which the user's theme sets.
  const std::vector<int> nearest = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PC_COLOURS_IN_256[static_cast<std::size_t>(pc)], nearest[pc]) << pc;
  // From 16 on, the index is 16 + 36 * red + 6 * green + blue with levels 0 to 5; from 232 on,
  // greys rise by 10 from 8. So 130 is 3, 1, 0, giving 0xAF5F00, and 248 is 8 + 16 * 10 = 168, or
  // 0xA8.
  EXPECT_EQ(indexed256Rgb(16), 0x000000);
  EXPECT_EQ(indexed256Rgb(130), 0xAF5F00);
  EXPECT_EQ(indexed256Rgb(231), 0xFFFFFF);
  EXPECT_EQ(indexed256Rgb(232), 0x080808);
  EXPECT_EQ(indexed256Rgb(248), 0xA8A8A8);
}

TEST(TerminalColours, TheDepthFollowsTheColoursAndPairsOfTheTerminal) {
  struct Case {
    int colours, pairs;
    ColourDepth depth;
  };
  using enum ColourDepth;
  // Both numbers must suffice, otherwise the depth falls: 256 colours with only 128 pairs count as
  // Sixteen, and 16 colours with 64 pairs as Eight. One pair fewer than 64 leaves Monochrome, as
  // does the -1 that terminfo gives for a missing number.
  const std::vector<Case> cases = {
      {0x1000000, 0x10000, Direct},  {0x1000000, 128, Sixteen}, {256, 0x10000, Indexed256},
      {256, 256, Indexed256},        {256, 128, Sixteen},       {88, 7744, Sixteen},
      {16, 256, Sixteen},            {16, 64, Eight},           {8, 64, Eight},
      {8, 63, Monochrome},           {2, 0, Monochrome},        {-1, -1, Monochrome},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colourDepth(c.colours, c.pairs), c.depth) << c.colours << " colours, " << c.pairs << " pairs";
}

TEST(TerminalColours, ColortermAnnouncesDirectColour) {
  for (const char* value : {"truecolor", "24bit"}) EXPECT_TRUE(announcesDirectColour(value)) << value;
  // The comparison is exact, including case, and a 256-colour value is no announcement.
  for (const char* value : {"", "yes", "256color", "rxvt-xpm", "TRUECOLOR"}) EXPECT_FALSE(announcesDirectColour(value)) << value;
  // getenv gives a null pointer for an unset variable, so null must count as no announcement.
  EXPECT_FALSE(announcesDirectColour(nullptr));
}

TEST(TerminalColours, TheDirectColourEntryIsOfTheTerminalsFamily) {
  struct Case {
    const char* term;
    std::optional<std::string> entry;
  };
  // The family is the name up to its first dash, or the whole name without one, and "-direct" is
  // added to it. A name that is already a direct one, or empty, gives no entry.
  const std::vector<Case> cases = {
      {"xterm-256color", "xterm-direct"}, {"xterm", "xterm-direct"},        {"tmux-256color", "tmux-direct"},
      {"screen-256color", "screen-direct"}, {"vte-256color", "vte-direct"}, {"xterm-16color", "xterm-direct"},
      {"alacritty", "alacritty-direct"},  {"xterm-direct", std::nullopt},   {"xterm-direct256", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(directColourEntry(c.term), c.entry) << c.term;
}

}  // namespace
}  // namespace quorb::test
