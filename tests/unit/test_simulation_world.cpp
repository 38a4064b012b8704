// Light, fields, motion, edges, energy and death in the world, and the classic vehicles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "model/text.h"
#include "simulation/geometry.h"
#include "simulation/lamp_index.h"
#include "support/simulation_fixture.h"

namespace quorb {
namespace {

using test::Net;

// ---- Fields and light, as rules ----

struct FieldCase {
  int start, end, degrees;
  bool holds;
};

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, HoldTheArcDrawnCounterClockwise) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(sim::fieldHolds(c.start, c.end, c.degrees), c.holds);
  const double radians = c.degrees * std::numbers::pi / 180;
  EXPECT_EQ(sim::FieldTest(c.start, c.end).holds(std::cos(radians), std::sin(radians)), c.holds);
}

INSTANTIATE_TEST_SUITE_P(Arcs, Fields,
                         ::testing::Values(FieldCase{350, 10, 0, true}, FieldCase{350, 10, 355, true},
                                           FieldCase{350, 10, 10, true}, FieldCase{350, 10, 11, false},
                                           FieldCase{350, 10, 349, false}, FieldCase{10, 350, 0, false},
                                           FieldCase{10, 350, 180, true}, FieldCase{0, 359, 359, true},
                                           FieldCase{90, 90, 90, true}, FieldCase{90, 90, 91, false},
                                           FieldCase{0, 180, 180, true}, FieldCase{0, 180, 181, false},
                                           FieldCase{0, 90, 270, false}));

TEST(Directions, AreRoundedToWholeDegrees) {
  const auto at = [](double degrees) {
    const double r = degrees * std::numbers::pi / 180;
    return sim::directionOf(std::cos(r), std::sin(r));
  };
  EXPECT_EQ(at(0.4), 0);
  EXPECT_EQ(at(0.6), 1);
  EXPECT_EQ(at(-0.4), 0);
  EXPECT_EQ(at(-0.6), 359);
  EXPECT_EQ(at(179.7), 180);
  EXPECT_EQ(at(270), 270);
}

// The vector test without angles agrees with rounding the angle, for every field width.
TEST(Directions, TheFieldTestAgreesWithTheRoundedAngle) {
  for (int start = 0; start < 360; start += 37) {
    for (int width = 0; width < 360; width += 11) {
      const sim::FieldTest test(start, start + width);
      for (int x = -9; x <= 9; ++x)
        for (int y = -9; y <= 9; ++y)
          if (x != 0 || y != 0) {
            ASSERT_EQ(test.holds(x, y), sim::fieldHolds(start, start + width, sim::directionOf(x, y)))
                << start << "+" << width << " at " << x << "," << y;
          }
    }
  }
}

TEST(Light, FallsWithDistanceAndEndsAtItsRange) {
  EXPECT_EQ(sim::lightAt(0), 1.0);
  EXPECT_EQ(sim::lightAt(50), 1.0);
  EXPECT_EQ(sim::lightAt(100), 0.5);
  EXPECT_EQ(sim::lightAt(1000), 0.05);
  EXPECT_EQ(sim::lightAt(1000.5), 0.0);
}

// The index of lit lamps hands on every lamp within reach of a point, each once, in a grid of a few
// cells a lamp however far apart the lamps stand.
TEST(LampIndex, FindsEveryLampWithinReach) {
  const struct {
    int lamps;
    double from, to;  // of both coordinates
  } cases[] = {{1, 0, 0}, {40, 0, 3000}, {500, 0, 30000}, {300, -32768, 32767}, {50, -1e9, 1e9}};
  std::mt19937 random(3);
  sim::LampIndex index;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lamps << " lamps in " << c.from << ".." << c.to);
    std::uniform_real_distribution<double> at(c.from, c.to);
    std::vector<std::pair<double, double>> lamps;
    index.clear();
    for (int l = 0; l < c.lamps; ++l) {
      lamps.emplace_back(at(random), at(random));
      index.add(static_cast<uint32_t>(l), lamps.back().first, lamps.back().second);
    }
    index.build();
    EXPECT_LE(index.cells(), 4u * lamps.size() + 16);
    int within = 0;
    for (int q = 0; q < 400; ++q) {
      // Points beside the lamps, at most the reach away, and anywhere.
      const auto& near = lamps[static_cast<std::size_t>(q) % lamps.size()];
      const double angle = q * 0.7, distance = q % 3 == 0 ? sim::RANGE : (q % 7) * 150.0;
      const double x = q % 5 == 4 ? at(random) : near.first + distance * std::cos(angle);
      const double y = q % 5 == 4 ? at(random) : near.second + distance * std::sin(angle);
      std::vector<int> seen(lamps.size(), 0);
      index.near(x, y, sim::RANGE + 1, [&](uint32_t from, uint32_t to) {
        for (uint32_t p = from; p < to; ++p) ++seen[index.order()[p]];
      });
      for (std::size_t l = 0; l < lamps.size(); ++l) {
        const double dx = lamps[l].first - x, dy = lamps[l].second - y;
        EXPECT_LE(seen[l], 1);
        if (dx * dx + dy * dy > sim::RANGE * sim::RANGE) continue;
        ++within;
        EXPECT_EQ(seen[l], 1) << "lamp " << l << " at " << dx << ", " << dy;
      }
    }
    EXPECT_GE(within, 200);
  }
}

// ---- Light in the world ----

// A creature whose diode, when it fires, lights its own lamp.
Net eyeAndLamp(int16_t from, int16_t to, const std::string& name = "AUGE") {
  Net net;
  net.name = name;
  net.items = {{ARTEN::DIODE, "AUGE", 0, 0, from, to}, {ARTEN::LICH, "LAMPE", 2, 0, 0, 359}};
  net.arrows = {{0, 0, 2, 0}};
  return net;
}

class LightTest : public test::SimulationFixture {
 protected:
  // The ticks at which the lamp actor went on, over `ticks` ticks.
  std::vector<std::string> pulses(int ticks) {
    run(ticks);
    std::vector<std::string> on;
    for (const std::string& e : actorLog)
      if (e.ends_with(" LAMPE 1")) on.push_back(e.substr(0, e.find(' ')));
    return on;
  }
};

TEST_F(LightTest, ADiodeCountsTheLightItSeesAndPulses) {
  world->placeLamp(1100, 500);
  POSITZ r = place(species(eyeAndLamp(350, 10)), 1000, 500);
  EXPECT_EQ(pulses(6), (std::vector<std::string>{"2", "4", "6"}));
  EXPECT_EQ(r->PULSZAHLER->ZAHLER, 0.0);
}

TEST_F(LightTest, TheCounterNeverExceedsTwo) {
  for (int i = 0; i < 3; ++i) world->placeLamp(1000, 500);
  POSITZ r = place(species(eyeAndLamp(0, 359)), 1000, 500);
  EXPECT_EQ(pulses(3), (std::vector<std::string>{"1"}));  // on from the first tick, and it stays on
  EXPECT_EQ(r->PULSZAHLER->ZAHLER, 1.0);
}

struct SeenCase {
  const char* name;
  int16_t lampX, lampY, lampStart, lampEnd;
  int16_t eyeFrom, eyeTo, heading;
  bool seen;
};

void PrintTo(const SeenCase& c, std::ostream* os) { *os << c.name; }

class Seeing : public LightTest, public ::testing::WithParamInterface<SeenCase> {};

TEST_P(Seeing, NeedsTheLampInTheFieldOfViewAndTheCreatureInTheFieldOfLight) {
  const SeenCase& c = GetParam();
  world->placeLamp(c.lampX, c.lampY, c.lampStart, c.lampEnd);
  place(species(eyeAndLamp(c.eyeFrom, c.eyeTo)), 1000, 500, c.heading);
  EXPECT_EQ(!pulses(40).empty(), c.seen);
}

// The creature stands at (1000, 500); y grows downwards, so a lamp above it is at 90 degrees.
INSTANTIATE_TEST_SUITE_P(
    Lamps, Seeing,
    ::testing::Values(SeenCase{"AheadInView", 1100, 500, 0, 359, 350, 10, 0, true},
                      SeenCase{"BehindOutOfView", 900, 500, 0, 359, 350, 10, 0, false},
                      SeenCase{"AboveIsLeftOfAnEastHeading", 1000, 400, 0, 359, 80, 100, 0, true},
                      SeenCase{"TheViewTurnsWithTheHeading", 1000, 400, 0, 359, 350, 10, 90, true},
                      SeenCase{"ElevenDegreesIsOut", 1100, 480, 0, 359, 350, 10, 0, false},
                      SeenCase{"ArcAcrossZeroHoldsTen", 1100, 483, 0, 359, 350, 10, 0, true},
                      SeenCase{"ArcAcrossZeroHoldsMinusTen", 1100, 517, 0, 359, 350, 10, 0, true},
                      SeenCase{"LampFieldFacingAway", 1100, 500, 350, 10, 170, 190, 180, false},
                      SeenCase{"LampFieldFacingIt", 900, 500, 350, 10, 170, 190, 0, true},
                      SeenCase{"TenPointFourDegreesRoundsIn", 1900, 335, 0, 359, 350, 10, 0, true},
                      SeenCase{"TenPointSixDegreesRoundsOut", 1900, 332, 0, 359, 350, 10, 0, false},
                      SeenCase{"BeyondTheRange", 2001, 500, 0, 359, 350, 10, 0, false},
                      SeenCase{"WithinTheRange", 2000, 500, 0, 359, 350, 10, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LightTest, ACreatureDoesNotSeeItsOwnLamp) {
  // A creature whose lamp is always on (a neurode of threshold 0) and an eye that sees all around.
  Net net = eyeAndLamp(0, 359, "LEUCHTE");
  net.items.push_back({ARTEN::LICH, "EIGENES", 3, 3, 0, 359});
  net.neurodes = {{0, 3, 2}};
  net.arrows.push_back({3, 2, 3, 3});
  STAMMZ s = species(net);
  place(s, 1000, 500);
  EXPECT_TRUE(pulses(20).empty());
  // A second creature of the same kind beside it sees the first one's lamp, and the first sees it.
  place(s, 1000, 600);
  EXPECT_FALSE(pulses(20).empty());
}

// ---- Motion and edges ----

// Motors driven on every tick by neurodes of threshold 0.
Net wheels(bool left, bool right) {
  Net net;
  net.name = "RAD";
  if (left) {
    net.items.push_back({ARTEN::MOTOR, "LINKS", 2, 0});
    net.neurodes.push_back({0, 0, 0});
    net.arrows.push_back({0, 0, 2, 0});
  }
  if (right) {
    net.items.push_back({ARTEN::MOTOR, "RECHTS", 2, 2});
    net.neurodes.push_back({0, 0, 2});
    net.arrows.push_back({0, 2, 2, 2});
  }
  return net;
}

struct MotionCase {
  const char* name;
  bool left, right;
  int16_t x, y, heading;
  int ticks;
  int16_t X, Y, WINKEL;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

class Motion : public test::SimulationFixture, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(Motion, TurnsThenMovesAndStopsAtTheEdge) {
  const MotionCase& c = GetParam();
  POSITZ r = place(species(wheels(c.left, c.right)), c.x, c.y, c.heading);
  run(c.ticks);
  EXPECT_EQ(r->X, c.X);
  EXPECT_EQ(r->Y, c.Y);
  EXPECT_EQ(r->WINKEL, c.WINKEL);
}

INSTANTIATE_TEST_SUITE_P(
    Wheels, Motion,
    ::testing::Values(MotionCase{"BothWheelsGoStraight", true, true, 700, 500, 0, 10, 740, 500, 0},
                      MotionCase{"BothWheelsUpwards", true, true, 700, 500, 90, 5, 700, 480, 90},
                      MotionCase{"LeftWheelTurnsClockwise", true, false, 700, 500, 0, 1, 702, 500, 350},
                      MotionCase{"RightWheelTurnsCounterClockwise", false, true, 700, 500, 0, 9, 710, 488, 90},
                      MotionCase{"OneWheelComesRoundInThirtySixTicks", false, true, 700, 500, 0, 36, 700, 500, 0},
                      MotionCase{"NoWheelStandsStill", false, false, 700, 500, 45, 10, 700, 500, 45},
                      MotionCase{"StopsAtTheRightEdge", true, true, 1995, 500, 0, 5, 2000, 500, 0},
                      MotionCase{"StopsAtTheTopAndSlidesNot", true, true, 700, 3, 90, 5, 700, 0, 90},
                      MotionCase{"SlidesAlongTheBottomEdge", true, true, 700, 999, 315, 10, 728, 1000, 315}),
    [](const auto& info) { return std::string(info.param.name); });

class MotionTest : public test::SimulationFixture {};

TEST_F(MotionTest, PositionsAreKeptInFloatingPointAndWrittenRounded) {
  POSITZ r = place(species(wheels(true, true)), 700, 500, 10);
  run(1);
  EXPECT_EQ(r->X, 704);  // 700 + 4 cos 10
  EXPECT_EQ(r->Y, 499);  // 500 - 4 sin 10 = 499.31
  EXPECT_EQ(r->ALTX, 700);
  EXPECT_EQ(r->ALTY, 500);
  run(1);
  EXPECT_EQ(r->Y, 499);  // 498.61: the fractions add up
  run(1);
  EXPECT_EQ(r->Y, 498);
}

// ---- Energy and death ----

class EnergyTest : public test::SimulationFixture {};

TEST_F(EnergyTest, LightGivesEnergyAndWheelsAndTimeTakeIt) {
  state->MUTATIONVAR.ENERGIEVERLOREN = 3;
  world->placeLamp(1100, 500, 170, 190);  // shines towards the creatures, to its left
  POSITZ lit = place(species(wheels(false, false)), 1000, 500, 0, 1000);
  POSITZ moving = place(species(wheels(true, true)), 500, 100, 0, 1000);
  run(1);
  EXPECT_EQ(lit->ENERGIE, 1000 + 50 - 3);
  EXPECT_EQ(moving->ENERGIE, 1000 - 3 - 2);
}

// Light is energy that lamps hand out: a lamp offers 100 x I(d) to each creature its field holds and
// hands out no more than its power, scaling every offer alike when they add up to more.
TEST_F(EnergyTest, AFixedLampHandsOutNoMoreThanItsPower) {
  const struct {
    int32_t power;
    int creatures;     // on the lamp's point: each is offered 100
    int32_t gained;    // by each
  } cases[] = {{1000, 1, 100}, {1000, 10, 100}, {1000, 20, 50}, {300, 4, 75}, {300, 1, 100}, {0, 3, 0}, {50, 3, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.power << " shared by " << c.creatures);
    world->clear();
    state->MUTATIONVAR.ENERGIEVERLOREN = 0;
    world->placeLamp(1000, 500, 0, 359, c.power);
    const STAMMZ s = species(wheels(false, false));
    std::vector<POSITZ> placed;
    for (int i = 0; i < c.creatures; ++i) placed.push_back(place(s, 1000, 500, 0, 1000));
    run(1);
    for (POSITZ p : placed) EXPECT_EQ(p->ENERGIE, 1000 + c.gained);
  }
}

TEST_F(EnergyTest, CarriedLampsArePaidForByTheirCarriers) {
  // Two creatures whose lamps are always on, 10 units apart, with no fixed lamp: the light one gets
  // is the energy the other loses, so the two together lose their upkeep and gain nothing.
  state->MUTATIONVAR.ENERGIEVERLOREN = 1;
  Net net = wheels(false, false);
  net.name = "TRAEGER";
  net.items.push_back({ARTEN::LICH, "LAMPE", 3, 3, 0, 359});
  net.neurodes = {{0, 3, 2}};
  net.arrows = {{3, 2, 3, 3}};
  const STAMMZ s = species(net);
  POSITZ a = place(s, 1000, 500, 0, 1000);
  POSITZ b = place(s, 1010, 500, 0, 1000);
  run(1);  // the lamps go on in the first tick and shine from the second
  EXPECT_EQ(a->ENERGIE + b->ENERGIE, 2000 - 2);
  run(100);
  EXPECT_EQ(a->ENERGIE, b->ENERGIE);
  EXPECT_EQ(a->ENERGIE + b->ENERGIE, 2000 - 2 * 101);
  // A carrier hands out no more than the energy it had as the tick began (far from the others).
  POSITZ poor = place(s, 10, 10, 0, 3);
  POSITZ rich = place(s, 10, 20, 0, 1000);
  run(2);
  EXPECT_EQ(poor->ENERGIE, 3 - 2 + 100 - 2);  // got 100 from the rich one, handed out the 2 it had
  EXPECT_EQ(rich->ENERGIE, 1000 - 2 + 2 - 100);
}

// A carrier whose lamps are always on, the lamps on the cells round its neurode.
Net carrierOf(int lamps) {
  Net net;
  net.name = "LAMPEN" + std::to_string(lamps);
  net.neurodes = {{0, 3, 2}};
  const int16_t cells[][2] = {{3, 3}, {4, 2}, {2, 2}};
  for (int l = 0; l < lamps; ++l) {
    net.items.push_back({ARTEN::LICH, "LAMPE" + std::to_string(l + 1), cells[l][0], cells[l][1], 0, 359});
    net.arrows.push_back({3, 2, cells[l][0], cells[l][1]});
  }
  return net;
}

// All the lamps of one carrier together hand out no more than the energy it had as the tick began:
// beside a creature without lamps, each lamp offers it 100.
TEST_F(EnergyTest, ACarrierWithSeveralLampsHandsOutNoMoreThanItHas) {
  const struct {
    int lamps;
    int32_t energy;  // the carrier's as the tick begins
    int32_t gained;  // by the creature beside it
  } cases[] = {{1, 1000, 100}, {2, 1000, 200}, {3, 1000, 300}, {1, 30, 30}, {2, 30, 30}, {3, 30, 30},
               {2, 150, 150}, {3, 299, 299}, {3, 301, 300}, {2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lamps << " lamps, " << c.energy << " energy");
    world->clear();
    state->MUTATIONVAR.ENERGIEVERLOREN = 0;
    POSITZ carrier = place(species(carrierOf(c.lamps)), 1000, 500, 0, 1000);
    POSITZ beside = place(species(wheels(false, false)), 1000, 505, 0, 1000);
    run(1);  // the lamps go on
    ASSERT_EQ(beside->ENERGIE, 1000);
    carrier->ENERGIE = c.energy;
    run(1);
    EXPECT_EQ(beside->ENERGIE, 1000 + c.gained);
    // It pays what it handed out, and dies when that was all it had.
    const bool lives = c.energy > c.gained;
    ASSERT_EQ(world->creatureCount(), lives ? 2u : 1u);
    if (lives) {
      EXPECT_EQ(carrier->ENERGIE, c.energy - c.gained);
    }
  }
}

TEST_F(EnergyTest, InAnEvolvingWorldUpkeepGrowsWithAge) {
  state->MUTATIONVAR.ENERGIEVERLOREN = 1;
  state->MUTATIONVAR.ABWANNTEILEN = 30000;
  for (const int evolving : {0, 1}) {
    SCOPED_TRACE(evolving);
    world->clear();
    state->MUTATIONVAR.EVOLUTIONSART = evolving;
    POSITZ p = place(species(wheels(false, false)), 10, 10, 0, 20000);
    run(2500);
    // 2,500 ticks of 1; in an evolving world 1 more a tick from tick 1,000 and 2 from tick 2,000.
    EXPECT_EQ(p->ENERGIE, 20000 - 2500 - (evolving ? 1501 + 501 : 0));
  }
}

// Every creature's position, heading, light, energy, record and active wires.
std::vector<int64_t> worldState(const sim::Simulation& world) {
  std::vector<int64_t> state;
  for (std::size_t c = 0; c < world.creatureCount(); ++c) {
    const sim::Creature& k = world.creature(c);
    for (const double v : {k.x, k.y, k.light, k.handedOut}) state.push_back(std::llround(v * 1e9));
    const POSITIONSBIBLIOTHEK& r = *k.record;
    for (const int64_t v : {int64_t{k.heading}, int64_t{r.ENERGIE}, int64_t{r.X}, int64_t{r.Y}, int64_t{r.WINKEL},
                            int64_t{r.QUORBNUMMER}, int64_t{k.divisions}})
      state.push_back(v);
    for (const double v : world.counters(k)) state.push_back(std::llround(v * 1e12));
    for (const uint16_t w : world.activeWires(c)) state.push_back(w);
  }
  return state;
}

std::string described(const sim::Event& e) {
  return std::to_string(static_cast<int>(e.kind)) + ' ' + std::to_string(e.tick) + ' ' + std::to_string(e.number) + ' ' +
         e.species.str() + ' ' + e.actor.str() + ' ' + std::to_string(e.active) + ' ' + std::to_string(e.parent) + ' ' +
         e.parentSpecies.str();
}

std::vector<std::string> described(std::span<const sim::Event> events) {
  std::vector<std::string> out;
  for (const sim::Event& e : events) out.push_back(described(e));
  return out;
}

// Sensing, firing and each creature's own motion, energy and records run on the threads; events,
// outputs, divisions and mutations follow in world order.
TEST_F(EnergyTest, TheTickIsTheSameForAnyNumberOfThreads) {
  // Vehicles round lamps of small power, and lamp carriers among them: shared light, paid light; an
  // evolving world, so that creatures divide, mutate and die while the others act.
  MUTATIONSTYP& m = state->MUTATIONVAR;
  m.EVOLUTIONSART = 1;
  m.ABWANNTEILEN = 560;
  m.ENERGIEVERLOREN = 2;
  m.VERANDHAUFIG = 3;
  Net net = wheels(false, true);
  net.name = "TRAEGER";
  net.items.push_back({ARTEN::LICH, "LAMPE", 3, 3, 0, 180});
  net.neurodes.push_back({0, 3, 2});
  net.arrows.push_back({3, 2, 3, 3});
  const STAMMZ carrier = species(net);
  const STAMMZ seeker = species(test::vehicle(true, true));
  struct Run {
    std::vector<int64_t> state;
    std::vector<std::string> events;
    int births = 0, deaths = 0, mutations = 0;
    int lastDivisions = 0;  // deaths of creatures right after their last division, in world order
    int leftDead = 0;
  };
  std::vector<Run> runs;
  // Enough creatures for four threads, each with a share worth starting it for.
  const int creatures = static_cast<int>(2 * sim::Simulation::PARALLEL_FROM) + 300;
  for (const unsigned threads : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(threads);
    world->clear();
    world->seed(7);
    state->MAXEVQRB = 1;
    world->setThreads(threads);
    for (int l = 0; l < 5; ++l) world->placeLamp(static_cast<int16_t>(200 + 400 * l), 500, 0, 359, 150);
    for (int i = 0; i < creatures; ++i)
      place(i % 40 == 0 ? carrier : seeker, static_cast<int16_t>((i * 37) % 2000), static_cast<int16_t>((i * 91) % 1000),
            static_cast<int16_t>((i * 13) % 360), i % 97 == 3 ? 9000 : i % 5 == 0 ? 30 : 520 + i % 50);
    Run run;
    for (int t = 0; t < 40; ++t) {
      world->step();
      // The dead, of acting and of their last division, left the world at the end of the tick.
      for (std::size_t c = 0; c < world->creatureCount(); ++c) run.leftDead += world->creature(c).record->TOD;
      const sim::Event* before = nullptr;
      for (const sim::Event& e : world->events()) {
        run.lastDivisions += e.kind == sim::Event::Kind::DEATH && before != nullptr &&
                             before->kind == sim::Event::Kind::BIRTH && before->parent == e.number;
        before = &e;
        run.events.push_back(described(e));
        run.births += e.kind == sim::Event::Kind::BIRTH;
        run.deaths += e.kind == sim::Event::Kind::DEATH;
        run.mutations += e.kind == sim::Event::Kind::MUTATION;
      }
    }
    run.state = worldState(*world);
    runs.push_back(run);
  }
  // The run divided, mutated and died in every tick's part, so the order of those events was tested.
  EXPECT_GT(runs[0].births, 100);
  EXPECT_GT(runs[0].deaths, 100);
  EXPECT_GT(runs[0].mutations, 10);
  EXPECT_GT(runs[0].lastDivisions, 0);
  for (const Run& run : runs) EXPECT_EQ(run.leftDead, 0);
  for (std::size_t r = 1; r < runs.size(); ++r) {
    EXPECT_EQ(runs[0].events, runs[r].events) << r + 1 << " threads";
    EXPECT_EQ(runs[0].state, runs[r].state) << r + 1 << " threads";
  }
}

// With many lamps lit a creature looks only at the lamps near it, and the world goes on as when it
// looks at every lamp, to the last bit: carriers that move, turn and put their lamps on and off
// among fixed lamps of small power with fields of their own, creatures at exactly a lamp's reach,
// and in a wide world lamps and creatures at its far corners too (the index's cells grow wider).
TEST_F(EnergyTest, LampsLookedUpNearbyLightAsEveryLampDoes) {
  MUTATIONSTYP& m = state->MUTATIONVAR;
  m.GRENZELINKS = -32000;
  m.GRENZEOBEN = -30000;
  m.GRENZERECHTS = 32000;
  m.GRENZEUNTEN = 30000;
  m.ENERGIEVERLOREN = 1;
  Net net = test::vehicle(true, false);
  net.name = "TRAEGER";
  net.items.push_back({ARTEN::LICH, "LAMPE", 2, 2, 0, 180});
  net.arrows.push_back({0, 0, 2, 2});  // the left eye lights it
  const STAMMZ carrier = species(net);
  const STAMMZ seeker = species(test::vehicle(false, true));
  for (const bool corners : {false, true}) {
    SCOPED_TRACE(corners ? "with the far corners" : "near the middle");
    std::vector<std::vector<int64_t>> runs;
    int switched = 0;
    for (const std::size_t plainUpTo : {std::numeric_limits<std::size_t>::max(), std::size_t{0}}) {
      world->clear();
      actorLog.clear();
      world->setPlainLightUpTo(plainUpTo);
      std::mt19937 random(19);
      const auto at = [&](int from, int to) { return static_cast<int16_t>(from + static_cast<int>(random() % (to - from + 1))); };
      for (int l = 0; l < 60; ++l) {
        const int16_t x = at(0, 6000), y = at(0, 4000), start = at(0, 359);
        world->placeLamp(x, y, start, static_cast<int16_t>((start + at(30, 359)) % 360), at(20, 400));
      }
      for (int i = 0; i < 300; ++i) {
        const int16_t x = at(-500, 6500), y = at(-500, 4500), heading = at(0, 359);
        place(i % 3 == 0 ? seeker : carrier, x, y, heading, at(50, 3000));
      }
      for (int i = 0; i < 8; ++i) place(seeker, static_cast<int16_t>(1000 * i), 4000, 90, 1000);  // 1000 apart
      if (corners) {
        world->placeLamp(-32000, -30000);
        world->placeLamp(32000, 30000, 90, 270);
        for (const int16_t x : {-32000, -31000, 31000, 32000})
          for (const int16_t y : {-30000, -29000, 29000, 30000}) place(carrier, x, y, 0, 1000);
      }
      std::vector<int64_t> states;
      for (int t = 0; t < 8; ++t) {
        run(5);
        const std::vector<int64_t> now = worldState(*world);
        states.insert(states.end(), now.begin(), now.end());
      }
      switched = static_cast<int>(std::count_if(actorLog.begin(), actorLog.end(),
                                                [](const std::string& e) { return e.find(" LAMPE ") != std::string::npos; }));
      runs.push_back(states);
    }
    // Lamps went on and off on the way, so the index was built from changing lamps.
    EXPECT_GT(switched, 100);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_TRUE(runs[0] == runs[1]);
  }
}

// The events of a creature acting on itself are made when they are read: they name the creatures
// that acted however late they are read in the tick's time, after the dead left the world and
// others were taken out or placed, as they were read by an observer before the dead left.
TEST_F(EnergyTest, TheEventsOfATickAreTheSameWhenReadLater) {
  state->MUTATIONVAR.ENERGIEVERLOREN = 1;
  const STAMMZ seeker = species(test::vehicle(true, true));
  const STAMMZ other = species(wheels(true, false));
  enum class Then { OBSERVED, NOTHING, FIRST_REMOVED, LAST_REMOVED, PLACED };
  class Reader : public sim::TickObserver {
   public:
    void tickEnded(const sim::Simulation& w) override { seen = described(w.events()); }
    std::vector<std::string> seen;
  };
  const int creatures = static_cast<int>(2 * sim::Simulation::PARALLEL_FROM) + 100;
  for (const unsigned threads : {1u, 3u}) {
    std::vector<std::string> observed;
    for (const Then then : {Then::OBSERVED, Then::NOTHING, Then::FIRST_REMOVED, Then::LAST_REMOVED, Then::PLACED}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, case " + std::to_string(static_cast<int>(then)));
      world->clear();
      world->setThreads(threads);
      for (int l = 0; l < 3; ++l) world->placeLamp(static_cast<int16_t>(300 + 700 * l), 500);
      // Every seventh starts with little energy and dies in the first ticks; the seekers' eyes drive
      // their motors on and off.
      for (int i = 0; i < creatures; ++i)
        place(i % 11 == 0 ? other : seeker, static_cast<int16_t>((i * 37) % 2000), static_cast<int16_t>((i * 91) % 1000),
              static_cast<int16_t>((i * 13) % 360), i % 7 == 0 ? 3 : 1000);
      Reader reader;
      world->step();
      world->step();
      const std::size_t before = world->creatureCount();
      world->step(then == Then::OBSERVED ? &reader : nullptr);
      const std::size_t left = world->creatureCount();
      if (then == Then::OBSERVED) observed = reader.seen;
      if (then == Then::FIRST_REMOVED) world->removeCreature(0);
      if (then == Then::LAST_REMOVED) world->removeCreature(left - 1);
      if (then == Then::PLACED) place(seeker, 1000, 500);
      std::vector<std::string> read = described(world->events());
      if (then == Then::PLACED) {
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(world->events().back().kind, sim::Event::Kind::BIRTH);
        read.pop_back();
      }
      EXPECT_EQ(read, observed);
      const auto count = [&](sim::Event::Kind kind) {
        return std::count_if(world->events().begin(), world->events().end(), [&](const sim::Event& e) { return e.kind == kind; });
      };
      const auto deaths = static_cast<std::size_t>(count(sim::Event::Kind::DEATH));
      EXPECT_GT(deaths, 100u);
      EXPECT_EQ(left + deaths, before);
      EXPECT_GT(count(sim::Event::Kind::ACTOR), 100);
    }
  }
}

TEST_F(EnergyTest, EnergyStartsAtHalfTheDivisionLevel) {
  state->MUTATIONVAR.ABWANNTEILEN = 30001;
  EXPECT_EQ(place(species(wheels(false, false)), 10, 10)->ENERGIE, 15000);
}

TEST_F(EnergyTest, ACreatureWithoutEnergyDiesAtTheEndOfItsTick) {
  state->MUTATIONVAR.ENERGIEVERLOREN = 3;
  const uint32_t freeBefore = machine->heap.memAvail();
  Net net = wheels(false, false);
  net.items.push_back({ARTEN::LICH, "LAMPE", 5, 5});
  STAMMZ s = species(net);
  const uint32_t freeWithSpecies = machine->heap.memAvail();
  place(s, 10, 10, 0, 10);
  POSITZ survivor = place(s, 20, 10, 0, 1000);
  ASSERT_LT(freeWithSpecies, freeBefore);
  class Watch : public sim::TickObserver {
   public:
    void tickEnded(const sim::Simulation& w) override {
      if (w.creatureCount() == 2 && w.creature(0).record->TOD) diedAt = w.tick();
    }
    uint32_t diedAt = 0;
  } watch;
  for (int t = 0; t < 5; ++t) world->step(&watch);
  EXPECT_EQ(watch.diedAt, 4u);  // 10 - 4 x 3 <= 0
  ASSERT_EQ(world->creatureCount(), 1u);
  EXPECT_EQ(state->POSITION, survivor);
  EXPECT_EQ(countList(state->LICHT.BEWEGT), 1);
  world->removeCreature(0);
  EXPECT_EQ(state->POSITION, nullptr);
  EXPECT_EQ(state->LICHT.BEWEGT, nullptr);
  // Only the shared wire blocks stay; they are only ever added to.
  EXPECT_EQ(machine->heap.memAvail(), freeWithSpecies - state->LANGVAR * DRAHT::GROESSE);
}

// Creatures that die at the head, in the middle (side by side) and at the end of the world leave
// POSITION in the world's order, each survivor found at its place. The dead leave from the last:
// the world's last creature takes each one's place, and no other creature moves.
TEST_F(EnergyTest, DeathsAnywhereInTheWorldLeaveTheListInOrder) {
  state->MUTATIONVAR.ENERGIEVERLOREN = 5;
  const STAMMZ s = species(wheels(false, false));
  constexpr bool DIES[] = {true, false, true, true, false, true};
  std::vector<POSITZ> placed;
  for (int i = 0; i < 6; ++i) placed.push_back(place(s, static_cast<int16_t>(10 + 10 * i), 10, 0, DIES[i] ? 5 : 1000));
  world->step();
  // 5 leaves from the end; 4 takes the place of 3, then of 2, then of 0.
  const std::vector<POSITZ> survivors = {placed[4], placed[1]};
  ASSERT_EQ(world->creatureCount(), survivors.size());
  std::vector<POSITZ> listed;
  for (POSITZ p = state->POSITION; p != nullptr; p = p->WEITER) listed.push_back(p);
  EXPECT_EQ(listed, survivors);
  for (std::size_t i = 0; i < survivors.size(); ++i) {
    EXPECT_EQ(world->creature(i).record, survivors[i]);
    EXPECT_EQ(world->indexOf(survivors[i]), std::optional<std::size_t>(i));
  }
}

// Deaths in a tick, creatures removed by hand and a species forgotten, anywhere in a world of
// carriers and vehicles: after each, POSITION runs in the world's order, every creature is found
// at its place and by its number, each species counts its own creatures, the carried lamps are
// those of the living, and the events name the creatures that died.
TEST_F(EnergyTest, TakingCreaturesOutKeepsTheWorldsListsInStep) {
  state->MUTATIONVAR.ENERGIEVERLOREN = 1;
  Net carrier = wheels(true, false);
  carrier.name = "LEUCHTER";
  carrier.items.push_back({ARTEN::LICH, "LAMPE", 5, 5});
  const STAMMZ kinds[] = {species(wheels(true, true)), species(carrier), species(test::vehicle(true, true))};
  world->placeLamp(1000, 500);
  for (int i = 0; i < 300; ++i)
    place(kinds[i % 3], static_cast<int16_t>((i * 37) % 2000), static_cast<int16_t>((i * 91) % 1000),
          static_cast<int16_t>((i * 13) % 360), i % 5 == 0 ? 2 + i % 4 : 100000);
  const auto check = [&](const std::string& after) {
    SCOPED_TRACE(after);
    std::vector<POSITZ> listed;
    for (POSITZ p = state->POSITION; p != nullptr; p = p->WEITER) listed.push_back(p);
    ASSERT_EQ(listed.size(), world->creatureCount());
    std::size_t carriers = 0, alive = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(world->creature(i).record, listed[i]);
      EXPECT_EQ(world->indexOf(listed[i]), std::optional<std::size_t>(i));
      carriers += world->creature(i).species->species == kinds[1];
    }
    for (const STAMMZ k : kinds) {
      const sim::SpeciesProgram* run = world->programOf(k);
      const auto counted = static_cast<std::size_t>(std::count_if(listed.begin(), listed.end(), [&](POSITZ p) { return GLEICH(p->NAME, k->NAME); }));
      EXPECT_EQ(run == nullptr ? 0 : run->living(), counted) << k->NAME.str();
      alive += counted > 0;
    }
    EXPECT_EQ(world->livingSpecies(), alive);
    EXPECT_EQ(static_cast<std::size_t>(countList(state->LICHT.BEWEGT)), carriers);
  };
  for (int t = 0; t < 6; ++t) {
    const std::size_t before = world->creatureCount();
    world->step();
    std::vector<uint16_t> died;
    for (const sim::Event& e : world->events())
      if (e.kind == sim::Event::Kind::DEATH) died.push_back(e.number);
    EXPECT_EQ(before - died.size(), world->creatureCount());
    for (const uint16_t number : died)
      for (std::size_t i = 0; i < world->creatureCount(); ++i) EXPECT_NE(world->creature(i).number, number);
    check("tick " + std::to_string(t + 1));
  }
  for (const std::size_t at : {std::size_t{0}, world->creatureCount() / 2, world->creatureCount() - 1}) {
    world->removeCreature(at);
    check("removed at " + std::to_string(at));
  }
  world->forgetSpecies(kinds[0]);
  check("a species forgotten");
  EXPECT_EQ(world->programOf(kinds[0]), nullptr);
  world->step();
  check("the tick after");
}

TEST_F(EnergyTest, ProgramsNeitherGainNorLoseEnergy) {
  state->MUTATIONVAR.ENERGIEVERLOREN = 100;
  Net net = wheels(true, true);
  net.creature = false;
  POSITZ r = place(species(net), 1000, 500, 0, 50);
  world->placeLamp(1000, 500);
  run(3);
  EXPECT_EQ(r->ENERGIE, 50);
  EXPECT_EQ(r->X, 1000);
  EXPECT_FALSE(r->TOD);
}

TEST_F(EnergyTest, PlacingNumbersTheCreaturesAndCountsBirths) {
  STAMMZ s = species(wheels(false, false));
  POSITZ a = place(s, 10, 10);
  POSITZ b = place(s, 10, 10);
  EXPECT_EQ(a->QUORBNUMMER, 1);
  EXPECT_EQ(b->QUORBNUMMER, 2);
  EXPECT_EQ(state->MAXNUMMER, 2);
  EXPECT_EQ(s->BEWERTUNG, 2);
  EXPECT_EQ(a->WEITER, b);
  world->removeCreature(1);  // the second of two creatures at one place
  EXPECT_EQ(state->POSITION, a);
  EXPECT_EQ(a->WEITER, nullptr);
  const sim::Placed outside = world->placeCreature(s, 2001, 10, 0);
  EXPECT_EQ(outside.record, nullptr);
  EXPECT_FALSE(outside.problem.empty());
}

// A changed program rebuilds its creatures' world data from their own species, also beside a species
// whose name begins with the same word (GLEICH takes "MY BUG" and "MY CAT" for one), whichever of
// them the library holds first.
TEST_F(EnergyTest, AChangedProgramRebuildsFromTheCreaturesOwnSpecies) {
  for (const bool catFirst : {false, true}) {
    SCOPED_TRACE(catFirst);
    world->clear();
    Net bug;
    bug.name = catFirst ? "MY BUG X" : "MY BUG";
    bug.neurodes = {{0, 0, 0}};
    Net cat;
    cat.name = catFirst ? "MY CAT X" : "MY CAT";
    cat.neurodes = {{0, 3, 2}};
    cat.items = {{ARTEN::LICH, "LAMPE", 3, 3, 0, 359}, {ARTEN::DIODE, "AUGE", 5, 5, 0, 90}};
    cat.arrows = {{3, 2, 3, 3}};
    if (catFirst) species(cat);
    STAMMZ b = species(bug);
    if (!catFirst) species(cat);
    POSITZ r = place(b, 100, 100);
    world->programChanged(b);
    EXPECT_EQ(countList(state->LICHT.BEWEGT), 0) << "a lamp of the other species came with the rebuild";
    EXPECT_EQ(countList(r->PULSZAHLER), 0) << "a counter of the other species came with the rebuild";
    EXPECT_EQ(world->creature(0).species->species, b);
  }
}

// ---- The classic vehicles ----

struct VehicleCase {
  const char* name;
  bool crossed, exciting;
  bool turnsToTheLight;
};

void PrintTo(const VehicleCase& c, std::ostream* os) { *os << c.name; }

class Vehicles : public test::SimulationFixture, public ::testing::WithParamInterface<VehicleCase> {};

// The lamp stands ahead and to the left of the vehicle.
TEST_P(Vehicles, BehaveAsTheBookDescribes) {
  const VehicleCase& c = GetParam();
  world->placeLamp(1000, 350);
  POSITZ r = place(species(test::vehicle(c.crossed, c.exciting)), 700, 500, 0);
  const auto bearing = [&] {
    const int towards = sim::directionOf(1000 - r->X, r->Y - 350);
    const int off = sim::wholeDegrees(towards - r->WINKEL);
    return std::min(off, 360 - off);
  };
  const auto distance = [&] { return std::hypot(1000 - r->X, 350 - r->Y); };
  const double startDistance = distance();
  run(60);
  if (c.turnsToTheLight) {
    EXPECT_LT(bearing(), 20) << r->X << "," << r->Y << " heading " << r->WINKEL;
  } else {
    EXPECT_GT(bearing(), 90) << r->X << "," << r->Y << " heading " << r->WINKEL;
  }
  run(1500);
  if (c.turnsToTheLight) {
    EXPECT_LT(distance(), startDistance / 3) << r->X << "," << r->Y;
  } else {
    EXPECT_GT(bearing(), 90) << r->X << "," << r->Y << " heading " << r->WINKEL;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Braitenberg, Vehicles,
    ::testing::Values(VehicleCase{"UncrossedExcitingTurnsAway", false, true, false},
                      VehicleCase{"CrossedExcitingTurnsTowards", true, true, true},
                      VehicleCase{"UncrossedInhibitingTurnsTowards", false, false, true},
                      VehicleCase{"CrossedInhibitingTurnsAway", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The inhibited, uncrossed vehicle comes to rest near the lamp, facing it.
class VehicleTest : public test::SimulationFixture {};

TEST_F(VehicleTest, TheLovingVehicleStaysByTheLamp) {
  world->placeLamp(1000, 350);
  POSITZ r = place(species(test::vehicle(false, false)), 700, 500, 0);
  run(3000);
  const int16_t x = r->X, y = r->Y;
  run(200);
  EXPECT_LT(std::hypot(1000 - r->X, 350 - r->Y), 100.0);
  EXPECT_LT(std::hypot(x - r->X, y - r->Y), 30.0);
}

}  // namespace
}  // namespace quorb
