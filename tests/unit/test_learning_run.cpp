// Learning of a program species on the core: rating a network on a table, and a run that finds a
// small truth table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "simulation/learning_run.h"
#include "support/simulation_fixture.h"

namespace quorb {
namespace {

using test::Net;

// Bit items of a byte group: 0NAME .. 7NAME on a row.
void addGroup(Net& net, ARTEN art, const std::string& name, int16_t x, int16_t y) {
  for (int bit = 0; bit < 8; ++bit) net.items.push_back({art, std::to_string(bit) + name, static_cast<int16_t>(x + bit), y});
}

enum class FromB { NONE, EXCITING, INHIBITING };

// Inputs A and B, output Y; bit 0 of A drives bit 0 of Y through one neurode of threshold `threshold`,
// and bit 0 of B joins that neurode as told.
Net gate(uint8_t threshold, FromB b) {
  Net net;
  net.name = "GATTER";
  net.creature = false;
  addGroup(net, ARTEN::BYT, "A", 0, 0);
  addGroup(net, ARTEN::BYT, "B", 0, 2);
  addGroup(net, ARTEN::BYTAUS, "Y", 20, 1);
  net.neurodes = {{threshold, 10, 1}};
  net.arrows = {{0, 0, 10, 1}, {10, 1, 20, 1}};
  if (b != FromB::NONE) net.arrows.push_back({0, 2, 10, 1, b == FromB::EXCITING});
  return net;
}

// Y bit 0 = A bit 0 AND B bit 0, only that bit counting.
LearningTable andTable() {
  LearningTable t;
  t.species = "GATTER";
  t.inputs = {{"A", false, 255, {0, 1, 0, 1}}, {"B", false, 255, {0, 0, 1, 1}}};
  t.outputs = {{"Y", false, 0x01, {0, 0, 0, 1}}};
  return t;
}

class LearningRunTest : public test::SimulationFixture {};

TEST_F(LearningRunTest, RatesTheRightBitsOfEveryRow) {
  EXPECT_EQ(sim::evaluateProgram(*species(gate(2, FromB::EXCITING)), andTable(), 4), 4u);   // AND
  EXPECT_EQ(sim::evaluateProgram(*species(gate(1, FromB::EXCITING)), andTable(), 4), 2u);   // OR
  EXPECT_EQ(sim::evaluateProgram(*species(gate(1, FromB::NONE)), andTable(), 4), 3u);  // A
  EXPECT_EQ(sim::evaluateProgram(*species(gate(1, FromB::INHIBITING)), andTable(), 4), 2u);  // A AND NOT B
  EXPECT_EQ(sim::evaluateProgram(*species(gate(2, FromB::EXCITING)), andTable(), 1), 3u);   // the neurode too late
  LearningTable all = andTable();
  all.outputs[0].mask = 255;
  EXPECT_EQ(sim::evaluateProgram(*species(gate(2, FromB::EXCITING)), all, 4), 32u);
}

// An answer that only passes by is no answer: the output bit must hold from ABGLEICH to 2 × ABGLEICH.
TEST_F(LearningRunTest, OnlyOutputsThatHoldFromAbgleichToTwiceAbgleichAreRight) {
  const auto yIs = [](std::vector<uint8_t> y) {
    LearningTable t = andTable();
    t.outputs[0].values = std::move(y);
    return t;
  };
  Net blinker = gate(0, FromB::NONE);  // fires unless it fired the tick before: on at ticks 1, 3, 5 ...
  blinker.arrows = {{10, 1, 10, 1, false}, {10, 1, 20, 1}};
  Net alwaysOn = gate(0, FromB::NONE);
  Net late = gate(1, FromB::NONE);  // A through three neurodes: on from tick 4
  late.neurodes = {{1, 10, 1}, {1, 12, 1}, {1, 14, 1}};
  late.arrows = {{0, 0, 10, 1}, {10, 1, 12, 1}, {12, 1, 14, 1}, {14, 1, 20, 1}};
  struct Case {
    const char* what;
    Net net;
    std::vector<uint8_t> y;
    uint8_t abgleich;
    uint32_t right;
  } cases[] = {
      {"blinking, never right off", blinker, {0, 0, 0, 0}, 4, 0},
      {"blinking, never right on", blinker, {1, 1, 1, 1}, 4, 0},
      {"always on", alwaysOn, {1, 1, 1, 1}, 4, 4},
      {"always on, off nowhere", alwaysOn, {0, 0, 0, 0}, 4, 0},
      {"late but steady", late, {0, 1, 0, 1}, 4, 4},
      {"too late for ABGLEICH 2", late, {0, 1, 0, 1}, 2, 2},
      {"ABGLEICH 0 watches ticks 1 and 2, not the start", late, {0, 0, 0, 0}, 0, 4},
      {"ABGLEICH 0: on from tick 1", alwaysOn, {1, 1, 1, 1}, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sim::evaluateProgram(*species(c.net), yIs(c.y), c.abgleich), c.right);
  }
}

// The tick from which bit 0 of Y shows what the inputs make of it, whatever the wires held before.
TEST_F(LearningRunTest, AnOutputSettlesOneTickAfterTheLastNeurodeOnItsLongestPath) {
  Net direct = gate(1, FromB::NONE);
  direct.neurodes = {};
  direct.arrows = {{0, 0, 20, 1}};
  Net chain = gate(1, FromB::NONE);  // A through three neurodes, B into the last of them
  chain.neurodes = {{1, 10, 1}, {1, 12, 1}, {2, 14, 1}};
  chain.arrows = {{0, 0, 10, 1}, {10, 1, 12, 1}, {12, 1, 14, 1}, {0, 2, 14, 1}, {14, 1, 20, 1}};
  Net source = gate(0, FromB::NONE);  // a neurode without inputs: on from tick 1
  source.arrows = {{10, 1, 20, 1}};
  Net loop = gate(0, FromB::NONE);
  loop.arrows = {{10, 1, 10, 1, false}, {10, 1, 20, 1}};
  Net farLoop = gate(1, FromB::NONE);  // a loop that leads nowhere still blinks
  farLoop.neurodes.push_back({0, 30, 5});
  farLoop.arrows.push_back({30, 5, 30, 5, false});
  Net silent = gate(1, FromB::NONE);
  silent.arrows = {{0, 0, 10, 1}};
  const auto bit0OfY = [](const IOTEXT& item) { return item.NAME.str().starts_with("0Y"); };
  const auto none = [](const IOTEXT&) { return false; };
  const struct {
    const char* what;
    Net net;
    std::function<bool(const IOTEXT&)> counted;
    uint32_t tick;
  } cases[] = {
      {"an arrow from the sensor", direct, bit0OfY, 1},
      {"through one neurode", gate(2, FromB::EXCITING), bit0OfY, 2},
      {"the longest of two paths", chain, bit0OfY, 4},
      {"a neurode without inputs", source, bit0OfY, 1},
      {"a loop on the way", loop, bit0OfY, sim::NEVER_SETTLED},
      {"a loop elsewhere", farLoop, bit0OfY, sim::NEVER_SETTLED},
      {"no arrow into the output", silent, bit0OfY, 1},
      {"the output does not count", chain, none, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const STAMMZ s = species(c.net);
    EXPECT_EQ(sim::settlingTick(*world->networks().networkOf(s), c.counted), c.tick);
  }
}

// From A AND NOT B, AND needs a threshold raised and an arrow turned exciting.
TEST_F(LearningRunTest, FindsAndWithinItsPassesAndKeepsIt) {
  state->MUTATIONVAR.ABGLEICH = 4;
  state->MUTATIONVAR.ENDEZAHL = 20;
  state->MUTATIONVAR.MAXDURCHLAUF = 20;
  for (const bool replace : {true, false}) {
    world->seed(3);
    state->LERNART = replace;
    state->VERAND = false;
    STAMMZ s = species(gate(1, FromB::INHIBITING));
    sim::LearningRun run(*world, s, andTable());
    ASSERT_EQ(run.problem(), "");
    EXPECT_EQ(run.accuracy(), 2u);
    EXPECT_EQ(run.goal(), 4u);
    uint32_t last = run.accuracy();
    while (!run.finished()) {
      run.pass();
      EXPECT_GE(run.accuracy(), last);
      last = run.accuracy();
      EXPECT_EQ(state->DURCHLAUF, run.passes());
      EXPECT_EQ(state->GENAU, run.accuracy());
    }
    ASSERT_TRUE(run.allRight());
    EXPECT_LE(run.passes(), 200);
    const STAMMZ kept = run.keep();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(sim::evaluateProgram(*kept, andTable(), 4), 4u);
    if (replace) {
      EXPECT_EQ(kept, s);  // the edited species, now unsaved
      EXPECT_TRUE(state->VERAND);
      EXPECT_EQ(sim::evaluateProgram(*s, andTable(), 4), 4u);
    } else {
      EXPECT_NE(kept, s);
      EXPECT_EQ(kept->NAME.str(), "EVQRB1");
      EXPECT_EQ(kept->VORFAHREN[1].str(), "GATTER");
      EXPECT_FALSE(state->VERAND);
      EXPECT_EQ(sim::evaluateProgram(*s, andTable(), 4), 2u);
      EXPECT_TRUE(world->networks().fileOf(kept).has_value());
    }
    state->MAXEVQRB = 1;
  }
}

TEST_F(LearningRunTest, ATableThatDoesNotFitIsRefused) {
  STAMMZ s = species(gate(1, FromB::NONE));
  LearningTable wrong = andTable();
  wrong.inputs[1].name = "C";
  sim::LearningRun run(*world, s, wrong);
  EXPECT_NE(run.problem().find("C"), std::string::npos) << run.problem();
  EXPECT_TRUE(run.finished());
  EXPECT_EQ(run.keep(), nullptr);
  Net creature = gate(1, FromB::NONE);
  creature.creature = true;
  creature.name = "TIER";
  sim::LearningRun notAProgram(*world, species(creature), andTable());
  EXPECT_NE(notAProgram.problem(), "");
}

TEST_F(LearningRunTest, ANetworkWithANeurodeOfTooManyInputsIsRefused) {
  Net crowded = gate(1, FromB::NONE);
  for (int16_t i = 0; i < 256; ++i) crowded.arrows.push_back({static_cast<int16_t>(100 + i), 5, 10, 1, false});
  host.key(27);  // the translation's error box
  sim::LearningRun run(*world, species(crowded), andTable());
  EXPECT_EQ(run.problem(), "Neurode auf 10,1: 256 hemmende Eing\x84nge (h\x94" "chstens 255)");
  EXPECT_TRUE(run.finished());
  EXPECT_EQ(run.keep(), nullptr);
}

// Two learning runs side by side, each in a world on a program state of its own with its own
// settings: each climbs as it does alone (the first alone while its state was the running
// program's), reports its passes and accuracy to its own state, and keeping its result marks only
// its own edited creature unsaved.
TEST_F(LearningRunTest, TwoRunsOnStatesOfTheirOwnLearnSideBySide) {
  struct Settings {
    uint8_t abgleich, endezahl, maxdurchlauf;
    uint64_t seed;
  };
  const Settings settings[] = {{4, 20, 20, 3}, {3, 5, 2, 11}};
  std::vector<sim::Simulation*> worlds = {world.get()};
  std::vector<STAMMZ> gates;
  const auto setUp = [&](QUORBBIB& q, const Settings& s) {
    q.MUTATIONVAR.ABGLEICH = s.abgleich;
    q.MUTATIONVAR.ENDEZAHL = s.endezahl;
    q.MUTATIONVAR.MAXDURCHLAUF = s.maxdurchlauf;
    q.LERNART = true;
    gates.push_back(test::buildSpecies(gate(1, FromB::INHIBITING)));
  };
  // The passes and accuracy after each pass, as the run and as its state has them.
  const auto pass = [&](std::size_t w, sim::LearningRun& run, std::vector<std::string>& trace) {
    run.pass();
    const QUORBBIB& q = worlds[w]->state();
    trace.push_back(std::to_string(run.passes()) + " " + std::to_string(run.accuracy()) + " " + std::to_string(q.DURCHLAUF) + " " +
                    std::to_string(q.GENAU));
  };
  std::vector<std::string> alone[2], together[2];
  const auto runAlone = [&](std::size_t w) {
    worlds[w]->seed(settings[w].seed);
    sim::LearningRun run(*worlds[w], gates[w], andTable());
    ASSERT_EQ(run.problem(), "");
    while (!run.finished()) pass(w, run, alone[w]);
  };
  setUp(*state, settings[0]);
  runAlone(0);
  QUORBBIB other;  // from here on the running program's state
  setMutationStartValues(other.MUTATIONVAR);
  setUp(other, settings[1]);
  sim::Simulation second({other, machine->files, editedCreatureOf(other)});
  worlds.push_back(&second);
  runAlone(1);
  std::vector<std::unique_ptr<sim::LearningRun>> runs;
  for (std::size_t w = 0; w < 2; ++w) {
    worlds[w]->seed(settings[w].seed);
    runs.push_back(std::make_unique<sim::LearningRun>(*worlds[w], gates[w], andTable()));
  }
  while (!runs[0]->finished() || !runs[1]->finished())
    for (std::size_t w = 0; w < 2; ++w)
      if (!runs[w]->finished()) pass(w, *runs[w], together[w]);
  EXPECT_NE(alone[0], alone[1]);
  EXPECT_EQ(together[0], alone[0]);
  EXPECT_EQ(together[1], alone[1]);
  state->VERAND = other.VERAND = false;
  EXPECT_EQ(runs[0]->keep(), gates[0]);
  EXPECT_TRUE(state->VERAND);
  EXPECT_FALSE(other.VERAND);
  EXPECT_EQ(runs[1]->keep(), gates[1]);
  EXPECT_TRUE(other.VERAND);
  EXPECT_EQ(sim::evaluateProgram(*gates[0], andTable(), 4), runs[0]->accuracy());
}

}  // namespace
}  // namespace quorb
