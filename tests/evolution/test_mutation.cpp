// Mutation of networks: each kind of change alone, the weights, the count of changes, the limits, and
// every mutant through the creature file, the translation and the editor's drawing.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "editor/translation_progress.h"
#include "evolution/mutation.h"
#include "evolution/networks.h"
#include "model/creature_file.h"
#include "model/kinds.h"
#include "model/mutation_fields.h"
#include "model/state.h"
#include "platform/cp437.h"

namespace quorb::test {
namespace {

// Clears all eight weights and gives only the wanted kind a weight, so each change that is made
// must be of that kind. The other fields keep their start values, among them NEURODENVERANDWERT,
// on which the bound of 4 below rests. A test that wants a second kind sets its weight afterwards.
MUTATIONSTYP onlyKind(MutationKind kind, uint8_t count = 1) {
  MUTATIONSTYP m;
  setMutationStartValues(m);
  for (uint8_t* g : {&m.NEURODENWERT, &m.PFEILART, &m.NEUPFEIL, &m.NEUNEUROD, &m.ANDERELICHT, &m.ANDERESENSOR,
                     &m.NEULICHT, &m.NEUSENSOR})
    *g = 0;
  const uint8_t hundred = 100;
  switch (kind) {
    case MutationKind::NEURODENWERT: m.NEURODENWERT = hundred; break;
    case MutationKind::PFEILART: m.PFEILART = hundred; break;
    case MutationKind::NEUPFEIL: m.NEUPFEIL = hundred; break;
    case MutationKind::NEUNEUROD: m.NEUNEUROD = hundred; break;
    case MutationKind::ANDERELICHT: m.ANDERELICHT = hundred; break;
    case MutationKind::ANDERESENSOR: m.ANDERESENSOR = hundred; break;
    case MutationKind::NEULICHT: m.NEULICHT = hundred; break;
    case MutationKind::NEUSENSOR: m.NEUSENSOR = hundred; break;
  }
  m.VERANDZAHL = count;
  return m;
}

// Difference of two multisets that respects copies: each element of b takes away at most one equal
// element of a. With two equal arrows in a and one in b, one arrow remains.
template <class T>
std::multiset<T> without(const std::multiset<T>& a, const std::multiset<T>& b) {
  std::multiset<T> rest = a;
  for (const T& t : b) {
    const auto it = rest.find(t);
    // Erasing through the iterator removes a single copy; erasing by value would remove all equal
    // ones and hide parallel arrows.
    if (it != rest.end()) rest.erase(it);
  }
  return rest;
}

// The heap that a network's neurodes, arrows, sensors and actors take.
int64_t heapOfRecords(const NetworkPicture& n) {
  // Signed 64-bit arithmetic, because the difference between two networks is negative when a
  // change removes records.
  return int64_t{NEUROD::GROESSE} * static_cast<int64_t>(n.neurodes.size()) +
         int64_t{PFEILT::GROESSE} * static_cast<int64_t>(n.arrows.size()) +
         int64_t{IOTEXT::GROESSE} * static_cast<int64_t>(n.items.size());
}

// True for the eight cells around a cell, diagonals included, but not for the cell itself: (2,2)
// and (3,3) have distance 1, while (2,2) and (2,2) have 0.
bool adjacent(int x, int y, int xe, int ye) { return std::max(std::abs(x - xe), std::abs(y - ye)) == 1; }

class MutationTest : public EvolutionFixture {
 protected:
  // The network written as a creature file, read back, translated and drawn by the editor.
  void roundTrip() {
    const NetworkPicture before = pictureOf(state->EDITIERE);
    // A failed ASSERT leaves only roundTrip, not the test that called it, so the caller goes on
    // with its next seed or check.
    ASSERT_EQ(networkProblem(state->EDITIERE), "");
    const std::vector<uint8_t> file = creatureFileBytes();
    ASSERT_TRUE(readCreature(file).sound());
    EXPECT_EQ(pictureOf(state->EDITIERE), before);
    UBERSETZE();
    const TEXTE& program = *state->EDITIERE.STAMM->PROGRAMM;
    // The program begins with the number of cells, neurodes plus items, high byte first: 1 and 4
    // would mean 260. This is compared only for a network with arrows.
    if (state->EDITIERE.PFEILE != nullptr) {
      EXPECT_EQ(program.PROG[0] * 256 + program.PROG[1],
                countList(state->EDITIERE.NEURODEN) + countList(state->EDITIERE.STAMM->SENSOREN));
    }
    paint();
  }
  // Read before and after a mutation; the difference must match the records gained or lost, so a
  // record that is dropped without being freed shows up.
  uint32_t freeHeap() const { return machine->heap.memAvail(); }
};

TEST_F(MutationTest, EachKindAloneMakesItsOneChange) {
  struct Case {
    MutationKind kind;
    std::function<void(const NetworkPicture& before, const NetworkPicture& after)> check;
  };
  const Case cases[] = {
      {MutationKind::NEURODENWERT,
       [](const NetworkPicture& v, const NetworkPicture& n) {
         // A record changed in place appears as one old tuple gone and one new tuple added. Had
         // the value stayed the same, both sets would be empty and the size checks would fail.
         const auto gone = without(v.neurodes, n.neurodes), added = without(n.neurodes, v.neurodes);
         ASSERT_EQ(gone.size(), 1u);
         ASSERT_EQ(added.size(), 1u);
         const auto [x, y, s] = *gone.begin();
         const auto [xn, yn, sn] = *added.begin();
         EXPECT_EQ(std::tie(x, y), std::tie(xn, yn));
         EXPECT_GE(std::abs(sn - s), 1);
         EXPECT_LE(std::abs(sn - s), 4);  // NEURODENVERANDWERT
         EXPECT_EQ(v.arrows, n.arrows);
       }},
      {MutationKind::PFEILART,
       [](const NetworkPicture& v, const NetworkPicture& n) {
         const auto gone = without(v.arrows, n.arrows), added = without(n.arrows, v.arrows);
         ASSERT_EQ(gone.size(), 1u);
         // The chosen arrow is gone from the picture in either case: nothing is added when it was
         // removed, and one arrow is added when it was switched between exciting and inhibiting.
         ASSERT_LE(added.size(), 1u);
         const auto [xa, ya, xe, ye, exciting] = *gone.begin();
         // These two cells are where the beetle's neurodes lie, so this check must follow if
         // buildBeetle places them elsewhere.
         const bool intoNeurode = std::tie(xe, ye) == std::tuple(2, 2) || std::tie(xe, ye) == std::tuple(4, 2);
         if (!added.empty()) {  // switched, only ever into a neurode
           EXPECT_TRUE(intoNeurode);
           EXPECT_EQ(std::tuple(xa, ya, xe, ye, !exciting), *added.begin());
         }
         EXPECT_EQ(v.neurodes, n.neurodes);
       }},
      {MutationKind::NEUPFEIL,
       [](const NetworkPicture& v, const NetworkPicture& n) {
         const auto gone = without(v.arrows, n.arrows), added = without(n.arrows, v.arrows);
         ASSERT_EQ(added.size(), 1u);
         ASSERT_LE(gone.size(), 1u);
         if (!gone.empty()) {  // the old arrow into an actor made room for the new one
           const auto [xa, ya, xe, ye, exciting] = *gone.begin();
           EXPECT_EQ(xe, 6);
           // An actor takes one arrow only, so an arrow that disappears must have ended at the
           // very cell where the new one ends.
           EXPECT_EQ(std::tie(xe, ye), std::tie(std::get<2>(*added.begin()), std::get<3>(*added.begin())));
         }
         EXPECT_EQ(v.neurodes, n.neurodes);
         EXPECT_EQ(v.items, n.items);
       }},
      {MutationKind::NEUNEUROD,
       [](const NetworkPicture& v, const NetworkPicture& n) {
         const auto added = without(n.neurodes, v.neurodes);
         ASSERT_EQ(added.size(), 1u);
         const auto [x, y, s] = *added.begin();
         EXPECT_EQ(s, 1);
         const auto gone = without(v.arrows, n.arrows), arrows = without(n.arrows, v.arrows);
         ASSERT_EQ(gone.size(), 1u);
         ASSERT_EQ(arrows.size(), 2u);
         const auto [xa, ya, xe, ye, exciting] = *gone.begin();
         EXPECT_TRUE(adjacent(xa, ya, x, y));
         // The new neurode sits in the middle of the split arrow. The first half is always
         // exciting and the second keeps the old kind: an inhibiting arrow from (0,2) to (2,2),
         // split at (1,1), becomes an exciting one to (1,1) and an inhibiting one on to (2,2).
         EXPECT_EQ(arrows, (std::multiset<std::tuple<int, int, int, int, bool>>{{xa, ya, x, y, true}, {x, y, xe, ye, exciting}}));
       }},
      {MutationKind::ANDERELICHT,
       [](const NetworkPicture& v, const NetworkPicture& n) {
         const auto gone = without(v.items, n.items), added = without(n.items, v.items);
         ASSERT_EQ(added.size(), 1u);
         const auto& [name, x, y, kind, a, e] = *added.begin();
         EXPECT_EQ(name, "LAMPE");
         // The beetle's lamp starts with the angles 0 and 90, and adding 360 before the remainder
         // keeps the result from being negative.
         const int turn = (a - 0 + 360) % 360;
         EXPECT_EQ(turn % 45, 0);
         EXPECT_NE(turn, 0);
         // Both angles turn by the same amount, so the width of the field stays. Angles of 315 and
         // 45 give a turn of 315 both times, also across the zero.
         EXPECT_EQ((e - 90 + 360) % 360, turn);
         EXPECT_EQ(std::get<0>(*gone.begin()), "LAMPE");
       }},
      {MutationKind::ANDERESENSOR,
       [](const NetworkPicture& v, const NetworkPicture& n) {
         const auto added = without(n.items, v.items);
         ASSERT_EQ(added.size(), 1u);
         const auto& [name, x, y, kind, a, e] = *added.begin();
         EXPECT_EQ(name, "AUGE");
         const int turn = (a - 180 + 360) % 360;
         EXPECT_EQ(turn % 45, 0);
         EXPECT_NE(turn, 0);
         // The eye starts with 180 and 0, so its second angle is the turn itself: after a turn of
         // 45 the angles are 225 and 45.
         EXPECT_EQ(e, turn);
       }},
      {MutationKind::NEULICHT,
       [](const NetworkPicture& v, const NetworkPicture& n) {
         const auto added = without(n.items, v.items);
         ASSERT_EQ(added.size(), 1u);
         const auto& [name, x, y, kind, a, e] = *added.begin();
         EXPECT_EQ(name, "LAMPE2");
         EXPECT_EQ(kind, static_cast<int>(ARTEN::LICH));
         EXPECT_EQ(a % 45, 0);
         EXPECT_EQ(e % 45, 0);
         EXPECT_NE(a, e);
         const auto arrows = without(n.arrows, v.arrows);
         // A new lamp arrives already wired, with exactly one arrow into it from a neighbouring
         // cell.
         ASSERT_EQ(arrows.size(), 1u);
         const auto& [xa, ya, xe, ye, exciting] = *arrows.begin();
         EXPECT_EQ(std::tie(xe, ye), std::tie(x, y));
         EXPECT_TRUE(adjacent(xa, ya, x, y));
       }},
      {MutationKind::NEUSENSOR,
       [](const NetworkPicture& v, const NetworkPicture& n) {
         const auto added = without(n.items, v.items);
         ASSERT_EQ(added.size(), 1u);
         const auto& [name, x, y, kind, a, e] = *added.begin();
         EXPECT_EQ(name, "DIODE2");
         EXPECT_EQ(kind, static_cast<int>(ARTEN::DIODE));
         const auto arrows = without(n.arrows, v.arrows);
         ASSERT_EQ(arrows.size(), 1u);
         const auto& [xa, ya, xe, ye, exciting] = *arrows.begin();
         // The reverse of the lamp: here the new item is where the arrow starts, and the
         // neighbouring cell is where it ends.
         EXPECT_EQ(std::tie(xa, ya), std::tie(x, y));
         EXPECT_TRUE(adjacent(xa, ya, xe, ye));
       }},
  };
  for (const Case& f : cases) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(f.kind) << " seed " << seed);
      // The checks above compare against the beetle's own cells, names and angles, so each seed
      // needs a fresh beetle and not the mutant of the seed before.
      buildBeetle();
      const NetworkPicture before = pictureOf(state->EDITIERE);
      const uint32_t freeBefore = freeHeap();
      TestRandom random(seed);
      ASSERT_EQ(mutateNetwork(state->EDITIERE, onlyKind(f.kind), random), 1);
      const NetworkPicture after = pictureOf(state->EDITIERE);
      // The heap may shrink only by the records that were added. A split arrow, for instance,
      // costs one neurode and one arrow, as one arrow goes and two come.
      EXPECT_EQ(int64_t{freeBefore} - int64_t{freeHeap()}, heapOfRecords(after) - heapOfRecords(before));
      f.check(before, after);
      roundTrip();
    }
  }
}

TEST_F(MutationTest, AnArrowChangeRemovesOneInFourAndEveryArrowIntoAnActor) {
  int intoActor = 0, intoNeurode = 0, intoNeurodeRemoved = 0;
  // One generator serves all 400 runs. Seeding it anew in the loop would repeat the same change
  // each time, and the shares counted below would mean nothing.
  TestRandom random(17);
  for (int run = 0; run < 400; ++run) {
    buildBeetle();
    const NetworkPicture before = pictureOf(state->EDITIERE);
    ASSERT_EQ(mutateNetwork(state->EDITIERE, onlyKind(MutationKind::PFEILART), random), 1);
    const NetworkPicture after = pictureOf(state->EDITIERE);
    const auto gone = without(before.arrows, after.arrows);
    ASSERT_EQ(gone.size(), 1u);
    // A switched arrow is missing from the old picture too, so only the number of arrows tells a
    // removal from a switch.
    const bool removed = after.arrows.size() < before.arrows.size();
    if (std::get<2>(*gone.begin()) == 6) {  // LINKS or LAMPE
      ++intoActor;
      EXPECT_TRUE(removed);
    } else {
      ++intoNeurode;
      intoNeurodeRemoved += removed;
    }
  }
  EXPECT_GT(intoActor, 100);
  EXPECT_GT(intoNeurode, 100);
  // The bounds are wide around the quarter: with 200 arrows into neurodes, 26 to 99 removals pass
  // and about 50 are expected. The fixed seed keeps the result the same from run to run.
  EXPECT_GT(intoNeurodeRemoved, intoNeurode / 8);  // about a quarter
  EXPECT_LT(intoNeurodeRemoved, intoNeurode / 2);
  roundTrip();
}

// Networks without neurodes: a vehicle wired straight from its eyes to its motors, and a program
// without arrows.
TEST_F(MutationTest, EveryNetworkWithoutNeurodesHasChangesThatApply) {
  // Both motors are fed already and the lamp is not, so a new arrow can either replace one or go
  // to a free actor.
  const auto vehicle = [&] {
    newSpecies("VEHIKEL", true);
    addFieldItem(ARTEN::DIODE, "LAUGE", 0, 0, 0, 90);
    addFieldItem(ARTEN::DIODE, "RAUGE", 0, 4, 270, 0);
    addItem(ARTEN::MOTOR, "LINKS", 6, 0);
    addItem(ARTEN::MOTOR, "RECHTS", 6, 4);
    addFieldItem(ARTEN::LICH, "LAMPE", 6, 8, 0, 90);
    addArrow(0, 0, 6, 4);
    addArrow(0, 4, 6, 0);
  };
  const auto program = [&] {
    newSpecies("LOGIK", false);
    addBitGroup("EIN", ARTEN::BYT, 0, 0);
    addBitGroup("AUS", ARTEN::BYTAUS, 0, 6);
  };
  // NEURODENWERT is left out, since without a neurode there is no value to change.
  for (const MutationKind kind : {MutationKind::PFEILART, MutationKind::NEUPFEIL, MutationKind::NEUNEUROD,
                                  MutationKind::ANDERELICHT, MutationKind::ANDERESENSOR, MutationKind::NEULICHT,
                                  MutationKind::NEUSENSOR}) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " seed " << seed);
      vehicle();
      TestRandom random(seed);
      EXPECT_EQ(mutateNetwork(state->EDITIERE, onlyKind(kind), random), 1);
      roundTrip();
    }
  }
  MUTATIONSTYP start;
  setMutationStartValues(start);
  // The two lambdas have different types; wrapping them in std::function lets one list hold both.
  for (const auto& network : {std::function<void()>(vehicle), std::function<void()>(program)}) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      network();
      TestRandom random(seed);
      // Some kinds cannot apply to these networks, but their share goes to the others, so the full
      // count is still reached.
      EXPECT_EQ(mutateNetwork(state->EDITIERE, start, random), start.VERANDZAHL);
      roundTrip();
    }
  }
}

TEST_F(MutationTest, ANewArrowIntoAFedActorTakesThePlaceOfTheOld) {
  newSpecies("VEHIKEL", true);
  addFieldItem(ARTEN::DIODE, "LAUGE", 0, 0, 0, 90);
  addFieldItem(ARTEN::DIODE, "RAUGE", 0, 4, 270, 0);
  addItem(ARTEN::MOTOR, "LINKS", 6, 0);
  addArrow(0, 0, 6, 0);
  TestRandom random(3);
  // LAUGE already feeds LINKS, which leaves RAUGE to LINKS as the only new pair. LINKS is fed, so
  // the old arrow must go: the count stays 1 and the start row changes from 0 to 4.
  ASSERT_EQ(mutateNetwork(state->EDITIERE, onlyKind(MutationKind::NEUPFEIL), random), 1);
  const NetworkPicture after = pictureOf(state->EDITIERE);
  ASSERT_EQ(after.arrows.size(), 1u);
  EXPECT_EQ(std::get<1>(*after.arrows.begin()), 4);  // from RAUGE now
  roundTrip();
}

// What cannot change what the network does to the items that matter goes; the rest stays.
TEST_F(MutationTest, PruningKeepsOnlyWhatLeadsToAnActorThatMatters) {
  newSpecies("LOGIK", false);
  addBitGroup("A", ARTEN::BYT, 0, 0);  // 0A at column 7, 1A at 6
  addBitGroup("Y", ARTEN::BYTAUS, 0, 10);
  addNeurode(3, 5, 1);  // 0A -> it -> 0Y
  addNeurode(5, 5, 1);  // fed by 0A, feeds nothing
  addNeurode(9, 5, 1);  // feeds 1Y only, which does not matter
  addNeurode(11, 5, 1);  // feeds itself and the dead end
  addArrow(7, 0, 3, 5);
  addArrow(3, 5, 7, 10);
  addArrow(7, 0, 5, 5);
  addArrow(7, 0, 9, 5);
  addArrow(9, 5, 6, 10);
  addArrow(6, 0, 3, 5, false);  // from 1A, which does not matter
  // A loop must not count as a way to an actor. A rule that kept every neurode with an outgoing
  // arrow would keep this one.
  addArrow(11, 5, 11, 5);
  addArrow(11, 5, 5, 5);
  const NetworkPicture before = pictureOf(state->EDITIERE);
  // Only items whose names begin with 0 matter here, so 0A and 0Y do, while 1A and 1Y do not, and
  // arrows from or into those two go.
  pruneNetwork(state->EDITIERE, [](const IOTEXT& item) { return item.NAME[0] == '0'; });
  const NetworkPicture after = pictureOf(state->EDITIERE);
  EXPECT_EQ(after.neurodes, (std::multiset<std::tuple<int, int, int>>{{3, 5, 1}}));
  EXPECT_EQ(after.arrows, (std::multiset<std::tuple<int, int, int, int, bool>>{{7, 0, 3, 5, true}, {3, 5, 7, 10, true}}));
  // Pruning takes neurodes and arrows only; items stay even when they do not matter and nothing is
  // joined to them.
  EXPECT_EQ(after.items, before.items);
  roundTrip();
  // Now every item matters, yet the picture stays the same: all that is left already leads from a
  // sensor to an actor.
  pruneNetwork(state->EDITIERE, [](const IOTEXT&) { return true; });
  EXPECT_EQ(pictureOf(state->EDITIERE), after);
}

TEST_F(MutationTest, AllWeightsZeroChangeNothing) {
  buildBeetle();
  MUTATIONSTYP m = onlyKind(MutationKind::NEUPFEIL, 5);
  m.NEUPFEIL = 0;
  const NetworkPicture before = pictureOf(state->EDITIERE);
  TestRandom random(7);
  // Five changes are asked for, but no kind has a weight to be drawn by; the call must come back
  // with 0 and not go on searching.
  EXPECT_EQ(mutateNetwork(state->EDITIERE, m, random), 0);
  EXPECT_EQ(pictureOf(state->EDITIERE), before);
}

TEST_F(MutationTest, VerandzahlChangesAreMade) {
  // Zero is a valid count and leaves the number of arrows as it was.
  for (const uint8_t count : {0, 1, 3, 10}) {
    SCOPED_TRACE(static_cast<int>(count));
    buildBeetle();
    TestRandom random(3);
    const int arrows = countList(state->EDITIERE.PFEILE);
    EXPECT_EQ(mutateNetwork(state->EDITIERE, onlyKind(MutationKind::NEUNEUROD, count), random), count);
    EXPECT_EQ(countList(state->EDITIERE.PFEILE), arrows + count);  // each splits an arrow
    roundTrip();
  }
}

TEST_F(MutationTest, AKindThatCannotApplyLeavesTheChangeToTheOthers) {
  struct Case {
    const char* what;
    std::function<void()> network;
    MutationKind kind;
  } cases[] = {
      {"no neurode to change", [&] { newSpecies("LEER", true); }, MutationKind::NEURODENWERT},
      {"no arrow", [&] { newSpecies("LEER", true); }, MutationKind::PFEILART},
      {"no lamp to turn", [&] { buildProgram(); }, MutationKind::ANDERELICHT},
      {"no diode for a program", [&] { buildProgram(); }, MutationKind::NEUSENSOR},
      {"no lamp for a program", [&] { buildProgram(); }, MutationKind::NEULICHT},
      {"all lamps there",
       [&] {
         buildBeetle();
         // The beetle brings one lamp, so starting at 2 adds LICHTER - 1 more and reaches the
         // limit exactly. The columns begin at 24, clear of the beetle, so no two items share a
         // cell.
         for (int i = 2; i <= LICHTER; ++i) addFieldItem(ARTEN::LICH, "L", static_cast<int16_t>(20 + 2 * i), 0, 0, 90);
       },
       MutationKind::NEULICHT},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    f.network();
    const NetworkPicture before = pictureOf(state->EDITIERE);
    TestRandom random(5);
    EXPECT_EQ(mutateNetwork(state->EDITIERE, onlyKind(f.kind, 3), random), 0);
    EXPECT_EQ(pictureOf(state->EDITIERE), before);
    MUTATIONSTYP both = onlyKind(f.kind, 3);
    // With 1 against 100 nearly every draw would fall on the kind that cannot apply, yet all three
    // changes must be made by NEUNEUROD.
    both.NEUNEUROD = 1;
    // The networks named LEER have neither neurodes nor arrows, so there is nothing to split and
    // no full count to expect.
    if (state->EDITIERE.NEURODEN != nullptr) {
      EXPECT_EQ(mutateNetwork(state->EDITIERE, both, random), 3);
    }
  }
}

// A kind that can apply always applies, however few of the network's pairs of cells it may join and
// however far the nearest free cell lies.
TEST_F(MutationTest, AKindThatCanApplyAlwaysMakesItsChange) {
  struct Case {
    const char* what;
    std::function<void()> network;
    MutationKind kind;
    std::function<void()> check;
    // Each seed builds its network anew. The last case, with 1225 neurodes, sets 4 instead.
    uint64_t seeds = 60;
  } cases[] = {
      {"eyes wired straight to the motors: only crossed arrows, into fed actors",
       [&] {
         newSpecies("VEHIKEL", true);
         addFieldItem(ARTEN::DIODE, "LAUGE", 0, 0, 0, 90);
         addFieldItem(ARTEN::DIODE, "RAUGE", 0, 4, 270, 0);
         addItem(ARTEN::MOTOR, "LINKS", 6, 0);
         addItem(ARTEN::MOTOR, "RECHTS", 6, 4);
         addArrow(0, 0, 6, 0);
         addArrow(0, 4, 6, 4);
       },
       MutationKind::NEUPFEIL,
       [&] {
         const NetworkPicture after = pictureOf(state->EDITIERE);
         ASSERT_EQ(after.arrows.size(), 2u);
         int crossed = 0;
         // An arrow is crossed when just one of its ends lies in row 0. Straight arrows run 0 to 0
         // and 4 to 4; the new one runs 0 to 4 or 4 to 0 and displaces the straight one into that
         // motor, so one of the two is crossed.
         for (const auto& arrow : after.arrows) crossed += (std::get<1>(arrow) == 0) != (std::get<3>(arrow) == 0);
         EXPECT_EQ(crossed, 1);
       }},
      {"one source of nine not joined to the one neurode",
       [&] {
         newSpecies("FAST", false);
         addBitGroup("E", ARTEN::BYT, 0, 0);
         addNeurode(3, 3, 1);
         for (int16_t x = 0; x < 7; ++x) addArrow(x, 0, 3, 3);
       },
       MutationKind::NEUPFEIL,
       [&] {
         // A new arrow stands at the head of the list. It must start at column 7, the one bit the
         // loop left out, and not at the neurode itself in column 3.
         EXPECT_EQ(state->EDITIERE.PFEILE->XANFANG, 7);
         EXPECT_EQ(state->EDITIERE.PFEILE->XENDE, 3);
       }},
      {"the one neurode has 255 exciting inputs: an inhibiting one",
       [&] {
         newSpecies("VOLL", false);
         addBitGroup("E", ARTEN::BYT, 0, 0);
         addNeurode(3, 3, 1);
         // The 255 arrows come from columns 0 to 6, so column 7 is still free to be joined, but
         // one more exciting input would be the 256th.
         for (int i = 0; i < 255; ++i) addArrow(static_cast<int16_t>(i % 7), 0, 3, 3, true);
       },
       MutationKind::NEUPFEIL, [&] { EXPECT_FALSE(state->EDITIERE.PFEILE->ANREGEND); }},
      {"the arrow starts amid 35 x 35 neurodes: a neurode 18 cells away",
       [&] {
         newSpecies("BLOCK", false);
         // The block covers 0 to 34 in both directions, so from the start at (17,17) the nearest
         // free cells lie in column or row 35, 18 cells away. Those at -1 are as near but outside
         // the grid.
         for (int16_t y = 0; y < 35; ++y)
           for (int16_t x = 0; x < 35; ++x) addNeurode(x, y, 1);
         addArrow(17, 17, 18, 17);
       },
       MutationKind::NEUNEUROD, [&] { EXPECT_EQ(countList(state->EDITIERE.NEURODEN), 35 * 35 + 1); }, 4},
  };
  for (const Case& f : cases) {
    for (uint64_t seed = 1; seed <= f.seeds; ++seed) {
      SCOPED_TRACE(testing::Message() << f.what << ", seed " << seed);
      f.network();
      TestRandom random(seed);
      ASSERT_EQ(mutateNetwork(state->EDITIERE, onlyKind(f.kind), random), 1);
      EXPECT_EQ(networkProblem(state->EDITIERE), "");
      f.check();
    }
  }
}

TEST_F(MutationTest, ANeurodeNeverGetsAFurtherInputOfAKindItHas255Of) {
  newSpecies("VOLL", false);
  addBitGroup("E", ARTEN::BYT, 0, 0);
  addNeurode(3, 3, 1);
  addNeurode(5, 5, 1);  // the one source not joined to the full neurode yet
  // Here i % 8 reaches all eight bits, so every one of them is joined to the neurode at (3,3)
  // already.
  for (int i = 0; i < 255; ++i) addArrow(static_cast<int16_t>(i % 8), 0, 3, 3, true);
  TestRandom random(11);
  // Forty runs with one generator give the arrow from (5,5) into the full neurode its turn; the
  // number of changes made is not checked.
  for (int i = 0; i < 40; ++i) mutateNetwork(state->EDITIERE, onlyKind(MutationKind::NEUPFEIL), random);
  int exciting = 0, inhibiting = 0;
  for (PFEILZ p = state->EDITIERE.PFEILE; p != nullptr; p = p->WEITER)
    if (p->XENDE == 3 && p->YENDE == 3) ++(p->ANREGEND ? exciting : inhibiting);
  EXPECT_EQ(exciting, 255);
  // A full count blocks only its own kind: the neurode with 255 exciting inputs must still accept
  // an inhibiting one.
  EXPECT_GT(inhibiting, 0);
  roundTrip();
}

TEST_F(MutationTest, ManyMutationsOfEveryKindStaySoundAndFeedEachActorOnce) {
  for (const bool creature : {true, false}) {
    SCOPED_TRACE(creature ? "creature" : "program");
    creature ? buildBeetle() : buildProgram();
    MUTATIONSTYP m;
    setMutationStartValues(m);
    m.ANDERELICHT = m.ANDERESENSOR = m.NEULICHT = m.NEUSENSOR = 10;
    // The largest value a byte holds, so that changes of a neurode's value run into its limits.
    m.NEURODENVERANDWERT = 255;
    TestRandom random(creature ? 42 : 43);
    for (int i = 0; i < 150; ++i) {
      mutateNetwork(state->EDITIERE, m, random);
      // Checked after each step, so a failure names the first mutation that broke the network and
      // not just the final state.
      ASSERT_EQ(networkProblem(state->EDITIERE), "") << "after " << i;
    }
    std::map<std::pair<int, int>, int> inputs;
    for (PFEILZ p = state->EDITIERE.PFEILE; p != nullptr; p = p->WEITER) ++inputs[{p->XENDE, p->YENDE}];
    int lamps = 0;
    // The list named SENSOREN holds the actors and lamps as well, which is why each item is sorted
    // by its ART here.
    for (IOZ i = state->EDITIERE.STAMM->SENSOREN; i != nullptr; i = i->WEITER) {
      lamps += i->ART == ARTEN::LICH;
      if (isActor(i->ART)) {
        // Looking up an actor without an arrow yields 0, which is allowed. The extra parentheses
        // keep the comma in the braces from splitting the macro's arguments.
        EXPECT_LE((inputs[{i->X, i->Y}]), 1) << i->NAME.str();
      }
    }
    EXPECT_LE(lamps, LICHTER);
    // Shows that the mutations really made the network grow, as the limits above would also hold
    // for one that never changed.
    EXPECT_GT(countList(state->EDITIERE.NEURODEN), 10);
    roundTrip();
  }
}

TEST_F(MutationTest, TheSameSeedGivesTheSameMutant) {
  MUTATIONSTYP m;
  setMutationStartValues(m);
  m.VERANDZAHL = 20;
  m.NEULICHT = m.NEUSENSOR = 5;
  std::vector<NetworkPicture> pictures;
  for (int run = 0; run < 2; ++run) {
    buildBeetle();
    // Both the beetle and the generator start afresh in each run; carrying either over would make
    // the second mutant differ.
    TestRandom random(99);
    mutateNetwork(state->EDITIERE, m, random);
    pictures.push_back(pictureOf(state->EDITIERE));
  }
  // The pictures hold multisets, so this compares what the networks contain and not the order of
  // their lists.
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(MutationTest, TheCheckNamesWhatTheEditorOrTranslationCouldNotTake) {
  struct Case {
    std::function<void()> network;
    const char* problem;
  } cases[] = {
      {[&] { buildBeetle(); }, ""},
      {[&] { buildBeetle(); addNeurode(0, 2, 1); }, "zwei Elemente auf einem Feld"},
      {[&] { buildBeetle(); addArrow(6, 1, 2, 2); }, "ein Pfeil, der nicht an einer Neurode oder einem Sensor beginnt"},
      {[&] { buildBeetle(); addArrow(2, 2, 9, 9); }, "ein Pfeil, der nicht an einer Neurode oder einem Aktor endet"},
      {[&] { buildBeetle(); addNeurode(-1, 0, 1); }, "eine Neurode außerhalb des Gitters"},
      {[&] { buildBeetle(); addFieldItem(ARTEN::LICH, "L", 9, 9, 0, 360); }, "ein Winkel außerhalb von 0 bis 359"},
  };
  // Each case after the first adds a single fault to a sound beetle, such as an angle of 360, one
  // past the last allowed. The sound beetle itself must give an empty text.
  for (const Case& f : cases) {
    f.network();
    // The problem text comes in code page 437 and the expected one is UTF-8, so without the
    // conversion the texts with an ß would not match.
    EXPECT_EQ(utf8FromCp437(networkProblem(state->EDITIERE)), f.problem);
  }
}

}  // namespace
}  // namespace quorb::test
