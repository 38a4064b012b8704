// The glyph of a code page 437 byte where the terminal cannot show Unicode: a character of the
// terminal's line-drawing set, or a plain ASCII approximation. Pure, so the table is testable.
#pragma once

#include <cstdint>

namespace quorb {

// The line-drawing and symbol characters curses offers (ACS_…); None where a byte has no such twin.
enum class LineGlyph : uint8_t {
  None,
  HLine, VLine, ULCorner, URCorner, LLCorner, LRCorner, LTee, RTee, TTee, BTee, Plus,
  CkBoard, Block, Diamond, Bullet, Degree, PlusMinus, LessEqual, GreaterEqual, Pi, Sterling,
  UArrow, DArrow, LArrow, RArrow,
};

struct NarrowGlyph {
  LineGlyph line = LineGlyph::None;  // preferred where not None (double lines map to single ones)
  char ascii = ' ';                  // always printable ASCII; used when `line` is None or missing
};

NarrowGlyph narrowGlyph(uint8_t cp437);

// Whether the byte shows as a blank cell however the terminal draws (NUL, space, no-break space).
constexpr bool isBlankGlyph(uint8_t cp437) { return cp437 == 0 || cp437 == ' ' || cp437 == 0xFF; }

}  // namespace quorb
