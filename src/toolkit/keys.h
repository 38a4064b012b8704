// Reading keys, the title line and function-key bar, the running clock, the quit box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_codes.h"

namespace quorb {

// The waiting key's code, the second code of an extended key, or 0 when none is waiting.
uint8_t EINGABE();
// Draws rows 0–2 from FUNKT and KOPFZEILE; centres KOPFZEILE in place.
void FUNK();
// Weekday, date and time at column 46 of row 0.
void DATUMUHRZEIT();
// Asks whether to leave Quorb; true for J.
bool EN();

// Keeps the clock running until a key is waiting (the waiting loop of every screen).
void waitForKeyWithClock();
// Reads the waiting key whole (both codes of an extended key), so that it does nothing else.
void spendKey();

// A click of the mouse that came with the key just read (key::MOUSE): its text cell, and whether it
// was a double click. Nothing for the wheel or when no event came with the key.
struct Click {
  int column = 0, row = 0;
  bool twice = false;
};
std::optional<Click> takeClick();

// A key read whole: an ordinary character, or the second code of an extended key.
struct KeyPress {
  bool extended = false;
  uint8_t code = 0;
  bool is(uint8_t scanCode) const { return extended && code == scanCode; }
  bool isCode(uint8_t character) const { return !extended && code == character; }
  // The character key `c`, either case.
  bool isCharacter(char c) const;
};
// Reads the waiting key whole.
KeyPress readKeyPress();

// The label of an empty function-key entry.
inline const std::string LEERE_TASTE(14, ' ');

// What rows 0–2 show: the title and the labels of F1 … F9, F0 (index 0 is F1); an empty label is a
// blank key.
struct KeyBar {
  std::string title;
  std::array<std::string, 10> labels;
};
// Puts `bar` into KOPFZEILE and FUNKT and draws it (FUNK).
void showKeyBar(const KeyBar& bar);

}  // namespace quorb
