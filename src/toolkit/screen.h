// Screen cells and the window stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorb {

// Writes WORT from cell (X, Y) on, wrapping from column 79 to the next row; cells past the screen are
// dropped. Leaves the hardware cursor one cell past the last character.
void PRINT(std::string_view WORT, int X, int Y, uint8_t ATTRIBUT);
// Sets the attribute of LANGE cells from (X, Y) on, in screen memory order.
void ATRIBUT(int X, int Y, int LANGE, uint8_t ATR);
// Pushes the rows Y..ENDE onto the window stack.
void FENSTER(int Y, int ENDE);
// Pops ENDE - Y + 1 entries into the rows ENDE down to Y.
void SCHLIESE(int Y, int ENDE);

// A key name and what the key does.
using KeyHint = std::pair<std::string_view, std::string_view>;
// The key hints of a screen in its bottom row, cleared first: key names in TEXT[1], what they do in
// TEXT[2], three blanks between hints. Returns the column where a next hint would start.
int printKeyHints(const std::vector<KeyHint>& hints);

// Leaves graphics mode, where it is open, for the text screen (KEINEGRAFIK set); the cursor hidden.
void leaveGraphicsMode();

// `count` copies of a (code page 437) text, for box borders.
std::string repeated(std::string_view text, int count);
// One row of a frame: `left`, `count` times `fill`, `right`.
std::string frameRow(std::string_view left, std::string_view fill, int count, std::string_view right);
// A double-lined frame of width × height cells from (x, y), blank inside.
void drawFrame(int x, int y, int width, int height, uint8_t attribute);
// The frame with " title " in the middle of its top row.
void drawFrame(int x, int y, int width, int height, std::string_view title, uint8_t attribute);
// The frame with " title " in its top row from column `titleColumn`.
void drawFrame(int x, int y, int width, int height, std::string_view title, int titleColumn, uint8_t attribute);

}  // namespace quorb
