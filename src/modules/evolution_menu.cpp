#include "modules/evolution_menu.h"

#include <array>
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
    {'A', "Lebende Arten als Dateien sichern", EvolutionChoice::SAVE_SPECIES},
    {'L', "Lernen (Programme)", EvolutionChoice::LEARNING},
}};

void drawMenu(std::size_t chosen) {
  const PICKTYP& pick = quorbbib().PICKVA;
  const uint8_t box = pick.TEXT[3];
  int row = EVOLUTION_MENU_TOP;
  PRINT(frameRow("╔"_cp, "═"_cp, WIDTH - 2, "╗"_cp), COLUMN, row, box);
  PRINT(" Evolution ", COLUMN + WIDTH / 2 - 6, row++, box);
  PRINT(frameRow("║"_cp, " ", WIDTH - 2, "║"_cp), COLUMN, row++, box);
  for (std::size_t i = 0; i < ENTRIES.size(); ++i, ++row) {
    const uint8_t attribute = i == chosen ? pick.TEXT[1] : box;
    PRINT(frameRow("║"_cp, " ", WIDTH - 2, "║"_cp), COLUMN, row, box);
    PRINT(i == chosen ? "►"_cp : " ", COLUMN + 2, row, attribute);
    PRINT(std::string(1, ENTRIES[i].letter), COLUMN + 4, row, pick.TEXT[1]);
    PRINT(cp437FromUtf8(ENTRIES[i].text), COLUMN + 6, row, attribute);
  }
  PRINT(frameRow("║"_cp, " ", WIDTH - 2, "║"_cp), COLUMN, row++, box);
  PRINT(frameRow("╚"_cp, "═"_cp, WIDTH - 2, "╝"_cp), COLUMN, row, box);
  PRINT(std::string(" ↑↓ wählen, Enter nimmt, Esc zurück "_cp), COLUMN + 2, row, box);
}

}  // namespace

std::optional<EvolutionChoice> chooseEvolution() {
  std::size_t chosen = 0;
  std::optional<EvolutionChoice> result;
  FENSTER(EVOLUTION_MENU_TOP, EVOLUTION_MENU_BOTTOM);
  for (bool done = false; !done;) {
    drawMenu(chosen);
    waitForKeyWithClock();
    const uint8_t code = machine().keyboard.readCode();
    if (code == 0) {
      const uint8_t second = machine().keyboard.readCode();
      if (second == key::F1) HILFE(HELP_EVOLUTION);
      if (second == key::UP) chosen = (chosen + ENTRIES.size() - 1) % ENTRIES.size();
      if (second == key::DOWN) chosen = (chosen + 1) % ENTRIES.size();
      // A click on an entry chooses it, a double click takes it.
      const auto click = second == key::MOUSE ? takeClick() : std::nullopt;
      const int entry = click ? click->row - FIRST_ENTRY_ROW : -1;
      if (!click || click->column <= COLUMN || click->column >= COLUMN + WIDTH - 1 || entry < 0 ||
          entry >= static_cast<int>(ENTRIES.size()))
        continue;
      chosen = static_cast<std::size_t>(entry);
      if (!click->twice) continue;
      result = ENTRIES[chosen].choice;
      break;
    }
    done = code == key::ESC || code == key::ENTER;
    if (code == key::ENTER) result = ENTRIES[chosen].choice;
    for (const Entry& e : ENTRIES)
      if (capitalKey(code) == static_cast<uint8_t>(e.letter)) {
        result = e.choice;
        done = true;
      }
  }
  SCHLIESE(EVOLUTION_MENU_TOP, EVOLUTION_MENU_BOTTOM);
  return result;
}

}  // namespace quorb::quorbsim
