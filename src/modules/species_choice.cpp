/*
 * Shows species of the library in a scrolling box and lets the user pick one by key or mouse. Both
 * public functions copy the chain at quorbbib().STAMM into a vector, whole or without the species
 * that have QUORBART set, and hand it to chooseFrom, which redraws before each key it reads. Its
 * nil stands for Esc or an empty list: chooseSpecies turns that into the species passed in,
 * chooseProgramSpecies returns it as it is.
 */
#include "modules/species_choice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/state.h"
#include "platform/cp437.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

constexpr int TOP = 4, ROWS = 16, COLUMN = 20, WIDTH = 40;

std::string entryText(const STAMMBIBLIOTHEK& s) {
  std::string name = s.NAME.str();
  // Cuts or pads the name to 22 characters, so that the kinds line up and a redrawn row covers the
  // longer name before it.
  name.resize(22, ' ');
  return " " + name + (s.QUORBART ? "Quorb    " : "Programm ");
}

void drawList(const std::vector<STAMMZ>& species, std::size_t chosen, std::size_t first) {
  const PICKTYP& pick = quorbbib().PICKVA;
  const uint8_t box = pick.TEXT[3];
  drawFrame(COLUMN, TOP, WIDTH, ROWS + 2, "Art", box);
  for (int r = 0; r < ROWS; ++r) {
    const std::size_t i = first + static_cast<std::size_t>(r);
    if (i >= species.size()) continue;
    PRINT(i == chosen ? "►"_cp : " ", COLUMN + 1, TOP + 1 + r, i == chosen ? pick.TEXT[1] : box);
    PRINT(entryText(*species[i]), COLUMN + 2, TOP + 1 + r, i == chosen ? pick.TEXT[1] : box);
  }
  PRINT(std::string(" ↑↓ wählen, Enter nimmt, Esc zurück "_cp), COLUMN + 2, TOP + ROWS + 1, box);
}

// The box until Enter (the species chosen) or Esc (nil).
STAMMZ chooseFrom(const std::vector<STAMMZ>& species, STAMMZ current) {
  if (species.empty()) return nullptr;
  std::size_t chosen = static_cast<std::size_t>(std::find(species.begin(), species.end(), current) - species.begin());
  // find gives size() when current is nil or not in this list; the box then starts on the first
  // species.
  if (chosen >= species.size()) chosen = 0;
  std::size_t first = 0;
  FENSTER(TOP, TOP + ROWS + 1);
  KeyPress key;
  do {
    first = std::min(first, chosen);
    // Scrolls down just far enough: with 16 rows, chosen 16 makes first 1, and entries 1 to 16
    // show.
    if (chosen >= first + ROWS) first = chosen - ROWS + 1;
    drawList(species, chosen, first);
    waitForKeyWithClock();
    key = readKeyPress();
    if (key.is(key::UP) && chosen > 0) --chosen;
    if (key.is(key::DOWN) && chosen + 1 < species.size()) ++chosen;
    // A click on a row chooses its species, a double click takes it.
    if (const auto click = key.is(key::MOUSE) ? takeClick() : std::nullopt;
        click && click->column > COLUMN && click->column < COLUMN + WIDTH - 1 && click->row > TOP &&
        click->row <= TOP + ROWS && first + static_cast<std::size_t>(click->row - TOP - 1) < species.size()) {
      chosen = first + static_cast<std::size_t>(click->row - TOP - 1);
      // As an Enter the double click ends the loop and returns the species of the row just chosen.
      if (click->twice) key = KeyPress{false, key::ENTER};
    }
  } while (!key.isCode(key::ENTER) && !key.isCode(key::ESC));
  SCHLIESE(TOP, TOP + ROWS + 1);
  return key.isCode(key::ENTER) ? species[chosen] : nullptr;
}

}  // namespace

STAMMZ chooseSpecies(STAMMZ current) {
  std::vector<STAMMZ> species;
  for (STAMMZ s = quorbbib().STAMM; s != nullptr; s = s->WEITER) species.push_back(s);
  const STAMMZ chosen = chooseFrom(species, current);
  return chosen != nullptr ? chosen : current;
}

STAMMZ chooseProgramSpecies(STAMMZ marked) {
  std::vector<STAMMZ> species;
  for (STAMMZ s = quorbbib().STAMM; s != nullptr; s = s->WEITER)
    if (!s->QUORBART) species.push_back(s);
  return chooseFrom(species, marked);
}

}  // namespace quorb::quorbsim
