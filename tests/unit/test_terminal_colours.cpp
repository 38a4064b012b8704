#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/terminal/cell_look.h"

namespace quorb::test {
namespace {

TEST(TerminalColours, PcColoursSwapRedAndBlueForAnsi) {
  const std::vector<int> ansi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColourIndex(pc), ansi[pc]) << "PC colour " << pc;
}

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
      {0x06, Direct, {8, 0xAA5500, 0x000000, false, false, false}},  // brown, not olive
      {0x4E, Direct, {76, 0xFFFF55, 0xAA0000, false, false, false}},
      {0x79, Direct, {119, 0x5555FF, 0xAAAAAA, false, false, false}},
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
  for (const ColourDepth depth : {ColourDepth::Direct, ColourDepth::Sixteen}) {
    std::set<int> pairs;
    for (int attribute = 0; attribute < 0x80; ++attribute) {
      const CellLook look = cellLook(static_cast<uint8_t>(attribute), depth);
      EXPECT_GE(look.pair, 0);
      EXPECT_LT(look.pair, COLOUR_PAIRS_USED);
      EXPECT_EQ(cellLook(static_cast<uint8_t>(attribute | 0x80), depth).pair, look.pair);
      pairs.insert(look.pair);
    }
    EXPECT_EQ(pairs.size(), 128u);
  }
  std::set<int> eightColourPairs;
  for (int attribute = 0; attribute < 0x80; ++attribute)
    eightColourPairs.insert(cellLook(static_cast<uint8_t>(attribute), ColourDepth::Eight).pair);
  EXPECT_EQ(eightColourPairs.size(), 64u);
  EXPECT_LT(*eightColourPairs.rbegin(), COLOUR_PAIRS_USED / 2);
}

TEST(TerminalColours, TheTerminalsDefaultPairIsLightGreyOnBlack) {
  for (const ColourDepth depth : {ColourDepth::Direct, ColourDepth::Sixteen, ColourDepth::Eight})
    EXPECT_EQ(cellLook(0x07, depth).pair, 0);
}

TEST(TerminalColours, DirectColourIsTheExactPalette) {
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(cellLook(static_cast<uint8_t>(pc), ColourDepth::Direct).foreground, PC_PALETTE[pc]);
  EXPECT_EQ(PC_PALETTE[6], 0xAA5500);
  EXPECT_EQ(PC_PALETTE[8], 0x555555);
}

}  // namespace
}  // namespace quorb::test
