// The help viewer and the pages of the help file quorb.hlp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/fixed.h"

namespace quorb {

inline constexpr int HELP_LINES = 15;       // lines of a page
inline constexpr int HELP_LINE_WIDTH = 50;  // characters of a line
inline constexpr int HELP_LINKS = 15;       // link entries of a page

// One page of quorb.hlp: 15 lines, up to 15 links and its PgUp and PgDn neighbours. Link i covers
// LANGE[i] cells from text column X[i] (1-based; 0 = no link) of line Y[i] and leads to page ZIEL[i].
struct HILFSTEXT {
  static constexpr std::size_t GROESSE = 828;  // bytes of one record in the file

  uint8_t NUMMER = 0;
  IndexedArray<BoundedString<HELP_LINE_WIDTH>, 1, HELP_LINES> TXT;
  IndexedArray<uint8_t, 1, HELP_LINKS> X, Y, LANGE, ZIEL;
  uint8_t PGUP = 0;
  uint8_t PGDOWN = 0;

  friend bool operator==(const HILFSTEXT&, const HILFSTEXT&) = default;
};

// A page from its record, field by field. Fields the record does not reach stay empty or 0; a line
// is at most 50 characters and never reaches into the next field.
HILFSTEXT readHilfstext(std::span<const uint8_t> record);
// The 828 bytes of a page, zeros past each line's length.
std::vector<uint8_t> hilfstextBytes(const HILFSTEXT& page);

// Shows TEXT and handles its keys until the user leaves it: with a link, PgUp or PgDn, NUMMER is
// the next page and AUS false; with Esc, AUS is true. Targets outside 1..SEITEN, the pages the file
// holds, are not followed.
void HILF(const HILFSTEXT& TEXT, uint8_t& NUMMER, bool& AUS, int SEITEN = 255);
// Shows the help file quorb.hlp from page SEITE on, until Esc: the one in the current directory, or
// else the installed one.
void HILFE(uint16_t SEITE);

}  // namespace quorb
