// How a PC attribute byte looks on a terminal: colour numbers, colour pair and video attributes.
// Pure, so the mapping is testable without a terminal.
#pragma once

#include <array>
#include <cstdint>

namespace quorb {

// What the terminal can show, best first.
enum class ColourDepth {
  Direct,      // 24-bit colour numbers (a direct-colour terminfo entry): the exact PC palette
  Sixteen,     // 16 indexed colours: bright foregrounds as colours 8–15
  Eight,       // 8 indexed colours: bright foregrounds as bold
  Monochrome,  // no colour: reverse video where the background is the lighter colour
};

// The PC palette as 0xRRGGBB.
inline constexpr std::array<int, 16> PC_PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The number of colour pairs the looks use: one per foreground (16) and background (8). Pair 0,
// the terminal's default pair, is light grey on black (attribute 0x07), so that eight colours fit
// the 64 pairs such terminals have.
inline constexpr int COLOUR_PAIRS_USED = 16 * 8;

// The ANSI colour index of PC colour 0–15: red and blue bits swapped, brightness kept.
constexpr int ansiColourIndex(int pcColour) {
  return (pcColour & 0x0A) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

struct CellLook {
  int pair = 0;        // colour pair number, 0..COLOUR_PAIRS_USED - 1 (0 without colour)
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
