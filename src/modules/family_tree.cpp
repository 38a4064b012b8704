#include "modules/family_tree.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/library_index.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/help.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

constexpr int HEADER_ROW = 3, FIRST_ROW = 4, LAST_ROW = 23, HINT_ROW = 24;
constexpr int PAGE = LAST_ROW - FIRST_ROW + 1;
constexpr int RATING_COLUMN = 44, LIVING_COLUMN = 56;
constexpr int MAX_DEPTH = 30;  // deeper rows are shown at this indentation

// The rows of the trees, from the core's view of the library: heads first, each descendant below it.
// Names are looked up by what GLEICH compares of them, so the tree costs time in proportion to the
// species; it is walked with a stack of its own, for a line of descent may be as long as the library.
class TreeBuilder {
 public:
  explicit TreeBuilder(const sim::Simulation& world) : members_(world.familyTree()) {
    // The oldest species first: the library holds the newest at its head.
    std::reverse(members_.begin(), members_.end());
    for (const sim::FamilyMember& m : members_) {
      const std::string key = LibraryIndex::equalKey(m.species->NAME);
      byName_.try_emplace(key, &m);
      if (LibraryIndex::equalKey(m.ancestor) != key) ofAncestor_[LibraryIndex::equalKey(m.ancestor)].push_back(&m);
    }
  }

  std::vector<FamilyRow> rows() {
    for (const sim::FamilyMember& m : members_)
      if (member(m.ancestor) == nullptr || GLEICH(m.ancestor, m.species->NAME)) add(m.species->NAME);
    // Species in a circle of ancestors have no head: each that is left heads its own tree.
    for (const sim::FamilyMember& m : members_) add(m.species->NAME);
    return std::move(rows_);
  }

 private:
  struct Step {
    NAMEN name;
    int depth;
  };

  const sim::FamilyMember* member(const NAMEN& name) const {
    const auto found = byName_.find(LibraryIndex::equalKey(name));
    return found == byName_.end() ? nullptr : found->second;
  }

  // The tree below `head`, each species shown once: its NACHKOMMEN first, then the other species
  // that name it their ancestor.
  void add(const NAMEN& head) {
    std::vector<Step> steps{{head, 0}};
    while (!steps.empty()) {
      const Step step = std::move(steps.back());
      steps.pop_back();
      const std::string key = LibraryIndex::equalKey(step.name);
      if (!shown_.insert(key).second) continue;
      const sim::FamilyMember* m = member(step.name);
      rows_.push_back({step.depth, step.name, m != nullptr, m ? m->BEWERTUNG : uint16_t{0}, m ? m->creatures : 0});
      if (m == nullptr) continue;
      const std::size_t below = steps.size();
      for (const NAMEN& child : m->descendants) steps.push_back({child, step.depth + 1});
      if (const auto others = ofAncestor_.find(key); others != ofAncestor_.end())
        for (const sim::FamilyMember* c : others->second) steps.push_back({c->species->NAME, step.depth + 1});
      std::reverse(steps.begin() + static_cast<std::ptrdiff_t>(below), steps.end());
    }
  }

  std::vector<sim::FamilyMember> members_;
  std::unordered_map<std::string, const sim::FamilyMember*> byName_;                   // the first of each name
  std::unordered_map<std::string, std::vector<const sim::FamilyMember*>> ofAncestor_;  // by their ancestor's name
  std::unordered_set<std::string> shown_;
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
  // A named list: clang 14 crashes on this one as a temporary argument.
  static const std::vector<KeyHint> hints{{"↑↓ Bild auf/ab"_cp, "blättern"_cp}, {"Esc", "zurück"_cp}};
  const int after = printKeyHints(hints);
  if (!rows.empty())
    PRINT("Zeilen " + std::to_string(first + 1) + "-" + std::to_string(std::min(rows.size(), first + PAGE)) + " von " +
              std::to_string(rows.size()),
          after, HINT_ROW, pick.TEXT[2]);
}

void treeBar() { showKeyBar({"Stammbaum", {" Hilfe        "}}); }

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
    const KeyPress key = readKeyPress();
    if (key.isCode(key::ESC)) return;
    if (!key.extended) continue;
    switch (key.code) {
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
