/*
 * Splits a PC attribute byte into colours and flags, then expresses them in what the colour depth
 * allows: reverse and bold without colours, a numbered colour pair otherwise.
 */
#include "platform/terminal/cell_look.h"

namespace quorb {

namespace {

int terminalColour(int pcColour, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct: return PC_PALETTE[pcColour];
    case ColourDepth::Indexed256: return PC_COLOURS_IN_256[static_cast<std::size_t>(pcColour)];
    case ColourDepth::Sixteen: return ansiColourIndex(pcColour);
    case ColourDepth::Eight: return ansiColourIndex(pcColour & 7);
    case ColourDepth::Monochrome: return 0;
  }
  return 0;
}

// Perceived brightness of a PC colour, for choosing reverse video without colours.
int brightness(int pcColour) {
  const int rgb = PC_PALETTE[pcColour];
  return 3 * ((rgb >> 16) & 0xFF) + 6 * ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
}

}  // namespace

CellLook cellLook(uint8_t attribute, ColourDepth depth) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  CellLook look;
  look.blink = (attribute & 0x80) != 0;
  if (depth == ColourDepth::Monochrome) {
    // Attribute 0x70, black on light grey, compares 1700 with 0 and is reversed; equal brightness
    // is not.
    look.reverse = brightness(background) > brightness(foreground);
    look.bold = foreground >= 8 && !look.reverse;
    return look;
  }
  const int shownForeground = depth == ColourDepth::Eight ? foreground & 7 : foreground;
  // XOR 7 gives light grey on black number 0; where the default pair has other colours, all
  // numbers move up by one. With 16 or more colours, attribute 0x1E gives 9 * 8 + 1 = 73, or 74
  // when moved.
  look.pair = (shownForeground ^ 7) * 8 + background + (defaultPairIsLightGreyOnBlack(depth) ? 0 : 1);
  look.foreground = terminalColour(foreground, depth);
  look.background = terminalColour(background, depth);
  // With eight colours, bold stands in for the brightness bit that the colour number drops.
  look.bold = depth == ColourDepth::Eight && foreground >= 8;
  return look;
}

}  // namespace quorb
