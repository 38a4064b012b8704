// The evolution menu of the world view (F10): a box of the evolution's screens, chosen with the
// cursor and Enter or by the letter before each entry.
#pragma once

#include <cstdint>
#include <optional>

namespace quorb::quorbsim {

inline constexpr uint16_t HELP_EVOLUTION = 40;

enum class EvolutionChoice : uint8_t { MUTATION_VALUES, SPECIES_PICTURE, FAMILY_TREE, SAVE_SPECIES, LEARNING };

// Rows of the box (saved and restored).
inline constexpr int EVOLUTION_MENU_TOP = 8, EVOLUTION_MENU_BOTTOM = 16;

// Until Enter, a letter or Esc (nothing chosen); F1 opens its help page.
std::optional<EvolutionChoice> chooseEvolution();

}  // namespace quorb::quorbsim
