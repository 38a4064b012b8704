/*
 * Paints the simulated world into the graphics viewport and copies text rows into the graphics
 * picture. drawWorld paints back to front: grid, bounds, fixed lamps, ghosts, creatures, cursor,
 * so later items cover earlier ones. The View turns world positions into pixels counted from the
 * top left of the world's viewport, and the helpers rely on drawWorld having set that viewport.
 * textPixelRow and mirrorTextRows work on the full screen instead.
 */
#include "modules/world_picture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "compiler/program_stream.h"
#include "model/state.h"
#include "platform/machine.h"
#include "simulation/geometry.h"

namespace quorb::quorbsim {

namespace {

constexpr int LAMP_RADIUS = 3;
constexpr int FIELD_RADIUS = 16;
constexpr int CURSOR_ARM = 6;
constexpr int MIN_GRID_PIXELS = 60;  // grid lines no closer than this
constexpr int GRID_DOT = 16;         // a grid line is a dot every so many pixels

// Grows with the zoom but stays between 3 and 12 pixels: zoom 8 gives 32 / 5 = 6, zoom 16 gives
// 12.
int discRadius(const View& view) { return std::clamp(view.zoom * 4 / 5, 3, 12); }

// The fill patterns of MUSTER, in the spirit of the graphics library's: 0 empty, 1 solid, then
// lines and hatches; every other value a close dot pattern.
bool patternSet(uint16_t pattern, int x, int y) {
  // Tested on viewport pixels, not on places within the disc, so the pattern stays put while a
  // disc moves across it.
  switch (pattern) {
    case 0: return false;
    case 1: return true;
    case 2: return y % 2 == 0;
    case 3:
    case 4: return (x + y) % 3 == 0;
    case 5:
    case 6: return (x - y + 300) % 3 == 0;
    case 7: return x % 2 == 0 || y % 2 == 0;
    case 8: return (x + y) % 2 == 0;
    default: return x % 2 == 0 && y % 2 == 0;
  }
}

void disc(Graphics& g, int cx, int cy, int r, uint8_t colour, uint16_t pattern) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r && patternSet(pattern, cx + dx, cy + dy)) g.putPixel(cx + dx, cy + dy, colour);
  g.setColor(colour);
  // The rim is drawn for pattern 0 too; without it such a creature would show only its heading
  // mark.
  g.circle(cx, cy, r);
}

// A line from the centre along the heading, past the rim.
void headingMark(Graphics& g, int cx, int cy, int length, int heading, uint8_t colour) {
  g.setColor(colour);
  // The sine is subtracted because pixel rows grow downwards, so heading 90 points up.
  g.line(cx, cy, cx + static_cast<int>(std::lround(length * sim::cosDegrees(heading))),
         cy - static_cast<int>(std::lround(length * sim::sinDegrees(heading))));
}

void drawGrid(Graphics& g, const View& view, const MUTATIONSTYP& m) {
  // Doubled until the lines are far enough apart: at zoom 16 a spacing of 50 makes 50 pixels, too
  // close, so 100 is used. The zoom must be above 0, or the loop would find no spacing.
  int spacing = 50;
  while (spacing * view.zoom / 16 < MIN_GRID_PIXELS) spacing *= 2;
  // Kept within the viewport, so the dot loops don't run over pixels that can't be seen.
  const int top = std::max(view.pixelY(m.GRENZEOBEN), 0), bottom = std::min(view.pixelY(m.GRENZEUNTEN), WORLD_HEIGHT);
  const int left = std::max(view.pixelX(m.GRENZELINKS), 0), right = std::min(view.pixelX(m.GRENZERECHTS), WORLD_WIDTH);
  // Starts at a multiple of the spacing, so lines stay at round world positions. For a left limit
  // of 120 and spacing 50 that is 100, which the test skips as outside; 150 is the first line.
  for (int x = m.GRENZELINKS - m.GRENZELINKS % spacing; x <= m.GRENZERECHTS; x += spacing)
    if (x > m.GRENZELINKS)
      for (int y = top; y <= bottom; y += GRID_DOT) g.putPixel(view.pixelX(x), y, colour::GRID);
  for (int y = m.GRENZEOBEN - m.GRENZEOBEN % spacing; y <= m.GRENZEUNTEN; y += spacing)
    if (y > m.GRENZEOBEN)
      for (int x = left; x <= right; x += GRID_DOT) g.putPixel(x, view.pixelY(y), colour::GRID);
}

void drawBounds(Graphics& g, const View& view, const MUTATIONSTYP& m) {
  const int left = view.pixelX(m.GRENZELINKS), right = view.pixelX(m.GRENZERECHTS);
  const int top = view.pixelY(m.GRENZEOBEN), bottom = view.pixelY(m.GRENZEUNTEN);
  g.setColor(colour::BOUNDS);
  g.moveTo(left, top);
  g.lineTo(right, top);
  g.lineTo(right, bottom);
  g.lineTo(left, bottom);
  g.lineTo(left, top);
}

// A fixed lamp: a yellow disc with the arc of its field of light around it.
void drawLamps(Graphics& g, const View& view, const LICHTBIBLIOTHEK& licht) {
  for (const LAMPE* l = licht.UNBEWEGT; l != nullptr; l = l->WEITER) {
    const int x = view.pixelX(l->X), y = view.pixelY(l->Y);
    g.setColor(colour::FIELD);
    // A span of 359 degrees counts as the full circle: 0 to 359, but also 90 to 89, where adding
    // 360 turns -1 into 359. A circle has no radii, which a pie slice would draw.
    if ((l->EWINKEL - l->AWINKEL + 360) % 360 == 359) {
      g.circle(x, y, FIELD_RADIUS);
    } else {
      g.setFillStyle(graph::EmptyFill, colour::FIELD);
      g.pieSlice(x, y, l->AWINKEL, l->EWINKEL, FIELD_RADIUS);
    }
    // Drawn after the field, so that the lamp lies on top of it.
    disc(g, x, y, LAMP_RADIUS, colour::LAMP, 1);
  }
}

// Whether a carried lamp is lit: its wire in its carrier's wire blocks.
bool carriedLampLit(const LAMPE& lamp) {
  // The number picks a block of 256 wires and a wire in it: 600 means two blocks further along the
  // chain, wire 88. A lamp without carrier or number, or with a chain too short, counts as dark.
  const uint16_t number = arrowNumberOf(lamp.HELLIGKEIT);
  if (lamp.SEGMENT == nullptr || number == NO_NUMBER) return false;
  DRAHTZ block = lamp.SEGMENT->VARIABLEN;
  for (int i = 0; i < number / 256 && block != nullptr; ++i) block = block->WEITER;
  return block != nullptr && block->PFEIL[number % 256];
}

void drawCreatures(Graphics& g, const sim::Simulation& world, const View& view, const Marks& marks) {
  const int r = discRadius(view);
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const sim::Creature& c = world.creature(i);
    const STAMMBIBLIOTHEK& species = *c.species->species;
    const POSITIONSBIBLIOTHEK& record = *c.record;
    const int x = view.pixelX(record.X), y = view.pixelY(record.Y);
    // Skips creatures well outside the view; the margin of two radii keeps discs that still reach
    // in from the edge.
    if (x < -2 * r || y < -2 * r || x > WORLD_WIDTH + 2 * r || y > WORLD_HEIGHT + 2 * r) continue;
    const uint8_t colour = speciesColour(species);
    disc(g, x, y, r, colour, species.MUSTER);
    headingMark(g, x, y, r + 4, record.WINKEL, colour);
    if (marks.selected == record.QUORBNUMMER) {
      g.setColor(colour::SELECTED);
      g.circle(x, y, r + 3);
    }
  }
  // A second pass, so no creature's disc covers a ring. At r + 2 the ring fits between the disc
  // and the selection circle at r + 3.
  for (const LAMPE* l = world.state().LICHT.BEWEGT; l != nullptr; l = l->WEITER)
    if (carriedLampLit(*l)) {
      g.setColor(colour::LAMP);
      g.circle(view.pixelX(l->X), view.pixelY(l->Y), r + 2);
    }
}

void drawGhosts(Graphics& g, const View& view, const Marks& marks) {
  if (marks.ghosts == nullptr) return;
  const int r = discRadius(view);
  for (const Ghost& ghost : *marks.ghosts) {
    const int x = view.pixelX(ghost.x), y = view.pixelY(ghost.y);
    // Solid, whatever pattern the species had, since a ghost brings only its place and heading.
    disc(g, x, y, r, colour::DEAD, 1);
    headingMark(g, x, y, r + 4, ghost.heading, colour::DEAD);
  }
}

void drawCursor(Graphics& g, const View& view, const Marks& marks) {
  const int x = view.pixelX(marks.cursorX), y = view.pixelY(marks.cursorY);
  g.setColor(colour::CURSOR);
  g.line(x - CURSOR_ARM, y, x + CURSOR_ARM, y);
  g.line(x, y - CURSOR_ARM, x, y + CURSOR_ARM);
  headingMark(g, x, y, CURSOR_ARM + 4, marks.heading, colour::CURSOR);
}

}  // namespace

// zoom is in sixteenths of a pixel per world unit. floor, not a plain cast, keeps positions left
// of the view apart from its first pixel: -0.5 becomes -1, not 0.
int View::pixelX(double x) const { return static_cast<int>(std::floor((x - left) * zoom / 16.0)); }
int View::pixelY(double y) const { return static_cast<int>(std::floor((y - top) * zoom / 16.0)); }
// The way back from pixels to world units: 10 pixels at zoom 32 are 5 units. At least 1, so a
// small distance at high zoom doesn't become 0.
int View::units(int pixels) const { return std::max(1, pixels * 16 / zoom); }

uint8_t speciesColour(const STAMMBIBLIOTHEK& species) {
  const auto colour = static_cast<uint8_t>(species.FARBE & 0x0F);
  // Colour 0 would be black on the black ground, so white takes its place; a FARBE of 32 also ends
  // here, as only the low four bits count.
  return colour == 0 ? 15 : colour;
}

void drawWorld(const sim::Simulation& world, const View& view, const Marks& marks, bool grid) {
  Graphics& g = machine().graphics;
  g.setViewPort(0, WORLD_TOP, WORLD_WIDTH - 1, WORLD_BOTTOM, true);
  g.clearViewPort();
  const QUORBBIB& q = world.state();
  if (grid) drawGrid(g, view, q.MUTATIONVAR);
  drawBounds(g, view, q.MUTATIONVAR);
  drawLamps(g, view, q.LICHT);
  drawGhosts(g, view, marks);
  drawCreatures(g, world, view, marks);
  drawCursor(g, view, marks);
  // Back to the full screen, since text rows and the species picture use pixels counted from its
  // corner.
  g.setViewPort(0, 0, graph::WIDTH - 1, graph::HEIGHT - 1, true);
}

// A text row is 96 / 5 = 19.2 pixels high, rounded up here: row 1 starts at 20, row 5 at 96.
// Heights so vary between 19 and 20, and callers take a row's end from the start of the next.
int textPixelRow(int row) { return (row * 96 + 4) / 5; }

void mirrorTextRows(int first, int last) {
  Graphics& g = machine().graphics;
  const TextMemory& screen = machine().screen;
  g.setViewPort(0, 0, graph::WIDTH - 1, graph::HEIGHT - 1, true);
  for (int row = first; row <= last; ++row) {
    const int y = textPixelRow(row);
    g.setFillStyle(graph::SolidFill, 0);
    g.bar(0, y, graph::WIDTH - 1, textPixelRow(row + 1) - 1);
    int column = 0;
    while (column < 80) {
      const uint8_t attribute = screen.attribute(column, row);
      std::string run;
      int end = column;
      // Gathers neighbours of equal attribute to draw them in one call. The first character always
      // matches, so each run moves column on.
      for (; end < 80 && screen.attribute(end, row) == attribute; ++end) run.push_back(static_cast<char>(screen.character(end, row)));
      const std::size_t from = run.find_first_not_of(' ');
      if (from != std::string::npos) {
        run.erase(run.find_last_not_of(' ') + 1);
        const uint8_t colour = attribute & 0x0F;
        g.setColor(colour == 0 ? 7 : colour);
        // Leading blanks are left out but still shift the text: a run from column 10 with three
        // blanks starts at pixel 8 * 13 = 104.
        g.outTextXY(8 * (column + static_cast<int>(from)), y, run.substr(from));
      }
      column = end;
    }
  }
}

}  // namespace quorb::quorbsim
