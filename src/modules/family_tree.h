// The family tree of the library's species: each species whose ancestor is not in the library
// heads a tree, its descendants (NACHKOMMEN, and the species whose first VORFAHREN names it) follow
// indented under it, with their BEWERTUNG and whether creatures of them live. A text screen that
// scrolls; Esc leaves it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/simulation.h"

namespace quorb::quorbsim {

inline constexpr uint16_t HELP_FAMILY_TREE = 42;

struct FamilyRow {
  int depth = 0;
  NAMEN name;
  bool inLibrary = true;   // false: named as a descendant, but gone from the library
  uint16_t BEWERTUNG = 0;
  std::size_t living = 0;  // creatures of it in the world
};

std::vector<FamilyRow> familyTree(const sim::Simulation& world);
// A row as the screen shows it (code page 437, 80 characters).
std::string familyRowText(const FamilyRow& row);

// Until Esc; F1 opens its help page.
void showFamilyTree(const sim::Simulation& world);

}  // namespace quorb::quorbsim
