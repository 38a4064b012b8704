/*
 * Shows the evolution menu as a box and returns the entry taken, or nothing after Esc.
 * chooseEvolution holds the selection as an index into ENTRIES and redraws the box before it waits
 * for a key. Extended keys and clicks go through extendedKey, which moves that index, while Enter
 * and the letters decide directly.
 */
#include "modules/evolution_menu.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/help.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

constexpr int COLUMN = 20, WIDTH = 40;
constexpr int FIRST_ENTRY_ROW = EVOLUTION_MENU_TOP + 2;

struct Entry {
  char letter;
  std::string_view text;  // UTF-8
  EvolutionChoice choice;
};

constexpr std::array<Entry, 5> ENTRIES = {{
    {'M', "Mutationswerte", EvolutionChoice::MUTATION_VALUES},
    {'B', "Bild der Arten über die Takte", EvolutionChoice::SPECIES_PICTURE},
    {'S', "Stammbaum der Arten", EvolutionChoice::FAMILY_TREE},
    {'A', "Lebende Arten in Dateien sichern", EvolutionChoice::SAVE_SPECIES},
    {'L', "Lernen (Programme)", EvolutionChoice::LEARNING},
}};

void drawMenu(std::size_t chosen) {
  const PICKTYP& pick = quorbbib().PICKVA;
  const uint8_t box = pick.TEXT[3];
  // Five entries and 4 rows more make 9, rows 8 to 16, just what EVOLUTION_MENU_TOP and
  // EVOLUTION_MENU_BOTTOM span; a new entry needs a larger bottom row too.
  const int height = static_cast<int>(ENTRIES.size()) + 4;
  drawFrame(COLUMN, EVOLUTION_MENU_TOP, WIDTH, height, "Evolution", box);
  int row = EVOLUTION_MENU_TOP + 2;
  for (std::size_t i = 0; i < ENTRIES.size(); ++i, ++row) {
    const uint8_t attribute = i == chosen ? pick.TEXT[1] : box;
    PRINT(i == chosen ? "►"_cp : " ", COLUMN + 2, row, attribute);
    PRINT(std::string(1, ENTRIES[i].letter), COLUMN + 4, row, pick.TEXT[1]);
    PRINT(cp437FromUtf8(ENTRIES[i].text), COLUMN + 6, row, attribute);
  }
  PRINT(std::string(" ↑↓ wählen, Enter nimmt, Esc zurück "_cp), COLUMN + 2, EVOLUTION_MENU_TOP + height - 1, box);
}

// The entry under a click, if any.
std::optional<std::size_t> entryClicked(const Click& click) {
  const int entry = click.row - FIRST_ENTRY_ROW;
  // Columns 21 to 58 count, the frame's sides at 20 and 59 do not; rows 10 to 14 give entries 0 to
  // 4.
  if (click.column <= COLUMN || click.column >= COLUMN + WIDTH - 1 || entry < 0 || entry >= static_cast<int>(ENTRIES.size()))
    return std::nullopt;
  return static_cast<std::size_t>(entry);
}

const Entry* entryOfLetter(uint8_t code) {
  for (const Entry& e : ENTRIES)
    if (capitalKey(code) == static_cast<uint8_t>(e.letter)) return &e;
  return nullptr;
}

// F1 opens the help, Up and Down move the selection, a click on an entry chooses it; true when a
// double click took the entry.
bool extendedKey(uint8_t code, std::size_t& chosen) {
  if (code == key::F1) HILFE(HELP_EVOLUTION);
  // The size is added first because the index is unsigned: from 0, Up gives (0 + 5 - 1) % 5 = 4,
  // the last entry.
  if (code == key::UP) chosen = (chosen + ENTRIES.size() - 1) % ENTRIES.size();
  if (code == key::DOWN) chosen = (chosen + 1) % ENTRIES.size();
  const std::optional<Click> click = code == key::MOUSE ? takeClick() : std::nullopt;
  const std::optional<std::size_t> entry = click ? entryClicked(*click) : std::nullopt;
  // A key other than the mouse, or a click beside the entries, ends here without taking anything.
  if (!entry) return false;
  chosen = *entry;
  return click->twice;
}

}  // namespace

std::optional<EvolutionChoice> chooseEvolution() {
  std::size_t chosen = 0;
  std::optional<EvolutionChoice> result;
  FENSTER(EVOLUTION_MENU_TOP, EVOLUTION_MENU_BOTTOM);
  for (;;) {
    drawMenu(chosen);
    waitForKeyWithClock();
    const KeyPress key = readKeyPress();
    if (key.extended) {
      if (!extendedKey(key.code, chosen)) continue;
      result = ENTRIES[chosen].choice;
      break;
    }
    if (key.code == key::ENTER) result = ENTRIES[chosen].choice;
    if (const Entry* e = entryOfLetter(key.code)) result = e->choice;
    if (result || key.code == key::ESC) break;
  }
  // The loop is left by break alone, so the rows saved when the box opened are put back on each
  // way out.
  SCHLIESE(EVOLUTION_MENU_TOP, EVOLUTION_MENU_BOTTOM);
  return result;
}

}  // namespace quorb::quorbsim
