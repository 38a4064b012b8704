// Text and number helpers: upper-casing with umlaut folding, the name comparison, angles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.h"

namespace quorb {

// ä Ä → A, ü Ü → U, ö Ö → O, then a–z → A–Z; everything else (ß included) stays.
std::string UPWORT(std::string_view WORT);
// Case- and umlaut-blind, and only up to and including the first blank.
bool GLEICH(const NAMEN& EINGABE1, const NAMEN& EINGABE2);
// The angle in 0..359.
int16_t ABSWINKEL(int16_t WINKEL);

// A number in decimal, right-aligned in `width` characters with blanks; a longer one takes its room.
std::string rightAligned(long value, int width);
// A label and its figure in `width` characters after it, with a blank between them however long
// the figure grows (as in " Takt      0").
std::string labelledFigure(std::string_view label, long value, int width);
// The text cut or filled with blanks to exactly `width` characters.
std::string padded(std::string text, std::size_t width);
// The text made to fit `width` characters by taking blanks out of its gaps of two or more, the
// rightmost first, so that what stands apart stays apart; a text without such gaps stays as it is.
std::string squeezed(std::string text, std::size_t width);

// Cuts the text after its first blank; the blank stays.
std::string cutAfterFirstBlank(std::string_view text);
// a–z → A–Z and the lower-case umlauts to their capitals, as the line editor reads keys.
uint8_t capitalKey(uint8_t code);
// Names that go to or come from outside the editor (world files, learning tables, command-line
// options, CSV, generated programs): written without trailing blanks (a name typed in a dialog ends in
// one) and compared that way and without regard to case (UPWORT).
std::string plainName(std::string_view name);
bool sameName(std::string_view a, std::string_view b);
// The plain name as a word of a world file: in double quotes when it holds a blank or a quote, a
// quote inside doubled.
std::string quotedName(std::string_view name);
// A word in double quotes (a name with blanks, a cell of a CSV line), a doubled quote inside standing
// for one, appended to `word`; `at` is on the opening quote and ends after the closing one. False
// when the text ends first (`at` then at its end).
bool readQuoted(std::string_view text, std::size_t& at, std::string& word);
// A name as a field of a UTF-8 CSV line, plain: quoted when it holds a comma, a quote or a line break.
std::string csvField(const NAMEN& name);
// Any UTF-8 text as such a field.
std::string csvCell(std::string_view utf8);

// A piece of UTF-8 text as a message quotes it: at most 40 characters ("..." behind a longer
// one), control characters as \xNN.
std::string excerpt(std::string_view utf8);

}  // namespace quorb
