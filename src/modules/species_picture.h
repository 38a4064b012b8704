// The picture of species over time, in graphics mode: the number of creatures of the ten largest
// species over the ticks as lines in their FARBE, with axes, tick and count labels and the species'
// names as a legend. Drawn below the bar and the status line (text rows 4 to 23).
#pragma once

#include <cstddef>
#include <cstdint>

#include "modules/species_history.h"

namespace quorb::quorbsim {

inline constexpr uint16_t HELP_SPECIES_PICTURE = 41;
inline constexpr std::size_t PICTURE_SPECIES = 10;

// The plot's pixels: the axes meet at (PLOT_LEFT, PLOT_BOTTOM).
inline constexpr int PLOT_LEFT = 56, PLOT_RIGHT = 472;
inline constexpr int LEGEND_COLUMN = 61;  // text column of the legend

void drawSpeciesPicture(const SpeciesHistory& history);

// The highest count the count axis shows: the largest count of the species drawn, rounded up to an
// even number (at least 2), so that the middle label is whole.
uint32_t countAxisTop(const SpeciesHistory& history);

}  // namespace quorb::quorbsim
