/*
 * Checks the narrow replacements for code page 437 bytes: a line-drawing glyph where there is one,
 * and one ASCII character as the last resort. The first table fixes chosen bytes, and the loops
 * then check whole ranges, so a gap in the mapping shows up even for a byte the table leaves out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/terminal/glyphs.h"

namespace quorb::test {
namespace {

TEST(TerminalGlyphs, NarrowGlyphsUseLineDrawingAndAscii) {
  struct Case {
    uint8_t byte;
    LineGlyph line;
    char ascii;
  };
  using enum LineGlyph;
  // Double lines share the glyph of single ones, as 0xC4 and 0xCD are both HLine; only ASCII tells
  // them apart, as '-' and '='. Letters with marks have no line glyph and fall back to the bare
  // letter: 0x84 becomes 'a'.
  const std::vector<Case> cases = {
      {'A', None, 'A'}, {'~', None, '~'}, {0x00, None, ' '}, {0xFF, None, ' '},
      {0xC4, HLine, '-'}, {0xCD, HLine, '='}, {0xB3, VLine, '|'}, {0xBA, VLine, '|'},
      {0xDA, ULCorner, '+'}, {0xC9, ULCorner, '+'}, {0xBF, URCorner, '+'}, {0xBB, URCorner, '+'},
      {0xC0, LLCorner, '+'}, {0xC8, LLCorner, '+'}, {0xD9, LRCorner, '+'}, {0xBC, LRCorner, '+'},
      {0xC3, LTee, '+'}, {0xCC, LTee, '+'}, {0xB4, RTee, '+'}, {0xB9, RTee, '+'},
      {0xC2, TTee, '+'}, {0xCB, TTee, '+'}, {0xC1, BTee, '+'}, {0xCA, BTee, '+'},
      {0xC5, Plus, '+'}, {0xCE, Plus, '+'}, {0xD8, Plus, '+'},
      {0xB0, CkBoard, '#'}, {0xB1, CkBoard, '#'}, {0xB2, CkBoard, '#'}, {0xDB, Block, '#'},
      {0xDF, Block, '#'}, {0xFE, Block, '#'},
      {0x84, None, 'a'}, {0x94, None, 'o'}, {0x81, None, 'u'}, {0x8E, None, 'A'}, {0x99, None, 'O'},
      {0x9A, None, 'U'}, {0xE1, None, 's'}, {0x82, None, 'e'}, {0xAE, None, '<'}, {0xAF, None, '>'},
      {0x1B, LArrow, '<'}, {0x1A, RArrow, '>'}, {0x18, UArrow, '^'}, {0x19, DArrow, 'v'},
      {0x10, RArrow, '>'}, {0x11, LArrow, '<'}, {0x1E, UArrow, '^'}, {0x1F, DArrow, 'v'},
      {0x01, None, 'o'}, {0x04, Diamond, '*'}, {0x07, Bullet, '*'}, {0x7F, None, '^'},
      {0xF8, Degree, 'o'}, {0xF1, PlusMinus, '+'}, {0xF3, LessEqual, '<'}, {0xF2, GreaterEqual, '>'},
      {0xE3, Pi, 'p'}, {0x9C, Sterling, 'L'}, {0xFA, Bullet, '.'},
  };
  for (const Case& c : cases) {
    const NarrowGlyph glyph = narrowGlyph(c.byte);
    EXPECT_EQ(glyph.line, c.line) << "byte " << int(c.byte);
    EXPECT_EQ(glyph.ascii, c.ascii) << "byte " << int(c.byte);
  }
}

TEST(TerminalGlyphs, EveryByteHasPrintableAscii) {
  // The counter is an int because a uint8_t would wrap to 0 after 255 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const char ascii = narrowGlyph(static_cast<uint8_t>(byte)).ascii;
    EXPECT_GE(ascii, 0x20) << "byte " << byte;
    EXPECT_LE(ascii, 0x7E) << "byte " << byte;
  }
  // Printable ASCII must stand for itself. The range stops before 0x7F, which is a picture in code
  // page 437 and becomes '^'.
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    EXPECT_EQ(narrowGlyph(static_cast<uint8_t>(byte)).ascii, byte);
    EXPECT_EQ(narrowGlyph(static_cast<uint8_t>(byte)).line, LineGlyph::None);
  }
}

TEST(TerminalGlyphs, EveryBoxDrawingByteHasALineTwin) {
  // The range also holds the corners and tees that mix single and double lines, which the table
  // above covers only with 0xD8.
  for (int byte = 0xB3; byte <= 0xDA; ++byte)
    EXPECT_NE(narrowGlyph(static_cast<uint8_t>(byte)).line, LineGlyph::None) << "byte " << byte;
}

TEST(TerminalGlyphs, BlankBytes) {
  // 0x00 and 0xFF look like a space on the PC, so they count as blank too.
  for (const uint8_t byte : {0x00, 0x20, 0xFF}) EXPECT_TRUE(isBlankGlyph(byte));
  for (const uint8_t byte : {0x01, 0x41, 0xDB}) EXPECT_FALSE(isBlankGlyph(byte));
}

}  // namespace
}  // namespace quorb::test
