/*
 * Folds the single-bit inputs and outputs of a program species into groups, one for each key,
 * byte, port or sound, and shows them on a panel, with the program's own picture as a second
 * screen. The panel asks the session for a program creature, builds the groups from its species'
 * item list and reads their values from the simulation. Nothing is cached between draws except the
 * selection, an index among the settable inputs, so drawing and editing must number the groups in
 * the same order. Keys that no command takes are passed on to the simulation.
 */
#include "modules/program_screen.h"

#include <algorithm>

#include "model/state.h"
#include "model/text.h"
#include "modules/simulation_screen.h"
#include "modules/simulation_screens.h"
#include "modules/world_session.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

// Both frame rows are included: the frame is 20 rows high and has 18 lines inside, rows 5 to 22.
constexpr int PANEL_TOP = 4, PANEL_BOTTOM = 23;
constexpr int LEFT = 0, RIGHT = 40, HALF = 40;

// Drops the first character, the bit digit, and the trailing blanks, so "3LAMPE  " gives "LAMPE".
// The test for an empty name is needed because substr(1) throws on one.
std::string commonName(const IOTEXT& item) {
  const std::string_view name = item.NAME.view();
  std::string common(name.empty() ? name : name.substr(1));
  while (!common.empty() && common.back() == ' ') common.pop_back();
  return common;
}

// Keeps the first group of its kind and identity, so eight bit items of port 5 give one group.
// Since the kind is compared first, input port 5 and output port 5 stay apart.
void addOnce(std::vector<IoGroup>& groups, IoGroup group) {
  const auto same = [&](const IoGroup& g) {
    if (g.kind != group.kind) return false;
    if (g.kind == IoGroup::Kind::BYTE || g.kind == IoGroup::Kind::BYTE_OUT) return g.byte == group.byte;
    if (g.kind == IoGroup::Kind::SOUND) return g.item == group.item;
    return g.kind == IoGroup::Kind::KEY || g.number == group.number;
  };
  if (std::none_of(groups.begin(), groups.end(), same)) groups.push_back(std::move(group));
}

// The SENSOREN list holds inputs and outputs alike, so one walk serves both sides and the groups
// keep list order. They point into the species' own items and must not outlive them.
std::vector<IoGroup> groupsOf(const STAMMBIBLIOTHEK& species, bool inputs) {
  std::vector<IoGroup> groups;
  for (const IOTEXT* i = species.SENSOREN; i != nullptr; i = i->WEITER) {
    IoGroup g;
    switch (i->ART) {
      case ARTEN::TASTE: g.kind = IoGroup::Kind::KEY; g.name = "Taste"; break;
      case ARTEN::BYT: g.kind = IoGroup::Kind::BYTE; g.byte = i->BYTEHAND; break;
      case ARTEN::POR: g.kind = IoGroup::Kind::PORT; g.number = i->NUMMER; break;
      case ARTEN::BYTAUS: g.kind = IoGroup::Kind::BYTE_OUT; g.byte = i->BYTEHAND; break;
      case ARTEN::PORTAUS: g.kind = IoGroup::Kind::PORT_OUT; g.number = i->NUMMER; break;
      case ARTEN::LAUT: g.kind = IoGroup::Kind::SOUND; g.number = i->NUMMER; g.item = i; break;
      // Inside the switch this continues the for loop, so items of other kinds never become a
      // group.
      default: continue;
    }
    const bool input = g.kind == IoGroup::Kind::KEY || g.kind == IoGroup::Kind::BYTE || g.kind == IoGroup::Kind::PORT;
    if (input != inputs) continue;
    // A sound keeps its whole name, as there is no bit digit to drop.
    if (g.kind == IoGroup::Kind::SOUND) g.name = i->NAME.str();
    else if (g.kind != IoGroup::Kind::KEY) g.name = commonName(*i);
    addOnce(groups, std::move(g));
  }
  return groups;
}

// The highest bit comes first: 5 gives 00000101.
std::string bits(uint8_t value) {
  std::string out;
  for (int b = 7; b >= 0; --b) out.push_back((value >> b & 1) != 0 ? '1' : '0');
  return out;
}

std::string kindText(const IoGroup& g) {
  switch (g.kind) {
    case IoGroup::Kind::KEY: return "Taste";
    case IoGroup::Kind::BYTE:
    case IoGroup::Kind::BYTE_OUT: return "Byte ";
    case IoGroup::Kind::PORT:
    case IoGroup::Kind::PORT_OUT: return "Port ";
    case IoGroup::Kind::SOUND: return "Laut ";
  }
  return "";
}

// One line of 38 characters: kind, name or port number, value in decimal and in bits.
std::string groupLine(const sim::Simulation& world, const sim::Creature& c, const IoGroup& g) {
  std::string label = kindText(g);
  if (g.kind == IoGroup::Kind::PORT || g.kind == IoGroup::Kind::PORT_OUT) label += std::to_string(g.number);
  else if (g.kind != IoGroup::Kind::KEY) label += g.name;
  // Pads a short label and cuts a long one, so that the values stand in one column.
  label.resize(20, ' ');
  const uint8_t value = groupValue(world, c, g);
  if (g.kind == IoGroup::Kind::SOUND)
    return label + rightAligned(g.number, 6) + " Hz " + (value != 0 ? "klingt" : "still ");
  return label + rightAligned(value, 4) + "  " + bits(value);
}

void drawColumn(const std::vector<std::string>& lines, int column, std::string_view title, std::size_t marked) {
  const PICKTYP& pick = quorbbib().PICKVA;
  const uint8_t box = pick.TEXT[3];
  drawFrame(column, PANEL_TOP, HALF, PANEL_BOTTOM - PANEL_TOP + 1, title, box);
  for (int row = PANEL_TOP + 1; row < PANEL_BOTTOM; ++row) {
    const std::size_t i = static_cast<std::size_t>(row - PANEL_TOP - 1);
    if (i < lines.size()) {
      const bool mark = i == marked;
      PRINT(mark ? "►"_cp : " ", column + 1, row, mark ? pick.TEXT[1] : box);
      // At most 36 characters from column + 2 end at column + 37, clear of the frame at column +
      // 39.
      PRINT(lines[i].substr(0, HALF - 4), column + 2, row, mark ? pick.TEXT[1] : box);
    }
  }
  if (lines.empty()) PRINT("keine", column + 3, PANEL_TOP + 1, box);
}

}  // namespace

std::vector<IoGroup> inputGroups(const STAMMBIBLIOTHEK& species) { return groupsOf(species, true); }
std::vector<IoGroup> outputGroups(const STAMMBIBLIOTHEK& species) { return groupsOf(species, false); }

uint8_t groupValue(const sim::Simulation& world, const sim::Creature& c, const IoGroup& g) {
  switch (g.kind) {
    case IoGroup::Kind::KEY: return world.keyOfTick();
    case IoGroup::Kind::BYTE:
    case IoGroup::Kind::BYTE_OUT: return g.byte == nullptr ? 0 : g.byte->EINAUS;
    case IoGroup::Kind::PORT:
    case IoGroup::Kind::PORT_OUT: return world.ports()[g.number];
    case IoGroup::Kind::SOUND: {
      const auto& actors = c.species->program.actors;
      const auto a = std::find_if(actors.begin(), actors.end(), [&](const sim::FlatItem& f) { return f.item == g.item; });
      const std::span<const uint8_t> wires = world.wires(c);
      // The order of the tests matters: the actor must be found and its wire be a real index
      // before wires is read. The result is 1 or 0.
      return a != actors.end() && a->wire != sim::NO_WIRE && a->wire < wires.size() && wires[a->wire] != 0;
    }
  }
  return 0;
}

// Acts on just the two kinds that settable() accepts; with another kind the world stays as it is.
void setGroupValue(sim::Simulation& world, const IoGroup& g, uint8_t value) {
  if (g.kind == IoGroup::Kind::BYTE) world.setInputByte(NAMEN(g.name), value);
  if (g.kind == IoGroup::Kind::PORT) world.setPort(g.number, value);
}

void drawProgramPanel(const sim::Simulation& world, std::size_t creature, std::size_t selected) {
  const sim::Creature& c = world.creature(creature);
  const STAMMBIBLIOTHEK& species = *c.species->species;
  std::vector<std::string> in, out;
  std::size_t marked = SIZE_MAX, settable = 0;
  for (const IoGroup& g : inputGroups(species)) {
    if (g.settable() && settable++ == selected) marked = in.size();
    in.push_back(groupLine(world, c, g));
  }
  for (const IoGroup& g : outputGroups(species)) out.push_back(groupLine(world, c, g));
  drawColumn(in, LEFT, "Eingaben", marked);
  drawColumn(out, RIGHT, "Ausgaben", SIZE_MAX);
  printKeyHints({{"↑↓"_cp, "Eingabe"}, {"F5", "Wert setzen"}, {"F6", "Bild"}, {"Tasten", "gehen an das Programm"}});
}

void drawProgramPicture(const sim::Simulation& world) {
  const sim::ProgramScreen& picture = world.programScreen();
  TextMemory& screen = machine().screen;
  for (int row = 0; row < sim::ProgramScreen::ROWS; ++row)
    for (int column = 0; column < sim::ProgramScreen::COLUMNS; ++column) {
      const std::size_t cell = static_cast<std::size_t>(row * sim::ProgramScreen::COLUMNS + column) * 2;
      const uint8_t character = picture.cells[cell], attribute = picture.cells[cell + 1];
      // A cell of two zero bytes is shown as a grey on black blank.
      if (character == 0 && attribute == 0) screen.setCell(column, row, ' ', 0x07);
      else screen.setCell(column, row, character, attribute);
    }
}

std::string soundingText(const sim::Simulation& world) {
  std::string text;
  for (const uint16_t hz : world.sounding()) {
    if (!text.empty()) text += ' ';
    text += "♪ "_cp;
    text += std::to_string(hz) + " Hz";
  }
  return text;
}

// ---- The screens ----

void ProgramPanelScreen::label(KeyBar& bar) const {
  bar.title = "Programm";
  // Label n belongs to key F(n + 1); the session has filled the first four.
  bar.labels[4] = " Wert setzen  ";
  bar.labels[5] = " Bild         ";
}

void ProgramPanelScreen::present() {
  status();
  if (const auto c = session_.programCreature()) drawProgramPanel(session_.world(), *c, input_);
}

void ProgramPanelScreen::status() {
  const sim::Simulation& world = session_.world();
  std::string info = "Kein Programm in der Welt";
  if (const auto c = session_.programCreature()) {
    const POSITIONSBIBLIOTHEK& r = *world.creature(*c).record;
    info = r.NAME.str() + "  Nr. " + std::to_string(r.QUORBNUMMER) + "  Taste" + rightAligned(world.keyOfTick(), 4);
  }
  session_.statusLine(session_.tickStatus() + "  " + padded(info, 40) + soundingText(world));
}

// Every key but the screen's own goes to the program, as the key byte of the next tick.
void ProgramPanelScreen::command(KeyPress key) {
  // F2 to F4 never arrive here, as the session takes them first, while < and > do, because
  // paceKeys() is false.
  const auto c = session_.programCreature();
  const std::size_t inputs = c ? settableInputs(*c).size() : 0;
  if (key.isCode(key::ESC)) {
    session_.enter(session_.worldScreen());
  } else if (key.is(key::F1)) {
    session_.help(HELP_PROGRAM);
  } else if (key.is(key::F5)) {
    setInput();
  } else if (key.is(key::F6)) {
    session_.enter(session_.pictureScreen());
  } else if (key.is(key::UP)) {
    if (input_ > 0) --input_;
  } else if (key.is(key::DOWN)) {
    // Adding on the left keeps this right for zero inputs, where inputs - 1 would wrap round to a
    // huge number.
    if (input_ + 1 < inputs) ++input_;
  } else {
    session_.world().pressKey(key.code);
  }
}

void ProgramPanelScreen::setInput() {
  const auto c = session_.programCreature();
  if (!c) return;
  const std::vector<IoGroup> inputs = settableInputs(*c);
  // The selection may point past the end when there is no settable input or another program with
  // fewer inputs is now shown.
  if (input_ >= inputs.size()) return;
  const IoGroup& group = inputs[input_];
  sim::Simulation& world = session_.world();
  int32_t value = groupValue(world, world.creature(*c), group);
  uint8_t end = 0;
  // The limits 0 to 255 make the later cast to a byte lossless. No switch to text mode is needed,
  // since enter() has done it for this screen.
  ZAHL(value, 0, 255, group.kind == IoGroup::Kind::PORT ? "Port " + std::to_string(group.number) : group.name, end);
  if (end == 2) setGroupValue(world, group, static_cast<uint8_t>(value));
}

// Keeps the order of inputGroups, so index input_ here is the same group that drawProgramPanel
// marks.
std::vector<IoGroup> ProgramPanelScreen::settableInputs(std::size_t creature) const {
  std::vector<IoGroup> out;
  for (IoGroup& g : inputGroups(*session_.world().creature(creature).species->species))
    if (g.settable()) out.push_back(std::move(g));
  return out;
}

void ProgramPictureScreen::present() { drawProgramPicture(session_.world()); }

// The program's own screen takes every key but Esc.
void ProgramPictureScreen::command(KeyPress key) {
  // Esc leads back to the panel, not to the world view. As wholeScreen() is true the session takes
  // no keys for itself, so even F2 to F4 reach the program.
  if (key.isCode(key::ESC)) session_.enter(session_.programScreen());
  else session_.world().pressKey(key.code);
}

}  // namespace quorb::quorbsim
