// The line editor and the two input dialogs built on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/records.h"

namespace quorb {

// Edits AUSGABE in a field at (X, Y). NDE: 1 after Esc, 2 after Enter. `untouched`, when given,
// tells whether the input ended before any ordinary key was typed.
void LESEN(NAMEN& AUSGABE, uint8_t X, uint8_t Y, uint8_t FENSTERLANGE, uint8_t STRINGLANGE, uint8_t ATRIBUT,
           uint8_t ATR, uint8_t& NDE, bool* untouched = nullptr);
// Asks for a name in a box titled TEXT. NDE is true after Esc, and EINGABE then keeps its old value.
void NAM(NAMEN& EINGABE, const NAMEN& TEXT, bool& NDE);
// The same with the whole text typed, blanks inside it too.
void askWholeName(NAMEN& name, const NAMEN& title, bool& cancelled);
// Asks for a whole number in A..E. ENE: 1 after Esc, 2 after Enter on a valid number.
void ZAHL(int32_t& NUMMER, int16_t A, uint16_t E, const NAMEN& TEXT, uint8_t& ENE);
// The same over the whole range of a 32-bit number.
void ZAHLBEREICH(int32_t& NUMMER, int32_t A, int32_t E, const NAMEN& TEXT, uint8_t& ENE);

// The platform's integer conversion: leading blanks, an optional sign, decimal digits or "$" and
// hexadecimal digits, nothing after them. False for anything else (the number is then 0).
bool convertNumber(std::string_view text, int32_t& number);

}  // namespace quorb
