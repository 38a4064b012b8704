// The world view in graphics mode: the part of the world that PICKVA.XSTELLE, YSTELLE and
// ZOOMFAKTOR select, drawn below the text rows of the bar and the status line, which are shown as
// texts over the picture.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "simulation/simulation.h"

namespace quorb::quorbsim {

// Pixel rows of the world view: text rows 4 to 23; row 24 holds the key hints.
inline constexpr int WORLD_TOP = 77;
inline constexpr int WORLD_BOTTOM = 460;
inline constexpr int WORLD_WIDTH = 640;
inline constexpr int WORLD_HEIGHT = WORLD_BOTTOM - WORLD_TOP + 1;
inline constexpr int ZOOM_MIN = 1, ZOOM_MAX = 64;

// ZOOMFAKTOR pixels for 16 world units; the view's top left corner is the world point
// (XSTELLE, YSTELLE). Pixels are relative to the world view.
struct View {
  int left = 0, top = 0, zoom = 5;
  int pixelX(double x) const;
  int pixelY(double y) const;
  double unitsAcross() const { return WORLD_WIDTH * 16.0 / zoom; }
  double unitsDown() const { return WORLD_HEIGHT * 16.0 / zoom; }
  // World units for `pixels` pixels, at least 1.
  int units(int pixels) const;
};

// A creature that died, shown grey for a few ticks.
struct Ghost {
  double x = 0, y = 0;
  int heading = 0;
  uint32_t until = 0;  // the last tick it is shown
};
inline constexpr uint32_t GHOST_TICKS = 10;

struct Marks {
  int cursorX = 0, cursorY = 0;
  int heading = 0;                      // of the creatures placed next
  std::optional<uint16_t> selected;     // QUORBNUMMER
  const std::vector<Ghost>* ghosts = nullptr;
};

// The colours of the picture.
namespace colour {
inline constexpr uint8_t GRID = 8, BOUNDS = 7, LAMP = 14, FIELD = 6, DEAD = 8, CURSOR = 15, SELECTED = 15;
}

// The species' colour: FARBE, white for black.
uint8_t speciesColour(const STAMMBIBLIOTHEK& species);

// Draws the whole world view anew.
void drawWorld(const sim::Simulation& world, const View& view, const Marks& marks, bool grid);

// The first pixel row of a text row, so that a text drawn there shows in that row of the terminal.
int textPixelRow(int row);
// Shows text rows first..last of the text memory as texts in graphics mode, each run of cells in
// the colour of its attribute; the rows' pixel bands are cleared first.
void mirrorTextRows(int first, int last);

}  // namespace quorb::quorbsim
