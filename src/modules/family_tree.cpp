#include "modules/family_tree.h"

#include <algorithm>

#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "simulation/species_files.h"
#include "toolkit/help.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

constexpr int HEADER_ROW = 3, FIRST_ROW = 4, LAST_ROW = 23, HINT_ROW = 24;
constexpr int PAGE = LAST_ROW - FIRST_ROW + 1;
constexpr int RATING_COLUMN = 44, LIVING_COLUMN = 56;
constexpr int MAX_DEPTH = 30;  // deeper rows are shown at this indentation

std::size_t livingOf(const sim::Simulation& world, const NAMEN& name) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < world.creatureCount(); ++i) n += GLEICH(world.creature(i).record->NAME, name);
  return n;
}

class TreeBuilder {
 public:
  explicit TreeBuilder(const sim::Simulation& world) : world_(world) {
    for (STAMMZ s = quorbbib().STAMM; s != nullptr; s = s->WEITER) library_.push_back(s);
    // The oldest species first: the library holds the newest at its head.
    std::reverse(library_.begin(), library_.end());
  }

  std::vector<FamilyRow> rows() {
    for (STAMMZ s : library_)
      if (sim::librarySpecies(s->VORFAHREN[1]) == nullptr || GLEICH(s->VORFAHREN[1], s->NAME)) add(s->NAME, 0);
    // Species in a circle of ancestors have no head: each that is left heads its own tree.
    for (STAMMZ s : library_)
      if (!seen(s->NAME)) add(s->NAME, 0);
    return std::move(rows_);
  }

 private:
  bool seen(const NAMEN& name) const {
    return std::any_of(shown_.begin(), shown_.end(), [&](const NAMEN& n) { return GLEICH(n, name); });
  }

  void add(const NAMEN& name, int depth) {
    if (seen(name)) return;
    shown_.push_back(name);
    FamilyRow row{depth, name, false, 0, livingOf(world_, name)};
    const STAMMZ s = sim::librarySpecies(name);
    if (s != nullptr) {
      row.inLibrary = true;
      row.BEWERTUNG = s->BEWERTUNG;
    }
    rows_.push_back(row);
    if (s == nullptr) return;
    for (const NAMEN& child : s->NACHKOMMEN)
      if (!child.empty()) add(child, depth + 1);
    for (STAMMZ c : library_)
      if (GLEICH(c->VORFAHREN[1], name) && !GLEICH(c->NAME, name)) add(c->NAME, depth + 1);
  }

  const sim::Simulation& world_;
  std::vector<STAMMZ> library_;
  std::vector<NAMEN> shown_;
  std::vector<FamilyRow> rows_;
};

void drawTree(const std::vector<FamilyRow>& rows, std::size_t first) {
  const PICKTYP& pick = quorbbib().PICKVA;
  std::string header = " Art";
  header.resize(RATING_COLUMN, ' ');
  header += "Bewertung";
  header.resize(LIVING_COLUMN, ' ');
  header += "lebt";
  header.resize(80, ' ');
  PRINT(header, 0, HEADER_ROW, pick.TEXT[1]);
  for (int r = 0; r < PAGE; ++r) {
    const std::size_t i = first + static_cast<std::size_t>(r);
    PRINT(i < rows.size() ? familyRowText(rows[i]) : std::string(80, ' '), 0, FIRST_ROW + r, pick.TEXT[2]);
  }
  std::string hint = std::string(" ↑↓ Bild auf/ab blättern   Esc zurück"_cp);
  if (!rows.empty())
    hint += "   Zeilen " + std::to_string(first + 1) + "-" + std::to_string(std::min(rows.size(), first + PAGE)) + " von " +
            std::to_string(rows.size());
  hint.resize(79, ' ');
  PRINT(hint, 0, HINT_ROW, pick.TEXT[2]);
}

void treeBar() {
  QUORBBIB& q = quorbbib();
  for (std::string& label : q.FUNKT) label = LEERE_TASTE;
  q.FUNKT[0] = " Hilfe        ";
  q.KOPFZEILE = "Stammbaum";
  FUNK();
}

}  // namespace

std::vector<FamilyRow> familyTree(const sim::Simulation& world) { return TreeBuilder(world).rows(); }

std::string familyRowText(const FamilyRow& row) {
  std::string text(static_cast<std::size_t>(1 + 2 * std::min(row.depth, MAX_DEPTH)), ' ');
  if (row.depth > 0) text += std::string("└─ "_cp);
  text += row.name.str();
  text.resize(RATING_COLUMN, ' ');
  text += row.inLibrary ? rightAligned(row.BEWERTUNG, 9) : std::string("        -");
  text.resize(LIVING_COLUMN, ' ');
  if (row.living > 0) text += "ja, " + std::to_string(row.living) + (row.living == 1 ? " Quorb" : " Quorbs");
  else text += row.inLibrary ? "nein" : "nein, nicht mehr in der Bibliothek";
  text.resize(80, ' ');
  return text;
}

void showFamilyTree(const sim::Simulation& world) {
  const std::vector<FamilyRow> rows = familyTree(world);
  const std::size_t last = rows.size() > PAGE ? rows.size() - PAGE : 0;
  std::size_t first = 0;
  machine().console.clrscr();
  treeBar();
  for (;;) {
    drawTree(rows, first);
    waitForKeyWithClock();
    const uint8_t code = machine().keyboard.readCode();
    if (code == key::ESC) return;
    if (code != 0) continue;
    switch (machine().keyboard.readCode()) {
      case key::F1:
        HILFE(HELP_FAMILY_TREE);
        treeBar();
        break;
      case key::UP: first = first > 0 ? first - 1 : 0; break;
      case key::DOWN: first = std::min(first + 1, last); break;
      case key::PGUP: first = first > PAGE ? first - PAGE : 0; break;
      case key::PGDN: first = std::min(first + PAGE, last); break;
      default: break;
    }
  }
}

}  // namespace quorb::quorbsim
