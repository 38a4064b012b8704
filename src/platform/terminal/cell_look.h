// How a PC attribute byte looks on a terminal: colour numbers, colour pair and video attributes.
// Pure, so the mapping is testable without a terminal.
#pragma once

#include <array>
#include <cstdint>

#include "platform/terminal/colour_depth.h"

namespace quorb {

// The PC palette as 0xRRGGBB.
inline constexpr std::array<int, 16> PC_PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The ANSI colour index of PC colour 0–15: red and blue bits swapped, brightness kept.
constexpr int ansiColourIndex(int pcColour) {
  return (pcColour & 0x0A) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

// The 0xRRGGBB of colours 16–255 of the 256-colour palette: the 6×6×6 cube, then 24 greys.
constexpr int indexed256Rgb(int index) {
  if (index >= 232) return (8 + 10 * (index - 232)) * 0x010101;
  const auto level = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
  const int cube = index - 16;
  return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

// The colour of the cube or grey ramp nearest to PC colour 0–15 (the first 16 are the user's theme).
constexpr int nearestIndexed256(int pcColour) {
  const auto distance = [](int a, int b) {
    int sum = 0;
    for (const int shift : {16, 8, 0}) {
      const int d = ((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
      sum += d * d;
    }
    return sum;
  };
  int best = 16;
  for (int index = 17; index < 256; ++index)
    if (distance(indexed256Rgb(index), PC_PALETTE[pcColour]) < distance(indexed256Rgb(best), PC_PALETTE[pcColour]))
      best = index;
  return best;
}

inline constexpr std::array<int, 16> PC_COLOURS_IN_256 = [] {
  std::array<int, 16> indices{};
  for (int pc = 0; pc < 16; ++pc) indices[static_cast<std::size_t>(pc)] = nearestIndexed256(pc);
  return indices;
}();

struct CellLook {
  int pair = 0;        // colour pair number, below colourPairsNeeded(depth) (0 without colour)
  int foreground = 0;  // terminal colour numbers of the pair
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellLook&) const = default;
};

// Attribute byte: bits 0–3 foreground, 4–6 background, bit 7 blink.
CellLook cellLook(uint8_t attribute, ColourDepth depth);

}  // namespace quorb
