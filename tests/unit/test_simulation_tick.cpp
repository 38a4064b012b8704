// The tick's rules on small program circuits: key bits in, an output bit out, the actor events
// compared tick by tick.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/machine.h"
#include "support/simulation_fixture.h"

namespace quorb {
namespace {

using test::Net;
using test::NetArrow;
using test::NetItem;
using test::NetNeurode;

// One scheduled key press. The bits of code feed the TASTE items: 1 sets 0TASTE, 2 sets 1TASTE, 3
// sets both. A press lasts for a single tick.
struct Key {
  uint32_t tick;
  uint8_t code;
};

// Each entry in events reads "tick item value" and records a change of the actor, so a tick on
// which the output merely keeps its value has no entry.
struct TickCase {
  const char* name;
  Net net;
  std::vector<Key> keys;
  std::vector<std::string> events;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TickCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

// The digit that starts an item name is its bit number, and the two numbers at the end are the
// column and row that arrows refer to. Column 0 holds inputs, column 2 outputs, and neurodes sit
// in column 1.
const NetItem KEY0{ARTEN::TASTE, "0TASTE", 0, 0};
const NetItem KEY1{ARTEN::TASTE, "1TASTE", 0, 1};
const NetItem OUT0{ARTEN::BYTAUS, "0AUS", 2, 0};

// Neurodes are given as threshold, column, row. Arrows run from column and row to column and row,
// and a fifth field of false turns the arrow into a veto.
Net program(std::vector<NetNeurode> neurodes, std::vector<NetArrow> arrows, std::vector<NetItem> items = {KEY0, KEY1, OUT0}) {
  Net net;
  net.creature = false;
  net.neurodes = std::move(neurodes);
  net.arrows = std::move(arrows);
  net.items = std::move(items);
  return net;
}

// Two neurodes that both write wire 5, each fed by one key bit.
Net twoWriters() {
  Net net;
  net.creature = false;
  // The last field of each item is its wire number. It has to agree with the hand-written program
  // below: the keys feed wires 0 and 1, and the output reads wire 5.
  net.items = {{ARTEN::TASTE, "0TASTE", 0, 0, 0, 0, 0, 0}, {ARTEN::TASTE, "1TASTE", 0, 1, 0, 0, 0, 1},
               {ARTEN::BYTAUS, "0AUS", 2, 0, 0, 0, 0, 5}};
  net.program = {0x00, 0x05, 1, 0, 0x00, 0x00, 2, 0x00, 0x05, 1, 0, 0x00, 0x01, 2, 0x00, 0x05, 0xFF};
  return net;
}

class ProgramTest : public test::SimulationFixture {};

class TickRules : public test::SimulationFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickRules, GiveTheActorEventsOfTheCircuit) {
  const TickCase& c = GetParam();
  place(species(c.net), 100, 100);
  // The fields are kind, tick, input name, port and value. A key needs neither a name nor a port,
  // so those stay empty and 0.
  for (const Key& k : c.keys) world->schedule({sim::ScheduledInput::Kind::KEY, k.tick, {}, 0, k.code});
  // Twelve ticks reach well past the last expected event, at tick 7, so a late or surplus event
  // also fails the comparison. SelfHoldingNeurodeStaysOn depends on this: its output must still
  // not have dropped at tick 12.
  run(12);
  EXPECT_EQ(actorLog, c.events);
}

// Traced for SeveralWritersOfOneWire: key 1 at tick 2 turns the output on at 3, and it drops at 4.
// Key 2 at tick 4 lets the second neurode turn it on at 5, though the first is silent, so a silent
// writer does not clear the wire. Key 3 at tick 5 keeps it on through 6 without an event, and it
// drops at 7. The case name becomes part of the test name, so it must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Circuits, TickRules,
    ::testing::Values(
        TickCase{"SensorDrivesItsActorOnTheSameTick", program({}, {{0, 0, 2, 0}}), {{2, 1}}, {"2 0AUS 1", "3 0AUS 0"}},
        TickCase{"EachNeurodeAddsOneTick", program({{1, 1, 0}}, {{0, 0, 1, 0}, {1, 0, 2, 0}}), {{2, 1}},
                 {"3 0AUS 1", "4 0AUS 0"}},
        TickCase{"TwoNeurodesAddTwoTicks", program({{1, 1, 0}, {1, 1, 1}}, {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 2, 0}}),
                 {{2, 1}}, {"4 0AUS 1", "5 0AUS 0"}},
        TickCase{"ThresholdTwoNeedsBothInputs",
                 program({{2, 1, 0}}, {{0, 0, 1, 0}, {0, 1, 1, 0}, {1, 0, 2, 0}}), {{2, 1}, {4, 3}},
                 {"5 0AUS 1", "6 0AUS 0"}},
        TickCase{"ThresholdZeroFiresEveryTickUnlessVetoed",
                 program({{0, 1, 0}}, {{0, 0, 1, 0, false}, {1, 0, 2, 0}}), {{3, 1}},
                 {"1 0AUS 1", "4 0AUS 0", "5 0AUS 1"}},
        TickCase{"VetoWinsOverEnoughExcitation",
                 program({{1, 1, 0}}, {{0, 0, 1, 0}, {0, 1, 1, 0, false}, {1, 0, 2, 0}}), {{2, 1}, {4, 3}},
                 {"3 0AUS 1", "4 0AUS 0"}},
        TickCase{"Threshold255IsNotReachedByOneInput", program({{255, 1, 0}}, {{0, 0, 1, 0}, {1, 0, 2, 0}}),
                 {{2, 1}, {3, 1}, {4, 1}}, {}},
        TickCase{"SelfHoldingNeurodeStaysOn",
                 program({{1, 1, 0}}, {{0, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 2, 0}}), {{2, 1}}, {"3 0AUS 1"}},
        TickCase{"SeveralWritersOfOneWire", twoWriters(), {{2, 1}, {4, 2}, {5, 3}},
                 {"3 0AUS 1", "4 0AUS 0", "5 0AUS 1", "7 0AUS 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Inputs and outputs of programs ----

TEST_F(ProgramTest, InputBytesPortsAndOutputsFollowTheirBits) {
  Net net;
  net.creature = false;
  // The leading digit picks the bit: 3ZAHL is mask 0x08, 1PORT on port 888 is 0x02, and 7PAUS on
  // port 889 is 0x80.
  net.items = {{ARTEN::BYT, "3ZAHL", 0, 0}, {ARTEN::POR, "1PORT", 0, 1, 0, 0, 888}, {ARTEN::BYTAUS, "3AUS", 2, 0},
               {ARTEN::PORTAUS, "7PAUS", 2, 1, 0, 0, 889}};
  net.arrows = {{0, 0, 2, 0}, {0, 1, 2, 1}};
  STAMMZ s = species(net);
  place(s, 10, 10);
  // Unlike a key, a byte keeps its value until it is set again. That is why no event appears at
  // tick 3, and 3AUS drops only when 0xF7, every bit but bit 3, arrives at tick 4.
  world->schedule({sim::ScheduledInput::Kind::BYTE, 2, "ZAHL", 0, 0x08});
  world->schedule({sim::ScheduledInput::Kind::PORT, 3, {}, 888, 0x02});
  world->schedule({sim::ScheduledInput::Kind::BYTE, 4, "ZAHL", 0, 0xF7});
  run(4);
  EXPECT_EQ(actorLog, (std::vector<std::string>{"2 3AUS 1", "3 7PAUS 1", "4 3AUS 0"}));
  // Sensors form a linked list in the order of net.items, so two steps from the head lead to 3AUS.
  const BYTETYP* out = s->SENSOREN->WEITER->WEITER->BYTEHAND;
  EXPECT_EQ(out->EINAUS, 0);
  EXPECT_EQ(world->ports()[889], 0x80);
}

TEST_F(ProgramTest, ScreenTextAndSoundWhileTheirWiresAreActive) {
  Net net;
  net.creature = false;
  net.items = {{ARTEN::TASTE, "0TASTE", 0, 0}, {ARTEN::BILD, "GRUSS", 2, 0}, {ARTEN::LAUT, "TON", 2, 1, 0, 0, 440}};
  net.arrows = {{0, 0, 2, 0}, {0, 0, 2, 1}};
  STAMMZ s = species(net);
  // The picture is the second item. Its position, text and attribute are not part of the Net, so
  // they are set on the species' own record.
  IOZ bild = s->SENSOREN->WEITER;
  bild->XPOS = 78;
  bild->YPOS = 3;
  bild->TEXT = "HALLO";
  bild->ATR = 0x1E;
  place(s, 10, 10);
  world->pressKey(1);
  run(1);
  const auto& cells = world->programScreen().cells;
  // A row has 80 cells of two bytes, the character first and its attribute second. Starting at
  // column 78, only the H and A of HALLO fit, in columns 78 and 79.
  EXPECT_EQ(cells[(3 * 80 + 78) * 2], 'H');
  EXPECT_EQ(cells[(3 * 80 + 79) * 2], 'A');
  EXPECT_EQ(cells[(3 * 80 + 79) * 2 + 1], 0x1E);
  EXPECT_EQ(cells[(4 * 80) * 2], 0);  // cut at the end of the row
  EXPECT_EQ(world->sounding(), (std::vector<uint16_t>{440}));
  // The key has ended by this second tick, so both wires are off: the sound stops with its wire,
  // while the text is not erased.
  run(1);
  EXPECT_TRUE(world->sounding().empty());
  EXPECT_EQ(cells[(3 * 80 + 78) * 2], 'H');  // the text stays
}

TEST_F(ProgramTest, WiresAreWrittenBackIntoTheWireTable) {
  // Wire 0 leads from the key to the neurode and wire 1 from the neurode to the output, so one
  // press shows as wire 0 on the first tick and wire 1 on the second.
  STAMMZ s = species(program({{1, 1, 0}}, {{0, 0, 1, 0}, {1, 0, 2, 0}}));
  POSITZ record = place(s, 10, 10);
  world->pressKey(1);
  run(1);
  EXPECT_EQ(world->activeWires(0), (std::vector<uint16_t>{0}));
  EXPECT_TRUE(record->VARIABLEN->PFEIL[0]);
  EXPECT_FALSE(record->VARIABLEN->PFEIL[1]);
  run(1);
  EXPECT_EQ(world->activeWires(0), (std::vector<uint16_t>{1}));
  EXPECT_FALSE(record->VARIABLEN->PFEIL[0]);
  EXPECT_TRUE(record->VARIABLEN->PFEIL[1]);
}

// Learning's view of a program: set inputs, a few ticks from every wire off, the outputs read.
TEST_F(ProgramTest, AProgramRunsOnSetInputsOutsideTheWorld) {
  Net net;
  net.creature = false;
  net.items = {{ARTEN::BYT, "0EIN", 0, 0}, {ARTEN::BYT, "1EIN", 0, 1}, {ARTEN::BYTAUS, "0AUS", 2, 0}};
  net.neurodes = {{2, 1, 0}};
  net.arrows = {{0, 0, 1, 0}, {0, 1, 1, 0}, {1, 0, 2, 0}};
  STAMMZ s = species(net);
  // Decoding happens once, before the loop changes the input byte, so each run has to read the
  // byte's present value and not one captured here.
  const sim::DecodedProgram decoded = sim::decodeProgram(*s);
  ASSERT_TRUE(decoded.sound());
  const sim::WireIndex out = decoded.program.actors[0].wire;
  std::array<uint8_t, 65536> ports{};
  // With threshold 2 the neurode acts as an AND of bits 0 and 1, so only input 3 gives 1. Both
  // items share the byte EIN, which is why setting it through the first one feeds both. Four ticks
  // are more than the signal needs to pass the neurode.
  for (const auto& [in, expected] : std::vector<std::pair<uint8_t, uint8_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 1}}) {
    s->SENSOREN->BYTEHAND->EINAUS = in;
    EXPECT_EQ(sim::runProgram(decoded.program, 4, 0, ports.data())[out], expected) << int{in};
  }
  EXPECT_EQ(world->creatureCount(), 0u);
}

// An input byte set by its common name reaches every species with bits of that name, the edited
// one as it is now, and no output byte.
TEST_F(ProgramTest, AnInputByteIsSetByItsCommonNameInEverySpeciesThatHasIt) {
  Net first;
  first.name = "ERSTE";
  first.items = {{ARTEN::BYT, "0EIN", 0, 0}, {ARTEN::BYT, "1EIN", 0, 1}, {ARTEN::BYTAUS, "0ein", 2, 0}};
  const STAMMZ older = species(first);
  Net second;
  second.name = "ZWEITE";
  // The mixed case and the trailing space are deliberate: "3Ein " must still match the name "ein"
  // used below.
  second.items = {{ARTEN::BYT, "3Ein ", 0, 0}, {ARTEN::BYT, "0ANDERS", 0, 1}};
  const STAMMZ edited = species(second);
  const auto value = [](STAMMZ s, int item) {
    IOZ i = s->SENSOREN;
    for (int n = 0; n < item; ++n) i = i->WEITER;
    return int{i->BYTEHAND->EINAUS};
  };
  // The bytes are read again at every call, in the order EIN of the older species, its output
  // 0ein, EIN of the edited species, ANDERS.
  const auto values = [&] {
    return std::vector<int>{value(older, 0), value(older, 2), value(edited, 0), value(edited, 1)};
  };
  // The two species hold separate bytes, so finding 5 in both later proves that each was written,
  // not that one byte is shared.
  ASSERT_NE(older->SENSOREN->BYTEHAND, edited->SENSOREN->BYTEHAND);
  world->setInputByte(NAMEN("ein"), 5);
  EXPECT_EQ(values(), (std::vector<int>{5, 0, 5, 0}));
  world->setInputByte(NAMEN("ANDERS"), 7);
  EXPECT_EQ(values(), (std::vector<int>{5, 0, 5, 7}));
  // A name that no species has must change nothing, and the call must still return normally.
  world->setInputByte(NAMEN("NIEMAND"), 9);
  EXPECT_EQ(values(), (std::vector<int>{5, 0, 5, 7}));
}

// ---- Damaged programs ----

struct DamagedCase {
  const char* name;
  std::vector<uint8_t> program;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedPrograms : public test::SimulationFixture, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPrograms, AreRefusedByNameWhileTheRestRuns) {
  Net bad;
  bad.name = "KAPUTT";
  bad.creature = false;
  bad.items = {{ARTEN::BYTAUS, "0AUS", 2, 0, 0, 0, 0, 0}};
  bad.program = GetParam().program;
  STAMMZ broken = species(bad);
  STAMMZ sound = species(program({}, {{0, 0, 2, 0}}));
  // Called on the world directly because the test needs the refusal itself: a null record and a
  // problem text naming the species.
  const sim::Placed refused = world->placeCreature(broken, 10, 10, 0);
  EXPECT_EQ(refused.record, nullptr);
  EXPECT_NE(refused.problem.find("KAPUTT"), std::string::npos) << refused.problem;
  ASSERT_EQ(world->problems().size(), 1u);
  place(sound, 10, 10);
  world->pressKey(1);
  run(1);
  // The sensor is wired straight to the output, so the event falls on the very tick of the key
  // press.
  EXPECT_EQ(actorLog, (std::vector<std::string>{"1 0AUS 1"}));
  EXPECT_EQ(world->creatureCount(), 1u);
}

// These are raw program bytes, passed on as they stand. In the second stream a 7 stands where the
// other two have the end marker 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Streams, DamagedPrograms,
    ::testing::Values(DamagedCase{"RecordRunsPastTheLastBlock", {0, 3, 0, 0, 1, 0xFE, 0xFE, 0xFF, 0, 0, 0}},
                      DamagedCase{"NoEndMarkerAfterTheRecords", {0, 2, 0, 0, 1, 0xFE, 0xFE, 7}},
                      DamagedCase{"HeaderCountBeyondTheBlocks", {0xFF, 0xF0, 0, 0, 1, 0xFE, 0xFE, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, AProgramThatBecomesDamagedStopsItsCreaturesOnly) {
  STAMMZ s = species(program({{1, 1, 0}}, {{0, 0, 1, 0}, {1, 0, 2, 0}}));
  place(s, 10, 10);
  s->PROGRAMM->PROG[2] = 200;  // the record now claims 200 exciting inputs
  // The program was edited in place, so the world has to be told. It reports one problem, and from
  // then on the creature's wires stay off even when the key is pressed.
  world->programChanged(s);
  ASSERT_EQ(world->problems().size(), 1u);
  world->pressKey(1);
  run(3);
  EXPECT_TRUE(actorLog.empty());
  EXPECT_TRUE(world->activeWires(0).empty());
}

TEST_F(ProgramTest, AChangedProgramIsDecodedAgainAndItsCreaturesStartAfresh) {
  // The arrow from the neurode to itself holds it on after the key at tick 1, so the log shows an
  // on at tick 2 and no off.
  STAMMZ s = species(program({{1, 1, 0}}, {{0, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 2, 0}}));
  place(s, 10, 10);
  world->pressKey(1);
  run(3);
  ASSERT_EQ(actorLog, (std::vector<std::string>{"2 0AUS 1"}));
  // The neurode now needs two inputs: the held state is gone and one key no longer starts it.
  s->PROGRAMM->PROG[8] = 3;
  // Byte 8 is the neurode's threshold, where 3 stands for two inputs. Had the held wire survived,
  // it and the new key press would make two and fire the neurode. The unchanged log also shows
  // that the restart itself records no off event.
  world->programChanged(s);
  world->pressKey(1);
  run(3);
  EXPECT_EQ(actorLog, (std::vector<std::string>{"2 0AUS 1"}));
  EXPECT_TRUE(world->activeWires(0).empty());
}

// A changed program that needs more wire blocks than the heap has room for: the change is refused
// with HeapFull, the creatures not yet rebuilt stop, and the world goes on whole.
TEST_F(ProgramTest, AChangedProgramTheHeapCannotHoldStopsItsCreaturesAndTheWorldGoesOn) {
  const test::NetItem key{ARTEN::TASTE, "0TASTE", 0, 0};
  const test::NetItem out{ARTEN::BYTAUS, "0AUS", 2, 0};
  test::Net small;
  small.creature = false;
  small.items = {key, out};
  small.arrows = {{0, 0, 2, 0}};
  test::Net big = small;
  big.name = "GROSS";
  big.arrows.clear();
  // Each neurode adds two arrows, giving 600 in all against the single arrow of the small net, so
  // the wire table has to grow a great deal.
  for (int16_t i = 0; i < 300; ++i) {
    big.neurodes.push_back({1, 1, i});
    big.arrows.push_back({0, 0, 1, i});
    big.arrows.push_back({1, i, 2, 0});
  }
  STAMMZ s = species(small);
  STAMMZ other = species(big);
  for (int i = 0; i < 4; ++i) place(s, 10, 10);
  // The four creatures were placed with the small program. After the swap their species holds the
  // large one, while their wire tables still have the old size.
  std::swap(s->PROGRAMM, other->PROGRAMM);
  // All but 64 bytes of the free heap are taken, so the rebuild must run out of room. The filler
  // goes back with the same size right after the throw, which lets the later change succeed.
  const uint32_t room = machine->heap.memAvail() - 64;
  const uint32_t filler = machine->heap.take(room);
  EXPECT_THROW(world->programChanged(s), HeapFull);
  machine->heap.giveBack(filler, room);
  world->pressKey(1);
  run(3);
  ASSERT_EQ(world->creatureCount(), 4u);
  std::size_t listed = 0;
  // The world's index of each creature must still equal its place in the linked list, counted from
  // 0, after the interrupted rebuild.
  for (POSITZ p = state->POSITION; p != nullptr; p = p->WEITER, ++listed)
    EXPECT_EQ(world->indexOf(p), std::optional<std::size_t>(listed));
  EXPECT_EQ(listed, 4u);
  // The next change that fits runs them all again.
  world->programChanged(s);
  world->pressKey(1);
  run(3);
  EXPECT_FALSE(actorLog.empty());
  // Undoes the swap, so that each species ends the test with the program it was built with.
  std::swap(s->PROGRAMM, other->PROGRAMM);
}

}  // namespace
}  // namespace quorb
