/*
 * Checks text output, recoloring and saved windows against the bytes of the emulated 80 by 25
 * screen. PRINT and ATRIBUT take the column before the row, while row() takes the row first.
 * FENSTER pushes a range of rows onto the stack at state->FENST, and SCHLIESE pops them back, so
 * windows must close in reverse order.
 */
#include <gtest/gtest.h>

#include "support/machine_fixture.h"
#include "toolkit/screen.h"

namespace quorb::test {
namespace {

using ScreenTest = MachineFixture;

TEST_F(ScreenTest, PrintWrapsToTheNextRowAndDropsCellsPastTheScreen) {
  const auto before = machine->screen.bytes();
  PRINT("", 10, 10, 0x1F);
  EXPECT_EQ(machine->screen.bytes(), before);

  PRINT("abc", 78, 5, 0x1F);
  EXPECT_EQ(row(5, 78, 2), "ab");
  EXPECT_EQ(row(6, 0, 1), "c");
  EXPECT_EQ(attributeAt(0, 6), 0x1F);

  // Only x fits: column 79 of row 24 is the last cell, and the rest must not reappear at the top
  // left.
  PRINT("xyz", 79, 24, 0x2E);
  EXPECT_EQ(row(24, 79, 1), "x");
  EXPECT_EQ(machine->screen.character(0, 0), ' ');
}

TEST_F(ScreenTest, PrintStoresControlCharactersAsGlyphs) {
  PRINT(std::string("\x07\x1b", 2), 0, 0, 7);
  EXPECT_EQ(row(0, 0, 2), "•←");
  EXPECT_EQ(machine->video.cursorColumn(), 2);
}

TEST_F(ScreenTest, AtributRecolorsInScreenOrderAndKeepsCharacters) {
  PRINT("QRS", 79, 4, 7);
  ATRIBUT(79, 4, 3, 0x4E);
  EXPECT_EQ(attributeAt(79, 4), 0x4E);
  EXPECT_EQ(attributeAt(0, 5), 0x4E);
  EXPECT_EQ(attributeAt(1, 5), 0x4E);
  // The three cells end at column 1 of row 5, so this one keeps its old attribute.
  EXPECT_EQ(attributeAt(2, 5), 7);
  EXPECT_EQ(row(4, 79, 1) + row(5, 0, 2), "QRS");
  const auto before = machine->screen.bytes();
  ATRIBUT(0, 3, 0, 0x11);
  EXPECT_EQ(machine->screen.bytes(), before);
}

TEST_F(ScreenTest, NestedWindowsRestoreTheScreenAndEmptyTheStack) {
  for (int r = 0; r < 25; ++r) PRINT(std::string(80, static_cast<char>('A' + r)), 0, r, static_cast<uint8_t>(r));
  const auto before = machine->screen.bytes();
  const uint32_t freeBefore = machine->heap.memAvail();
  FENSTER(1, 3);
  FENSTER(12, 14);
  // Two windows of three rows make six entries of 168 bytes, 1008 in all.
  EXPECT_EQ(machine->heap.memAvail(), freeBefore - 6 * 168);
  PRINT(std::string(160, '#'), 0, 1, 0x70);
  PRINT(std::string(160, '#'), 0, 12, 0x70);
  // The inner window closes first, because its rows lie on top of the stack.
  SCHLIESE(12, 14);
  SCHLIESE(1, 3);
  EXPECT_EQ(machine->screen.bytes(), before);
  EXPECT_EQ(state->FENST, nullptr);
  EXPECT_EQ(machine->heap.memAvail(), freeBefore);
}

TEST_F(ScreenTest, EmptyRangesAndMismatchedPairsBehaveAsTheStackDoes) {
  for (int r = 0; r < 25; ++r) PRINT(std::string(80, static_cast<char>('A' + r)), 0, r, 7);
  // A first row below the last is an empty range, so nothing is pushed.
  FENSTER(5, 4);
  EXPECT_EQ(state->FENST, nullptr);
  SCHLIESE(5, 4);
  FENSTER(1, 3);
  SCHLIESE(2, 4);  // entries carry no row: row 3 goes to 4, 2 to 3, 1 to 2
  EXPECT_EQ(row(4, 0, 1), "D");
  EXPECT_EQ(row(3, 0, 1), "C");
  EXPECT_EQ(row(2, 0, 1), "B");
  EXPECT_EQ(row(1, 0, 1), "B");
  EXPECT_EQ(state->FENST, nullptr);
  const auto before = machine->screen.bytes();
  SCHLIESE(0, 24);  // an empty stack touches nothing
  EXPECT_EQ(machine->screen.bytes(), before);
}

}  // namespace
}  // namespace quorb::test
