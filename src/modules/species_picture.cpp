/*
 * Draws the history of species counts as a line chart and runs the screen that shows it.
 * drawSpeciesPicture fixes the top of the count axis first, then picks the species and their
 * colours, and passes these to the axes, the curves and the legend, which therefore agree on
 * scale, order and colour. SpeciesScreen takes the history from the session, and in graphics mode
 * copies its status and hint rows from text memory into the picture.
 */
#include "modules/species_picture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/state.h"
#include "model/text.h"
#include "modules/simulation_screens.h"
#include "modules/world_picture.h"
#include "modules/world_session.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

constexpr int TOP_ROW = 5, BOTTOM_ROW = 21, LEGEND_NAME_WIDTH = 12;
constexpr uint8_t AXIS = 7, LABEL = 7;

// Six pixels below the start of text row 5, so 96 + 6 = 102; plotBottom gives 423 - 1 = 422, which
// leaves 320 pixels for the counts.
int plotTop() { return textPixelRow(TOP_ROW) + 6; }
int plotBottom() { return textPixelRow(BOTTOM_ROW + 1) - 1; }

void text(Graphics& g, int column, int row, const std::string& line, uint8_t colour) {
  g.setColor(colour);
  g.outTextXY(8 * column, textPixelRow(row), line);
}

// Divides by top, which must not be 0; countAxisTop gives at least 2.
void drawAxes(Graphics& g, const SpeciesHistory& history, uint32_t top) {
  const int bottom = plotBottom(), upper = plotTop();
  g.setColor(AXIS);
  g.line(PLOT_LEFT, upper, PLOT_LEFT, bottom);
  g.line(PLOT_LEFT, bottom, PLOT_RIGHT, bottom);
  // Count labels at 0, half and the top, with a mark on the axis.
  for (const uint32_t count : {0u, top / 2, top}) {
    // Multiplied in 64 bits so that large counts don't overflow. With top 10, count 5 stands at
    // 422 - 5 * 320 / 10 = 262.
    const int y = bottom - static_cast<int>(static_cast<uint64_t>(count) * static_cast<uint64_t>(bottom - upper) / top);
    g.setColor(AXIS);
    g.line(PLOT_LEFT - 3, y, PLOT_LEFT, y);
    // Turns the pixel row back into a text row, the reverse of textPixelRow: 262 gives 1312 / 96 =
    // 13, whose pixels are 250 to 268.
    const int row = std::clamp((y * 5 + 2) / 96, TOP_ROW - 1, BOTTOM_ROW + 1);
    text(g, 0, row, rightAligned(count, 6), LABEL);
  }
  text(g, 0, TOP_ROW - 1, "Quorbs", LABEL);
  // Tick labels under the first, the middle and the last sample.
  const std::vector<uint32_t>& ticks = history.ticks();
  if (ticks.empty()) return;
  const uint32_t first = ticks.front(), last = ticks.back();
  const int labelRow = BOTTOM_ROW + 2;
  // The middle is reckoned from the difference, as first + last could overflow 32 bits.
  const std::string lastText = std::to_string(last), middleText = std::to_string(first + (last - first) / 2);
  text(g, PLOT_LEFT / 8, labelRow, std::to_string(first), LABEL);
  // With one sample the three labels would be the same number, so only the left one is written.
  if (last != first) {
    text(g, (PLOT_LEFT + PLOT_RIGHT) / 16 - static_cast<int>(middleText.size()) / 2, labelRow, middleText, LABEL);
    // Set flush right: the last digit stands in column 59, and "Takt" follows from column 61.
    text(g, PLOT_RIGHT / 8 - static_cast<int>(lastText.size()) + 1, labelRow, lastText, LABEL);
  }
  for (const int x : {PLOT_LEFT, (PLOT_LEFT + PLOT_RIGHT) / 2, PLOT_RIGHT}) {
    g.setColor(AXIS);
    g.line(x, bottom, x, bottom + 3);
  }
  text(g, PLOT_RIGHT / 8 + 2, labelRow, "Takt", LABEL);
}

// The colour of each species shown: its FARBE, unless a species before it in the picture has that
// colour already (a mutant has its parent's): then the first colour of the picture not yet taken.
std::vector<uint8_t> pictureColours(const std::vector<const SpeciesHistory::Series*>& shown) {
  // These 14 colours are enough for the ten species drawn, so each line gets a colour of its own.
  // Black and the 7 of the axes are left out.
  constexpr uint8_t SPARE[] = {15, 14, 13, 12, 11, 10, 9, 6, 5, 4, 3, 2, 1, 8};
  std::vector<uint8_t> colours;
  for (const SpeciesHistory::Series* s : shown) {
    const auto taken = [&](uint8_t c) { return std::find(colours.begin(), colours.end(), c) != colours.end(); };
    uint8_t colour = s->colour;
    if (taken(colour))
      for (const uint8_t spare : SPARE)
        if (!taken(spare)) {
          colour = spare;
          break;
        }
    colours.push_back(colour);
  }
  return colours;
}

// Needs at least one sample, since it reads ticks.front(); the caller checks that.
void drawSeries(Graphics& g, const SpeciesHistory& history, const SpeciesHistory::Series& s, uint8_t colour,
                uint32_t top) {
  const std::vector<uint32_t>& ticks = history.ticks();
  // At least 1, or a history with a single sample would divide by zero.
  const uint32_t first = ticks.front(), span = std::max<uint32_t>(1, ticks.back() - first);
  const int bottom = plotBottom(), height = bottom - plotTop();
  const auto x = [&](std::size_t i) {
    // Placed by tick and not by index, so uneven gaps between samples show. For ticks 100 to 300,
    // tick 200 lies at 56 + 100 * 416 / 200 = 264.
    return PLOT_LEFT + static_cast<int>(static_cast<uint64_t>(ticks[i] - first) * (PLOT_RIGHT - PLOT_LEFT) / span);
  };
  const auto y = [&](std::size_t i) {
    return bottom - static_cast<int>(static_cast<uint64_t>(std::min(s.counts[i], top)) * static_cast<uint64_t>(height) / top);
  };
  g.setColor(colour);
  if (ticks.size() == 1) {
    // One sample makes no curve, so a short dash marks its count.
    g.line(x(0), y(0), x(0) + 4, y(0));
    return;
  }
  g.moveTo(x(0), y(0));
  for (std::size_t i = 1; i < ticks.size(); ++i) g.lineTo(x(i), y(i));
}

void drawLegend(Graphics& g, const std::vector<const SpeciesHistory::Series*>& shown, const std::vector<uint8_t>& colours) {
  int row = TOP_ROW;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    std::string name = shown[i]->name;
    // Longer names are cut to 12 characters, so the counts stay in one column.
    name.resize(LEGEND_NAME_WIDTH, ' ');
    const int y = textPixelRow(row) + 9;
    g.setColor(colours[i]);
    g.line(8 * LEGEND_COLUMN - 14, y, 8 * LEGEND_COLUMN - 4, y);
    text(g, LEGEND_COLUMN, row, name + rightAligned(shown[i]->last(), 6), colours[i]);
    ++row;
  }
  if (shown.empty()) text(g, LEGEND_COLUMN, TOP_ROW, std::string("Keine Quorbs"), LABEL);
}

}  // namespace

// Uses the peaks over the whole history, not the last counts, so no drawn curve is cut off. A peak
// of 7 gives 8, an empty history 2.
uint32_t countAxisTop(const SpeciesHistory& history) {
  uint32_t most = 0;
  for (const SpeciesHistory::Series* s : history.largest(PICTURE_SPECIES)) most = std::max(most, s->peak());
  return std::max<uint32_t>(2, most + most % 2);
}

void drawSpeciesPicture(const SpeciesHistory& history) {
  Graphics& g = machine().graphics;
  g.setViewPort(0, 0, graph::WIDTH - 1, graph::HEIGHT - 1, true);
  g.setFillStyle(graph::SolidFill, 0);
  // Clears text rows 4 to 23 alone; the rows above and below keep their pixels.
  g.bar(0, textPixelRow(4), graph::WIDTH - 1, textPixelRow(24) - 1);
  const uint32_t top = countAxisTop(history);
  const std::vector<const SpeciesHistory::Series*> shown = history.largest(PICTURE_SPECIES);
  const std::vector<uint8_t> colours = pictureColours(shown);
  drawAxes(g, history, top);
  if (!history.ticks().empty())
    for (std::size_t i = 0; i < shown.size(); ++i) drawSeries(g, history, *shown[i], colours[i], top);
  drawLegend(g, shown, colours);
}

// ---- The screen ----

void SpeciesScreen::label(KeyBar& bar) const { bar.title = "Arten"; }

void SpeciesScreen::present() {
  status();
  printKeyHints({{"Esc", BACK_TO_THE_WORLD}});
  if (!session_.graphics()) {
    PRINT("Das Bild ist nur im Grafikmodus zu sehen.", 19, 12, quorbbib().PICKVA.TEXT[2]);
    return;
  }
  drawSpeciesPicture(session_.history());
  mirrorTextRows(STATUS_ROW, STATUS_ROW);
  mirrorTextRows(HINT_ROW, HINT_ROW);
}

void SpeciesScreen::status() {
  const SpeciesHistory& history = session_.history();
  // Counts every series in the history, which can be more than the picture shows.
  session_.statusLine(session_.countsStatus(history.series().size()) + "  ein Punkt je " + std::to_string(history.stride()) +
                      (history.stride() == 1 ? " Takt" : " Takte"));
}

void SpeciesScreen::command(KeyPress key) {
  if (key.isCode(key::ESC)) session_.enter(session_.worldScreen());
  else if (key.is(key::F1)) session_.help(HELP_SPECIES_PICTURE);
}

}  // namespace quorb::quorbsim
