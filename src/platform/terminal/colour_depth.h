// Which colours a terminal can show, and which terminal description gives them. Pure, so the choice
// is testable without a terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorb {

// What the terminal can show, best first.
enum class ColourDepth {
  Direct,      // 24-bit colour numbers (a direct-colour terminfo entry): the exact PC palette
  Indexed256,  // the 256-colour palette: the nearest colours of its 6×6×6 cube and grey ramp
  Sixteen,     // 16 indexed colours: bright foregrounds as colours 8–15
  Eight,       // 8 indexed colours: bright foregrounds as bold
  Monochrome,  // no colour: reverse video where the background is the lighter colour
};

// Whether light grey on black (attribute 0x07) is pair 0, the terminal's default pair: with 8 or 16
// colours, so that eight colours fit the 64 pairs such terminals have. With more, every look has a
// pair of its own colours.
bool defaultPairIsLightGreyOnBlack(ColourDepth depth);

// The colour pairs a depth needs (pair 0, the terminal's default pair, included).
int colourPairsNeeded(ColourDepth depth);

// The depth for the colour numbers and pairs that curses reports of the opened terminal. A
// direct-colour entry (terminfo RGB) reports 2^24 colours.
ColourDepth colourDepth(int colours, int pairs);

// Whether COLORTERM says the terminal takes 24-bit colour.
bool announcesDirectColour(const char* colorterm);

// The direct-colour terminfo entry of the terminal's family (xterm-256color: xterm-direct,
// tmux-256color: tmux-direct); none for a TERM that is already one.
std::optional<std::string> directColourEntry(std::string_view term);

}  // namespace quorb
