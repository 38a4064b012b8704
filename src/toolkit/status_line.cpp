#include "toolkit/status_line.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "model/text.h"
#include "platform/cp437.h"

namespace quorb {

namespace {

// The field of the status line between the counts and the pace, while the tick has at most six
// digits; a longer tick takes its room from it, down to the room the shortest forms need.
constexpr std::size_t INFO_WIDTH = 19, INFO_LEAST = 13;
// After the info field: a blank, the pace in 8 characters, a blank.
constexpr std::size_t PACE_ROOM = 10;

// The pace as ticks a second, for the status line; 0 ms is full speed.
std::string paceText(uint16_t ms) {
  if (ms == 0) return "max T/s";
  const int tenths = (10000 + ms / 2) / ms;
  if (tenths % 10 == 0 || tenths >= 1000) return std::to_string(tenths / 10) + " T/s";
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " T/s";
}

// The first of the texts that fits the width (the last one when none does).
std::string firstThatFits(std::initializer_list<std::string> texts, std::size_t width) {
  for (const std::string& text : texts)
    if (text.size() <= width) return text;
  return *(texts.end() - 1);
}

// A name between figures, cut to the room they leave in the width: a figure is never cut.
std::string aroundName(const std::string& before, std::string_view name, const std::string& after, std::size_t width) {
  const std::string plain = plainName(name);
  const std::size_t figures = before.size() + after.size() + 1;
  if (plain.empty() || figures >= width) return before + after;
  return before + " " + plain.substr(0, width - figures) + after;
}

// The selected creature's number and energy, cut to the width before its name is.
std::string creatureInfo(const POSITIONSBIBLIOTHEK& r, std::size_t width) {
  const std::string number = std::to_string(r.QUORBNUMMER), energy = std::to_string(r.ENERGIE);
  return aroundName(firstThatFits({"Nr. " + number + "  Energie " + energy, "Nr. " + number + " Energie " + energy,
                                   "Nr." + number + " Energie " + energy, "Nr." + number + " E " + energy, "E " + energy},
                                  width),
                    r.NAME.str(), "", width);
}

// The cursor's world point, with the heading and the name of what Enter places when they fit.
std::string cursorInfo(int x, int y, STAMMZ chosen, int heading, std::size_t width) {
  const std::string point = std::to_string(x) + "," + std::to_string(y);
  const std::string degrees = " " + std::to_string(heading) + std::string("°"_cp);
  if (chosen == nullptr || point.size() + degrees.size() > width) return point;
  return aroundName(point, chosen->NAME.str(), degrees, width);
}

}  // namespace

std::string tickText(uint32_t tick) { return labelledFigure(" Takt", tick, 7); }

std::string countsText(uint32_t tick, std::size_t creatures, std::size_t species) {
  return tickText(tick) + labelledFigure("  Quorbs", static_cast<long>(creatures), 6) +
         labelledFigure("  Arten", static_cast<long>(species), 6);
}

std::string worldStatusText(const WorldStatus& s) {
  const std::string counts = s.counts + "  ";
  const std::size_t room = counts.size() + PACE_ROOM < STATUS_WIDTH ? STATUS_WIDTH - PACE_ROOM - counts.size() : 0;
  const std::size_t width = std::clamp(room, INFO_LEAST, INFO_WIDTH);
  const std::string info = s.selected != nullptr ? creatureInfo(*s.selected, width) : cursorInfo(s.cursorX, s.cursorY, s.chosen, s.heading, width);
  return counts + padded(info, width) + " " + padded(paceText(s.pace), 8) + " ";
}

}  // namespace quorb
