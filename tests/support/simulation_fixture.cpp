/*
 * Builds species from small network descriptions and runs them in a simulated world. buildSpecies
 * starts a new edited species, appends neurodes, arrows and items in the order given, and then
 * gives it a program: the translation of that network, or the description's own byte stream. place
 * puts such a species into the world, and run steps the world while a recorder adds the actor
 * events to actorLog. buildSpecies takes the program state from quorbbib(), so a species lands in
 * whichever state is current.
 */
#include "support/simulation_fixture.h"

#include "compiler/translate.h"
#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/network.h"
#include "species/species_library.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace quorb::test {

namespace {

// Keeps the order of the description. The head comes by reference because in an empty list it is
// the link to be set.
template <class T>
void append(T*& head, T* record) {
  endOfList(head) = record;
}

// Bit items of one byte share one byte record, found by their common name.
BYTEZ byteRecordFor(STAMMZ s, const std::string& name) {
  // The first character is the bit's digit and is left out: "7EINS" and "0EINS" both compare as
  // "EINS". Names must not be empty, or substr(1) throws.
  for (IOZ i = s->SENSOREN; i != nullptr; i = i->WEITER)
    if (i->BYTEHAND != nullptr && i->NAME.view().substr(1) == std::string_view(name).substr(1)) return i->BYTEHAND;
  return pushFront(quorbbib().BYTEHANDLE, allocate<BYTETYP>());
}

void writeProgram(STAMMZ s, const std::vector<uint8_t>& bytes) {
  TEXTZ block = s->PROGRAMM;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A new block is linked when a byte needs it: 256 bytes stay in the species' first block, and
    // of 300 the last 44 go to places 0 to 43 of a second.
    if (i > 0 && i % 256 == 0) {
      block->WEITER = allocate<TEXTE>();
      block = block->WEITER;
    }
    block->PROG[static_cast<int>(i % 256)] = bytes[i];
  }
}

class ActorRecorder : public sim::TickObserver {
 public:
  explicit ActorRecorder(std::vector<std::string>& log) : log_(log) {}
  void tickEnded(const sim::Simulation& w) override {
    for (const sim::Event& e : w.events())
      if (e.kind == sim::Event::Kind::ACTOR)
        log_.push_back(std::to_string(e.tick) + " " + e.actor.str() + " " + (e.active ? "1" : "0"));
  }

 private:
  std::vector<std::string>& log_;
};

}  // namespace

SimulationFixture::SimulationFixture() {
  setMutationStartValues(state->MUTATIONVAR);
  world = std::make_unique<sim::Simulation>();
}

SimulationFixture::~SimulationFixture() { world.reset(); }

STAMMZ SimulationFixture::species(const Net& net) { return buildSpecies(net); }

std::vector<uint8_t> creatureFileOf(const Net& net) {
  // Has to exist before buildSpecies, which takes no state as argument and would otherwise fill
  // the caller's.
  QUORBBIB scratch;
  buildSpecies(net);
  return creatureFileBytes();
}

STAMMZ buildSpecies(const Net& net) {
  QUORBBIB& q = quorbbib();
  // EDITINST takes no name, so the name is put here before the call.
  q.PICKVA.QUORB = net.name;
  EDITINST();
  STAMMZ s = q.EDITIERE.STAMM;
  s->QUORBART = net.creature;
  for (const NetNeurode& n : net.neurodes) append(q.EDITIERE.NEURODEN, newNeurode(n.x, n.y, n.threshold));
  for (const NetArrow& a : net.arrows) append(q.EDITIERE.PFEILE, newArrow(a.x, a.y, a.xe, a.ye, a.exciting));
  for (const NetItem& i : net.items) {
    IOZ item = allocate<IOTEXT>();
    item->ART = i.art;
    item->NAME = i.name;
    item->X = i.x;
    item->Y = i.y;
    item->AWINKEL = i.awinkel;
    item->EWINKEL = i.ewinkel;
    item->NUMMER = i.nummer;
    if (i.art == ARTEN::BYT || i.art == ARTEN::BYTAUS) item->BYTEHAND = byteRecordFor(s, i.name);
    append(s->SENSOREN, item);
  }
  if (net.program.empty()) {
    UBERSETZE();
  } else {
    writeProgram(s, net.program);
    IOZ item = s->SENSOREN;
    for (const NetItem& i : net.items) {
      // The item list has the order of net.items, so both are walked together. The high byte goes
      // first: 0x0102 gives 1 and 2, and an item without a wire gets 255 twice.
      const uint16_t wire = i.wire.value_or(0xFFFF);
      item->AN_AUS[1] = static_cast<uint8_t>(wire >> 8);
      item->AN_AUS[2] = static_cast<uint8_t>(wire & 0xFF);
      item = item->WEITER;
    }
  }
  return s;
}

POSITZ SimulationFixture::place(STAMMZ s, int16_t x, int16_t y, int16_t heading, std::optional<int32_t> energy) {
  const sim::Placed placed = world->placeCreature(s, x, y, heading, energy);
  // A refused placement fails the test with its reason, but the test runs on and the caller gets
  // null.
  EXPECT_NE(placed.record, nullptr) << placed.problem;
  return placed.record;
}

void SimulationFixture::run(int ticks) {
  ActorRecorder recorder(actorLog);
  for (int t = 0; t < ticks; ++t) world->step(&recorder);
}

std::string programScreenText(const sim::ProgramScreen& screen) {
  std::string out;
  for (int row = 0; row < sim::ProgramScreen::ROWS; ++row) {
    std::string line;
    // A cell takes two bytes with the character first, hence the doubled index.
    for (int column = 0; column < sim::ProgramScreen::COLUMNS; ++column)
      appendUtf8(line, CP437_UNICODE[screen.cells[static_cast<std::size_t>(row * sim::ProgramScreen::COLUMNS + column) * 2]]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

Net vehicle(bool crossed, bool exciting) {
  Net net;
  net.name = std::string(exciting ? "ERREGT" : "GEHEMMT") + (crossed ? "X" : "P");
  net.items = {{ARTEN::DIODE, "AUGELINKS", 0, 0, 350, 90},
               {ARTEN::DIODE, "AUGERECHTS", 0, 4, 270, 10},
               {ARTEN::MOTOR, "LINKS", 4, 0},
               {ARTEN::MOTOR, "RECHTS", 4, 4}};
  const int16_t leftMotorRow = 0, rightMotorRow = 4;
  const int16_t leftTarget = crossed ? rightMotorRow : leftMotorRow;
  const int16_t rightTarget = crossed ? leftMotorRow : rightMotorRow;
  if (exciting) {
    net.arrows = {{0, 0, 4, leftTarget}, {0, 4, 4, rightTarget}};
    return net;
  }
  // Each motor runs from its own neurode, which the eye inhibits.
  net.neurodes = {{0, 2, leftMotorRow}, {0, 2, rightMotorRow}};
  // Crossed, the left eye at (0,0) inhibits the neurode at (2,4), which drives the right motor at
  // (4,4).
  net.arrows = {{0, 0, 2, leftTarget, false},
                {0, 4, 2, rightTarget, false},
                {2, leftMotorRow, 4, leftMotorRow},
                {2, rightMotorRow, 4, rightMotorRow}};
  return net;
}

}  // namespace quorb::test
