/*
 * Picks the richest colour mode whose colour count and pair demand are both met, and builds the
 * terminal name under which direct colour may be had.
 */
#include "platform/terminal/colour_depth.h"

#include <array>

namespace quorb {

namespace {

constexpr int DIRECT_COLOURS = 0x1000000;

}  // namespace

bool defaultPairIsLightGreyOnBlack(ColourDepth depth) {
  return depth == ColourDepth::Sixteen || depth == ColourDepth::Eight;
}

int colourPairsNeeded(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
    // 16 foregrounds by 8 backgrounds make 128 pairs, 129 with pair 0 kept apart.
    case ColourDepth::Indexed256: return 16 * 8 + 1;  // pair 0 left to the terminal
    case ColourDepth::Sixteen: return 16 * 8;
    case ColourDepth::Eight: return 8 * 8;
    case ColourDepth::Monochrome: return 0;
  }
  return 0;
}

ColourDepth colourDepth(int colours, int pairs) {
  using enum ColourDepth;
  const auto fits = [pairs](ColourDepth depth) { return pairs >= colourPairsNeeded(depth); };
  // Too few pairs lower the depth however many colours there are: 256 colours with 64 pairs miss
  // the 129 and the 128, then fit Eight.
  if (colours >= DIRECT_COLOURS && fits(Direct)) return Direct;
  if (colours >= 256 && fits(Indexed256)) return Indexed256;
  if (colours >= 16 && fits(Sixteen)) return Sixteen;
  if (colours >= 8 && fits(Eight)) return Eight;
  return Monochrome;
}

bool announcesDirectColour(const char* colorterm) {
  // Building a string_view from a null pointer is undefined behaviour.
  if (colorterm == nullptr) return false;
  const std::string_view value = colorterm;
  return value == "truecolor" || value == "24bit";
}

std::optional<std::string> directColourEntry(std::string_view term) {
  if (term.empty() || term.find("-direct") != std::string_view::npos) return std::nullopt;
  constexpr std::array<std::string_view, 4> COLOUR_SUFFIXES = {"-256color", "-88color", "-16color", "-color"};
  for (const std::string_view suffix : COLOUR_SUFFIXES)
    if (term.ends_with(suffix)) {
      term.remove_suffix(suffix.size());
      break;
    }
  // A name with none of the suffixes stays whole: xterm gives xterm-direct.
  return std::string(term) + "-direct";
}

}  // namespace quorb
