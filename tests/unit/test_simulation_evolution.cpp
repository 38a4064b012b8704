// Division, mutation, extinction, numbering, the alarm and the protocol of an evolving world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/program_stream.h"
#include "compiler/translate.h"
#include "dialogs/creature_file_dialogs.h"
#include "evolution/mutation.h"
#include "evolution/networks.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "species/species_library.h"
#include "simulation/world_file.h"
#include "support/simulation_fixture.h"
#include "model/text.h"


namespace quorb {
namespace {

using test::Net;

// A creature that can take every kind of change: a diode feeding two neurodes in a row, which drive
// the left motor and (inhibiting) a lamp; the right motor is not fed yet. Without light it stands.
Net beetle() {
  Net net;
  net.name = "KAEFER";
  net.items = {{ARTEN::DIODE, "AUGE", 0, 2, 180, 0},
               {ARTEN::MOTOR, "LINKS", 6, 1, 0, 0},
               {ARTEN::MOTOR, "RECHTS", 6, 3, 0, 0},
               {ARTEN::LICH, "LAMPE", 6, 5, 0, 90}};
  net.neurodes = {{1, 2, 2}, {2, 4, 2}};
  net.arrows = {{0, 2, 2, 2}, {2, 2, 4, 2}, {4, 2, 6, 1}, {4, 2, 6, 5, false}};
  return net;
}

std::vector<uint8_t*> weightsOf(MUTATIONSTYP& m) {
  return {&m.NEURODENWERT, &m.PFEILART, &m.NEUPFEIL, &m.NEUNEUROD, &m.ANDERELICHT, &m.ANDERESENSOR, &m.NEULICHT, &m.NEUSENSOR};
}

std::vector<uint8_t> programOf(const STAMMBIBLIOTHEK& s) {
  const ProgramStream walked = readProgramStream(s.PROGRAMM, countList(s.SENSOREN));
  return programBytes(s.PROGRAMM, walked.length);
}

class EvolvingWorld : public test::SimulationFixture {
 protected:
  EvolvingWorld() {
    MUTATIONSTYP& m = state->MUTATIONVAR;
    m.EVOLUTIONSART = 1;
    m.ABWANNTEILEN = 100;
    state->MAXEVQRB = 1;
  }
  void noMutations() {
    for (uint8_t* w : weightsOf(state->MUTATIONVAR)) *w = 0;
  }
  void onlyKind(MutationKind kind) {
    noMutations();
    *weightsOf(state->MUTATIONVAR)[static_cast<std::size_t>(kind)] = 100;
    state->MUTATIONVAR.VERANDZAHL = 1;
  }
  std::vector<const sim::Event*> eventsOf(sim::Event::Kind kind) const {
    std::vector<const sim::Event*> found;
    for (const sim::Event& e : world->events())
      if (e.kind == kind) found.push_back(&e);
    return found;
  }
  // The events of a run as text, every tick.
  std::vector<std::string> runLogged(int ticks) {
    std::vector<std::string> log;
    for (int t = 0; t < ticks; ++t) {
      world->step();
      for (const sim::Event& e : world->events())
        if (e.kind != sim::Event::Kind::ACTOR)
          log.push_back(std::to_string(e.tick) + " " + std::to_string(static_cast<int>(e.kind)) + " " +
                        std::to_string(e.number) + " " + e.species.str() + " " + std::to_string(e.parent));
    }
    return log;
  }
};

struct DivisionCase {
  uint8_t evolutionsart;
  int32_t energy;
  int16_t x, y, heading;
  bool divides;
  int32_t parentEnergy, childEnergy;
  int16_t childX, childY;
};

std::ostream& operator<<(std::ostream& out, const DivisionCase& c) {
  return out << "EVOLUTIONSART " << int{c.evolutionsart} << " energy " << c.energy << " at " << c.x << "," << c.y
             << " heading " << c.heading;
}

class Division : public EvolvingWorld, public ::testing::WithParamInterface<DivisionCase> {};

TEST_P(Division, HalvesTheEnergyAndPlacesTheChildBehind) {
  const DivisionCase& c = GetParam();
  noMutations();
  state->MUTATIONVAR.EVOLUTIONSART = c.evolutionsart;
  STAMMZ s = species(beetle());
  place(s, c.x, c.y, c.heading, c.energy);
  run(1);
  ASSERT_EQ(world->creatureCount(), c.divides ? 2u : 1u);
  EXPECT_EQ(world->creature(0).record->ENERGIE, c.parentEnergy);
  if (!c.divides) return;
  const POSITIONSBIBLIOTHEK& child = *world->creature(1).record;
  EXPECT_EQ(child.ENERGIE, c.childEnergy);
  EXPECT_EQ(child.X, c.childX);
  EXPECT_EQ(child.Y, c.childY);
  EXPECT_EQ(child.WINKEL, c.heading);
  EXPECT_TRUE(GLEICH(child.NAME, s->NAME));
  const auto births = eventsOf(sim::Event::Kind::BIRTH);
  ASSERT_EQ(births.size(), 1u);
  EXPECT_EQ(births[0]->parent, 1);
  EXPECT_EQ(births[0]->number, 2);
  EXPECT_EQ(s->BEWERTUNG, 2);  // the placing and the birth
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Division,
    ::testing::Values(DivisionCase{0, 100, 700, 500, 0, false, 100, 0, 0, 0},
                      DivisionCase{1, 99, 700, 500, 0, false, 99, 0, 0, 0},
                      DivisionCase{1, 100, 700, 500, 0, true, 50, 50, 680, 500},
                      DivisionCase{1, 101, 700, 500, 90, true, 51, 50, 700, 520},
                      DivisionCase{1, 100, 700, 500, 270, true, 50, 50, 700, 480},
                      DivisionCase{7, 100, 700, 500, 0, true, 50, 50, 680, 500},      // other values act as 1
                      DivisionCase{1, 1000, 1990, 500, 180, true, 500, 500, 2000, 500}, // stops at the edge
                      DivisionCase{1, 100, 10, 500, 0, true, 50, 50, 0, 500}));

TEST_F(EvolvingWorld, ACreatureDividesKinderzahlTimesAndDiesWithItsLastDivision) {
  noMutations();
  state->MUTATIONVAR.ABWANNTEILEN = 1;
  place(species(beetle()), 700, 500, 0, 1'000'000);
  int children = 0;
  uint32_t diedAt = 0;
  int32_t lastEnergy = 0;
  for (int t = 0; t < 10; ++t) {
    if (const auto parent = world->indexOf(state->POSITION); parent && world->creature(*parent).record->QUORBNUMMER == 1)
      lastEnergy = world->creature(*parent).record->ENERGIE;
    run(1);
    for (const sim::Event* e : eventsOf(sim::Event::Kind::BIRTH)) children += e->parent == 1;
    for (const sim::Event* e : eventsOf(sim::Event::Kind::DEATH)) diedAt = e->number == 1 ? e->tick : diedAt;
  }
  EXPECT_EQ(children, KINDERZAHL);
  EXPECT_EQ(diedAt, static_cast<uint32_t>(KINDERZAHL));
  EXPECT_EQ(lastEnergy, 1'000'000 >> (KINDERZAHL - 1));  // before its last division
  EXPECT_NE(world->creature(0).record->QUORBNUMMER, 1);
}

TEST_F(EvolvingWorld, ADivisionThatFoundNoRoomWaitsUntilMemoryIsFreed) {
  noMutations();
  state->MUTATIONVAR.ABWANNTEILEN = 1;
  place(species(beetle()), 700, 500, 0, 1'000'000);
  const uint32_t fillerBytes = machine->heap.maxAvail();
  const uint32_t filler = machine->heap.take(fillerBytes);
  run(1);
  ASSERT_EQ(world->creatureCount(), 1u);
  // Full: no child is tried again, so nothing is taken and given back tick after tick.
  const uint64_t givenBack = machine->heap.givenBack();
  run(5);
  EXPECT_EQ(machine->heap.givenBack(), givenBack);
  EXPECT_EQ(world->creatureCount(), 1u);
  machine->heap.giveBack(filler, fillerBytes);
  run(1);
  EXPECT_EQ(world->creatureCount(), 2u);
}

// Light seekers (the loving vehicle) and blind circlers (one wheel always on), equal populations on a
// ring round one fixed lamp of small power; creatures divide but do not mutate.
// The creatures of the seekers' and the circlers' species after a run of some ticks, all the
// creatures, and the births and deaths of the run.
struct Census {
  std::size_t seekers = 0, circlers = 0, creatures = 0;
  int births = 0, deaths = 0;
};

Census census(sim::Simulation& world, int ticks, STAMMZ seeker, STAMMZ circler) {
  Census c;
  for (int t = 0; t < ticks; ++t) {
    world.step();
    for (const sim::Event& e : world.events()) {
      c.births += e.kind == sim::Event::Kind::BIRTH;
      c.deaths += e.kind == sim::Event::Kind::DEATH;
    }
  }
  for (const sim::SpeciesCount& s : world.speciesCounts()) {
    if (s.species == seeker) c.seekers = s.creatures;
    if (s.species == circler) c.circlers = s.creatures;
  }
  c.creatures = world.creatureCount();
  return c;
}

class Selection : public EvolvingWorld {
 protected:
  void populate(int32_t power, int each) {
    noMutations();
    MUTATIONSTYP& m = state->MUTATIONVAR;
    m.ABWANNTEILEN = 2000;
    m.ENERGIEVERLOREN = 1;
    world->seed(5);
    world->placeLamp(1000, 500, 0, 359, power);
    seeker_ = species(test::vehicle(false, false));
    Net circler;
    circler.name = "KREISEL";
    circler.items = {{ARTEN::MOTOR, "LINKS", 2, 0}};
    circler.neurodes = {{0, 0, 0}};
    circler.arrows = {{0, 0, 2, 0}};
    circler_ = species(circler);
    for (int i = 0; i < 2 * each; ++i) {
      const int angle = i * 360 / (2 * each);
      const double radius = 150 + (i * 37) % 150;
      const auto x = static_cast<int16_t>(1000 + radius * sim::cosDegrees(angle));
      const auto y = static_cast<int16_t>(500 - radius * sim::sinDegrees(angle));
      place(i % 2 == 0 ? seeker_ : circler_, x, y, static_cast<int16_t>((angle + 180) % 360), 1000);
    }
  }
  Census census(int ticks) { return quorb::census(*world, ticks, seeker_, circler_); }
  STAMMZ seeker_ = nullptr, circler_ = nullptr;
};

TEST_F(Selection, SeekersOutliveBlindCirclersRoundALampOfSmallPower) {
  populate(300, 40);
  const Census c = census(5000);
  EXPECT_EQ(c.circlers, 0u);
  EXPECT_GE(c.seekers, 40u);
  EXPECT_GT(c.births, 40);
}

TEST_F(Selection, AnEvolvingWorldSettlesBelowTheHeapWithBirthsAndDeathsToTheEnd) {
  populate(300, 40);
  MUTATIONSTYP& m = state->MUTATIONVAR;
  MUTATIONSTYP start{};
  setMutationStartValues(start);
  for (std::size_t k = 0; k < weightsOf(m).size(); ++k) *weightsOf(m)[k] = *weightsOf(start)[k];
  m.VERANDHAUFIG = 20;
  std::size_t most = 0;
  for (int part = 0; part < 9; ++part) {
    census(2000);
    most = std::max(most, world->creatureCount());
  }
  const Census last = census(2000);
  EXPECT_GT(last.births, 20);
  EXPECT_GT(last.deaths, 20);
  EXPECT_GT(world->creatureCount(), 20u);
  EXPECT_LT(most, 2000u);
  EXPECT_GT(machine->heap.memAvail(), machine->heap.size() / 2);
}

// The same as a user writes it: a world file with the start values of every setting but
// EVOLUTIONSART, the species beside it in their creature files, the creatures with the energy they
// get when none is given (ABWANNTEILEN div 2), on the fixture's heap of the smallest machine.
class UsersWorld : public test::SimulationFixture {
 protected:
  // The world file of `text`, beside the creature files of GEHEMMTP (the loving vehicle), ERREGTP
  // (the vehicle wired straight from its eyes to its motors) and KREISEL (one wheel always on).
  void loadWorld(const std::string& text) {
    writeFile("GEHEMMTP.QRB", test::creatureFileOf(test::vehicle(false, false)));
    writeFile("ERREGTP.QRB", test::creatureFileOf(test::vehicle(false, true)));
    Net circler;
    circler.name = "KREISEL";
    circler.items = {{ARTEN::MOTOR, "LINKS", 2, 0}};
    circler.neurodes = {{0, 0, 0}};
    circler.arrows = {{0, 0, 2, 0}};
    writeFile("KREISEL.QRB", test::creatureFileOf(circler));
    writeFile("WELT.WLT", std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(sim::loadWorldFile(*world, "WELT.WLT").problem.none());
  }
  // Seekers and circlers in turns on a ring round one lamp, `lamp` its line's values after x and y.
  void load(const std::string& lamp, int each) {
    std::string text = "# seekers and blind circlers round one lamp\nzufall 5\nwert EVOLUTIONSART 1\nlampe 1000 500" + lamp + "\n";
    for (int i = 0; i < 2 * each; ++i) {
      const int angle = i * 360 / (2 * each);
      const double radius = 150 + (i * 37) % 150;
      text += std::string(i % 2 == 0 ? "quorb GEHEMMTP " : "quorb KREISEL ") +
              std::to_string(static_cast<int>(1000 + radius * sim::cosDegrees(angle))) + " " +
              std::to_string(static_cast<int>(500 - radius * sim::sinDegrees(angle))) + " " +
              std::to_string((angle + 180) % 360) + "\n";
    }
    loadWorld(text);
    ASSERT_EQ(world->creatureCount(), static_cast<std::size_t>(2 * each));
    seeker_ = world->creature(0).species->species;
    circler_ = world->creature(1).species->species;
  }
  Census census(int ticks) { return quorb::census(*world, ticks, seeker_, circler_); }
  STAMMZ seeker_ = nullptr, circler_ = nullptr;
};

// The circlers divide never and die of age; the seekers, at the lamp, divide.
TEST_F(UsersWorld, SeekersOutliveBlindCirclersRoundALampOfSmallPower) {
  load(" 0 359 300", 20);
  const Census c = census(12'000);
  EXPECT_EQ(c.circlers, 0u);
  EXPECT_GE(c.seekers, 20u);
  EXPECT_GT(c.births, 20);
}

// With the lamp's start power the seekers' lines settle at a few hundred at most, far below what the
// heap holds, and go on being born and dying to the end.
TEST_F(UsersWorld, AnEvolvingWorldSettlesBelowTheHeapWithBirthsAndDeathsToTheEnd) {
  load("", 20);
  std::vector<Census> tenths;
  for (int tenth = 0; tenth < 10; ++tenth) tenths.push_back(census(10'000));
  std::size_t least = SIZE_MAX, most = 0;
  for (std::size_t t = 5; t < tenths.size(); ++t) {
    least = std::min(least, tenths[t].creatures);
    most = std::max(most, tenths[t].creatures);
  }
  EXPECT_GT(tenths.back().births, 50);
  EXPECT_GT(tenths.back().deaths, 50);
  EXPECT_GE(least, 40u);
  EXPECT_LE(most, 3 * least);
  EXPECT_LT(most, 1000u);
  EXPECT_GT(machine->heap.memAvail(), machine->heap.size() / 2);
  EXPECT_EQ(tenths.back().circlers, 0u);
}

// A vehicle without neurodes mutates with the start weights: when every child mutates, each child
// of a division is a mutant, its program running. (Its two changes may undo each other: an arrow
// into a motor removed and made again.)
TEST_F(UsersWorld, AVehicleWithoutNeurodesMutatesWithTheStartWeights) {
  std::string text = "zufall 3\nwert EVOLUTIONSART 1\nwert VERANDHAUFIG 1\nlampe 1000 500\n";
  for (int i = 0; i < 40; ++i)
    text += "quorb ERREGTP " + std::to_string(100 + 150 * (i % 10)) + " " + std::to_string(200 + 200 * (i / 10)) + " 0 40000\n";
  loadWorld(text);
  const STAMMZ parent = world->creature(0).species->species;
  world->step();
  int mutants = 0;
  for (const sim::Event& e : world->events()) {
    if (e.kind != sim::Event::Kind::MUTATION) continue;
    ++mutants;
    const STAMMZ mutant = librarySpecies(*state, e.species);
    ASSERT_NE(mutant, nullptr);
    EXPECT_TRUE(GLEICH(e.parentSpecies, parent->NAME));
    EXPECT_TRUE(world->programOf(mutant)->runs()) << e.species.str();
  }
  EXPECT_EQ(mutants, 40);
  EXPECT_EQ(world->creatureCount(), 80u);
}

TEST_F(EvolvingWorld, AMutantIsANewSpeciesOfTheParentsLine) {
  state->MUTATIONVAR.VERANDHAUFIG = 1;
  STAMMZ parent = species(beetle());
  parent->FARBE = 5;
  parent->MUSTER = 3;
  place(parent, 700, 500, 0, 100);
  run(1);
  ASSERT_EQ(world->creatureCount(), 2u);
  const STAMMZ mutant = world->creature(1).species->species;
  EXPECT_EQ(mutant->NAME.str(), "EVQRB1");
  EXPECT_EQ(mutant, state->STAMM);  // at the head of the library, not edited
  EXPECT_NE(mutant, state->EDITIERE.STAMM);
  EXPECT_EQ(mutant->VORFAHREN[1].str(), "KAEFER");
  EXPECT_EQ(mutant->VORFAHREN[2].str(), "UNBEKANNT");
  EXPECT_EQ(mutant->FARBE, 5);
  EXPECT_EQ(mutant->MUSTER, 3);
  EXPECT_EQ(mutant->BEWERTUNG, 1);
  EXPECT_EQ(parent->NACHKOMMEN[1].str(), "EVQRB1");
  EXPECT_EQ(state->MAXEVQRB, 2);
  EXPECT_TRUE(world->evolved(mutant));
  const auto mutations = eventsOf(sim::Event::Kind::MUTATION);
  ASSERT_EQ(mutations.size(), 1u);
  EXPECT_EQ(mutations[0]->number, 2);
  EXPECT_EQ(mutations[0]->species.str(), "EVQRB1");
  EXPECT_EQ(mutations[0]->parentSpecies.str(), "KAEFER");
  // The mutant's program is the translation of the network the world holds for it.
  const EDITTYP* network = world->networks().networkOf(mutant);
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(network->STAMM, mutant);
  EXPECT_EQ(networkProblem(*network), "");
  const std::vector<uint8_t> program = programOf(*mutant);
  NetworkCopy again(*network);
  translateNetwork(again.network());
  EXPECT_EQ(programOf(*again.network().STAMM), program);
  const auto tree = world->familyTree();
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].ancestor.str(), "KAEFER");
  EXPECT_EQ(tree[0].creatures, 1u);
  ASSERT_EQ(tree[1].descendants.size(), 1u);
  EXPECT_EQ(tree[1].descendants[0].str(), "EVQRB1");
}

TEST_F(EvolvingWorld, VerandhaeufigIsOneMutantInSoMany) {
  STAMMZ s = species(beetle());
  for (const uint8_t often : {1, 4}) {
    world->clear();
    world->seed(often);
    state->MUTATIONVAR.VERANDHAUFIG = often;
    for (int i = 0; i < 200; ++i) place(s, static_cast<int16_t>(100 + i * 5), 500, 0, 100);
    run(1);
    const std::size_t mutants = eventsOf(sim::Event::Kind::MUTATION).size();
    EXPECT_EQ(eventsOf(sim::Event::Kind::BIRTH).size(), 200u);
    if (often == 1) {
      EXPECT_EQ(mutants, 200u);
    } else {
      EXPECT_TRUE(mutants > 25 && mutants < 80) << mutants;
    }
  }
}

TEST_F(EvolvingWorld, WithAllWeightsZeroNoMutantIsMade) {
  noMutations();
  state->MUTATIONVAR.VERANDHAUFIG = 1;
  STAMMZ s = species(beetle());
  place(s, 700, 500, 0, 100);
  run(1);
  ASSERT_EQ(world->creatureCount(), 2u);
  EXPECT_EQ(world->creature(1).species->species, s);
  EXPECT_EQ(countList(state->STAMM), 1);
  EXPECT_EQ(state->MAXEVQRB, 1);
}

struct KindCase {
  MutationKind kind;
  int neurodes, arrows, lamps, diodes;  // what the change adds
};

std::ostream& operator<<(std::ostream& out, const KindCase& c) { return out << "kind " << static_cast<int>(c.kind); }

class MutationKinds : public EvolvingWorld, public ::testing::WithParamInterface<KindCase> {};

// Each kind alone: the mutant's network has that one change, and its file opens in the editor
// (LADEQUORB) with the same network and, translated, the same program.
TEST_P(MutationKinds, MakeTheirOneChangeAndTheMutantOpensInTheEditor) {
  const KindCase& c = GetParam();
  onlyKind(c.kind);
  state->MUTATIONVAR.VERANDHAUFIG = 1;
  STAMMZ parent = species(beetle());
  const test::NetworkPicture before = test::pictureOf(state->EDITIERE);
  place(parent, 700, 500, 0, 100);
  run(1);
  ASSERT_EQ(world->creatureCount(), 2u);
  const STAMMZ mutant = world->creature(1).species->species;
  ASSERT_NE(mutant, parent);
  const EDITTYP& network = *world->networks().networkOf(mutant);
  const test::NetworkPicture after = test::pictureOf(network);
  EXPECT_NE(after, before);
  EXPECT_EQ(after.neurodes.size(), before.neurodes.size() + c.neurodes);
  EXPECT_EQ(after.arrows.size(), before.arrows.size() + c.arrows);
  const auto count = [&](ARTEN art) {
    int n = 0;
    for (IOZ i = mutant->SENSOREN; i != nullptr; i = i->WEITER) n += i->ART == art;
    return n;
  };
  EXPECT_EQ(count(ARTEN::LICH), 1 + c.lamps);
  EXPECT_EQ(count(ARTEN::DIODE), 1 + c.diodes);
  EXPECT_EQ(test::pictureOf(state->EDITIERE), before);  // the parent's network stays as it was

  const auto file = world->networks().fileOf(mutant);
  ASSERT_TRUE(file.has_value());
  const std::vector<uint8_t> program = programOf(*mutant);
  writeFile(creatureFileName(mutant->NAME), *file);
  state->PICKVA.QUORB = mutant->NAME;
  world.reset();
  LADEQUORB();
  ASSERT_TRUE(GLEICH(state->EDITIERE.STAMM->NAME, NAMEN("EVQRB1")));
  const test::NetworkPicture loaded = test::pictureOf(state->EDITIERE);
  EXPECT_EQ(loaded.neurodes, after.neurodes);
  EXPECT_EQ(loaded.arrows, after.arrows);
  EXPECT_EQ(loaded.items, after.items);
  EXPECT_EQ(state->EDITIERE.STAMM->VORFAHREN[1].str(), "KAEFER");
  EXPECT_EQ(programOf(*state->EDITIERE.STAMM), program);
}

INSTANTIATE_TEST_SUITE_P(EachAlone, MutationKinds,
                         ::testing::Values(KindCase{MutationKind::NEURODENWERT, 0, 0, 0, 0},
                                           KindCase{MutationKind::PFEILART, 0, -1, 0, 0},  // this world's draw removes one
                                           KindCase{MutationKind::NEUPFEIL, 0, 1, 0, 0},
                                           KindCase{MutationKind::NEUNEUROD, 1, 1, 0, 0},  // splitting an arrow
                                           KindCase{MutationKind::ANDERELICHT, 0, 0, 0, 0},
                                           KindCase{MutationKind::ANDERESENSOR, 0, 0, 0, 0},
                                           KindCase{MutationKind::NEULICHT, 0, 1, 1, 0},
                                           KindCase{MutationKind::NEUSENSOR, 0, 1, 0, 1}));

TEST_F(EvolvingWorld, MutantNumbersGoPast255) {
  state->MUTATIONVAR.VERANDHAUFIG = 1;
  state->MAXEVQRB = 255;
  STAMMZ s = species(beetle());
  place(s, 700, 500, 0, 100);
  place(s, 900, 500, 0, 100);
  run(1);
  const auto mutations = eventsOf(sim::Event::Kind::MUTATION);
  ASSERT_EQ(mutations.size(), 2u);
  EXPECT_EQ(mutations[0]->species.str(), "EVQRB255");
  EXPECT_EQ(mutations[1]->species.str(), "EVQRB256");
  EXPECT_EQ(state->MAXEVQRB, 257);
}

TEST_F(EvolvingWorld, AnExtinctMutantLeavesTheLibraryAndTheHeap) {
  state->MUTATIONVAR.VERANDHAUFIG = 1;
  state->MUTATIONVAR.PROTOKOLL = true;
  STAMMZ s = species(beetle());
  place(s, 700, 500, 0, 100);
  world->removeCreature(0);  // the shared wire blocks are made once and stay
  const uint32_t free = machine->heap.memAvail();
  place(s, 700, 500, 0, 100);
  place(s, 900, 500, 0, 100);
  run(1);
  ASSERT_EQ(countList(state->STAMM), 3);
  // The second mutant is saved, so it stays in the library when its creature dies.
  const STAMMZ saved = world->creature(3).species->species;
  writeFile(creatureFileName(saved->NAME), *world->networks().fileOf(saved));
  noteSpeciesFile(*state, saved->NAME, (directory / creatureFileName(saved->NAME)).string());
  state->MUTATIONVAR.ENERGIEVERLOREN = 60;
  run(1);
  EXPECT_EQ(world->creatureCount(), 0u);
  ASSERT_EQ(countList(state->STAMM), 2);
  EXPECT_EQ(state->STAMM, saved);
  EXPECT_EQ(s->NACHKOMMEN[1].str(), "");  // the place of the extinct one is free again
  EXPECT_EQ(s->NACHKOMMEN[2].str(), "EVQRB2");
  world->forgetSpecies(saved);
  DELQUORBSTAMM(saved, false, false);
  EXPECT_EQ(machine->heap.memAvail(), free);

  const std::vector<uint8_t> bytes = fileBytes("QUORB.PRT");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "takt,ereignis,nummer,art,eltern\r\n"
            "0,lauf,,,\r\n"
            "0,geburt,1,KAEFER,\r\n"
            "0,geburt,2,KAEFER,\r\n"
            "0,geburt,3,KAEFER,\r\n"
            "1,geburt,4,EVQRB1,2\r\n"
            "1,mutation,4,EVQRB1,KAEFER\r\n"
            "1,geburt,5,EVQRB2,3\r\n"
            "1,mutation,5,EVQRB2,KAEFER\r\n"
            "2,tod,2,KAEFER,\r\n"
            "2,tod,3,KAEFER,\r\n"
            "2,tod,4,EVQRB1,\r\n"
            "2,tod,5,EVQRB2,\r\n");
}

// A species leaves the library when its last creature is gone only when it was made by evolution
// and has no creature file it was saved to.
TEST_F(EvolvingWorld, AMutantStaysInTheLibraryUntilItsLastCreatureIsGoneAndItsFileIsNot) {
  state->MUTATIONVAR.VERANDHAUFIG = 1;
  STAMMZ parent = species(beetle());
  place(parent, 700, 500, 0, 100);
  run(1);
  ASSERT_EQ(world->creatureCount(), 2u);
  const STAMMZ mutant = world->creature(1).species->species;
  place(mutant, 300, 300, 0, 50);
  const auto inLibrary = [&] { return librarySpecies(NAMEN("EVQRB1")) == mutant; };
  world->removeCreature(1);
  ASSERT_EQ(world->creature(1).species->species, mutant);
  EXPECT_TRUE(inLibrary());
  EXPECT_EQ(parent->NACHKOMMEN[1].str(), "EVQRB1");
  const std::string file = creatureFileName(mutant->NAME);
  writeFile(file, {0});
  noteSpeciesFile(*state, mutant->NAME, (directory / file).string());  // saved there
  world->removeCreature(1);
  EXPECT_TRUE(inLibrary());
  world->removeCreature(0);
  EXPECT_EQ(librarySpecies(NAMEN("KAEFER")), parent);
  std::filesystem::remove(directory / file);
  place(mutant, 300, 300, 0, 50);
  world->removeCreature(0);
  EXPECT_FALSE(inLibrary());
  EXPECT_EQ(countList(state->STAMM), 1);
  EXPECT_EQ(parent->NACHKOMMEN[1].str(), "");
  EXPECT_TRUE(test::libraryIndexInStep(*state));
}

TEST_F(EvolvingWorld, ClearingTheWorldTakesTheUnsavedMutantsAlong) {
  state->MUTATIONVAR.VERANDHAUFIG = 1;
  STAMMZ s = species(beetle());
  place(s, 700, 500, 0, 100);
  world->removeCreature(0);
  const uint32_t free = machine->heap.memAvail();
  place(s, 700, 500, 0, 100);
  run(5);
  EXPECT_GT(countList(state->STAMM), 1);
  world->clear();
  EXPECT_EQ(countList(state->STAMM), 1);
  EXPECT_EQ(machine->heap.memAvail(), free);
}

TEST_F(EvolvingWorld, ASeededEvolvingRunRepeats) {
  state->MUTATIONVAR.VERANDHAUFIG = 2;
  state->MUTATIONVAR.ENERGIEVERLOREN = 1;
  state->MUTATIONVAR.ABWANNTEILEN = 1000;
  STAMMZ s = species(beetle());
  const auto once = [&] {
    world->clear();
    world->seed(77);
    state->MAXEVQRB = 1;
    world->placeLamp(800, 500);
    for (int i = 0; i < 6; ++i) place(s, static_cast<int16_t>(700 + 30 * i), 480, static_cast<int16_t>(60 * i), 900);
    return runLogged(25);
  };
  const std::vector<std::string> first = once();
  EXPECT_GT(std::count_if(first.begin(), first.end(), [](const std::string& l) { return l.find("EVQRB") != std::string::npos; }), 0);
  EXPECT_EQ(once(), first);
}

TEST_F(EvolvingWorld, TheAlarmComesWhenTimerReachesAlarm) {
  state->MUTATIONVAR.ALARM = 3;
  state->MUTATIONVAR.TIMER = 0;
  std::vector<bool> alarms;
  for (int t = 0; t < 4; ++t) {
    world->step();
    alarms.push_back(world->alarmReached());
  }
  EXPECT_EQ(alarms, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(state->MUTATIONVAR.TIMER, 4);
  state->MUTATIONVAR.TIMER = std::numeric_limits<int32_t>::max();
  world->step();
  EXPECT_EQ(state->MUTATIONVAR.TIMER, std::numeric_limits<int32_t>::max());
}

TEST_F(EvolvingWorld, CreatureNumbersStartAgainAt1PastTheLiving) {
  state->MUTATIONVAR.EVOLUTIONSART = 0;
  STAMMZ s = species(beetle());
  world->continueNumbering(65534);
  EXPECT_EQ(place(s, 100, 100)->QUORBNUMMER, 65535);
  EXPECT_EQ(place(s, 110, 100)->QUORBNUMMER, 1);
  EXPECT_EQ(state->MAXNUMMER, 1);
  world->continueNumbering(65535);
  EXPECT_EQ(place(s, 120, 100)->QUORBNUMMER, 2);  // 1 is alive
  world->removeCreature(1);
  world->continueNumbering(0);
  EXPECT_EQ(place(s, 130, 100)->QUORBNUMMER, 1);
}

TEST_F(EvolvingWorld, EnergyAndRatingSaturate) {
  noMutations();
  state->MUTATIONVAR.EVOLUTIONSART = 0;
  STAMMZ s = species(beetle());
  s->BEWERTUNG = 65534;
  world->placeLamp(700, 500);
  place(s, 700, 500, 0, std::numeric_limits<int32_t>::max() - 10);
  place(s, 800, 500);
  run(1);
  EXPECT_EQ(world->creature(0).record->ENERGIE, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(s->BEWERTUNG, 65535);
}

TEST_F(EvolvingWorld, SpeciesCountsSumTheirCreatures) {
  noMutations();
  STAMMZ a = species(beetle());
  Net other = beetle();
  other.name = "ANDERE";
  STAMMZ b = species(other);
  place(a, 100, 100, 0, 10);
  place(b, 200, 100, 0, 20);
  place(a, 300, 100, 0, 30);
  const auto counts = world->speciesCounts();
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].species, a);
  EXPECT_EQ(counts[0].creatures, 2u);
  EXPECT_EQ(counts[0].energy, 40);
  EXPECT_EQ(counts[1].species, b);
  EXPECT_EQ(counts[1].energy, 20);
  EXPECT_EQ(world->livingSpecies(), 2u);
  for (const std::size_t left : {2u, 2u, 1u, 0u}) {
    EXPECT_EQ(world->livingSpecies(), world->speciesCounts().size());
    EXPECT_EQ(world->livingSpecies(), left) << world->creatureCount() << " creatures";
    if (world->creatureCount() > 0) world->removeCreature(world->creatureCount() - 1);
  }
}

// A species read for a world comes from its file alone: the edited creature stays as it was, and the
// species is written back byte for byte.
TEST_F(EvolvingWorld, ASpeciesReadForAWorldLeavesTheEditorAlone) {
  species(beetle());
  state->VERAND = true;
  const test::NetworkPicture edited = test::pictureOf(state->EDITIERE);
  const STAMMZ editedSpecies = state->EDITIERE.STAMM;
  Net other = test::vehicle(true, false);
  other.name = "FREMD";
  const std::vector<uint8_t> file = test::creatureFileOf(other);
  writeFile("FREMD.QRB", file);
  const std::string text = "quorb FREMD 700 500\n";
  writeFile("WELT.WLT", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(sim::loadWorldFile(*world, "WELT.WLT").problem.none());
  EXPECT_EQ(state->EDITIERE.STAMM, editedSpecies);
  EXPECT_EQ(test::pictureOf(state->EDITIERE), edited);
  EXPECT_TRUE(state->VERAND);
  const STAMMZ fremd = world->creature(0).species->species;
  EXPECT_EQ(fremd->NAME.str(), "FREMD");
  EXPECT_EQ(world->networks().fileOf(fremd), file);
}

// Two evolving worlds side by side, each on a program state, library and settings of its own: each
// gives the run it gives alone (the first's alone while its state was the running program's), and
// its mutants join its own library under its own name.
TEST_F(EvolvingWorld, TwoWorldsOnStatesOfTheirOwnRunSideBySide) {
  struct Run {
    const char* prefix;
    uint8_t often;
    uint16_t loss;
    uint64_t seed;
  };
  const Run runs[] = {{"ALPHA", 2, 1, 77}, {"BETA", 1, 3, 5}};
  std::vector<sim::Simulation*> worlds = {world.get()};
  std::vector<STAMMZ> kinds;
  const auto setUp = [&](QUORBBIB& q, const Run& r) {
    setMutationStartValues(q.MUTATIONVAR);
    MUTATIONSTYP& m = q.MUTATIONVAR;
    m.EVOLUTIONSART = 1;
    m.ABWANNTEILEN = 1000;
    m.VERANDHAUFIG = r.often;
    m.ENERGIEVERLOREN = r.loss;
    m.EVQRBNAME = r.prefix;
    kinds.push_back(test::buildSpecies(beetle()));
  };
  const auto start = [&](std::size_t w) {
    worlds[w]->clear();
    worlds[w]->seed(runs[w].seed);
    worlds[w]->state().MAXEVQRB = 1;
    worlds[w]->placeLamp(800, 500);
    for (int i = 0; i < 6; ++i)
      worlds[w]->placeCreature(kinds[w], static_cast<int16_t>(700 + 30 * i), 480, static_cast<int16_t>(60 * i), 900);
  };
  const auto tick = [&](std::size_t w, std::vector<std::string>& log) {
    worlds[w]->step();
    for (const sim::Event& e : worlds[w]->events())
      if (e.kind != sim::Event::Kind::ACTOR)
        log.push_back(std::to_string(e.tick) + " " + std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.number) +
                      " " + e.species.str());
    for (std::size_t i = 0; i < worlds[w]->creatureCount(); ++i) {
      const POSITIONSBIBLIOTHEK& r = *worlds[w]->creature(i).record;
      log.push_back(std::to_string(r.X) + "," + std::to_string(r.Y) + " " + std::to_string(r.ENERGIE));
    }
  };
  constexpr int TICKS = 25;
  std::vector<std::string> alone[2], together[2];
  const auto runAlone = [&](std::size_t w) {
    start(w);
    for (int t = 0; t < TICKS; ++t) tick(w, alone[w]);
  };
  setUp(*state, runs[0]);
  runAlone(0);
  QUORBBIB other;  // from here on the running program's state
  setUp(other, runs[1]);
  sim::Simulation second({other, machine->files, editedCreatureOf(other)});
  worlds.push_back(&second);
  runAlone(1);
  start(0);
  start(1);
  for (int t = 0; t < TICKS; ++t)
    for (std::size_t w = 0; w < 2; ++w) tick(w, together[w]);
  EXPECT_NE(alone[0], alone[1]);
  for (std::size_t w = 0; w < 2; ++w) {
    EXPECT_EQ(together[w], alone[w]) << "world " << w;
    const QUORBBIB& q = worlds[w]->state();
    EXPECT_EQ(q.MUTATIONVAR.TIMER, 2 * TICKS);
    EXPECT_GT(q.MAXEVQRB, 1);
    // Every species of the library is the state's own beetle or one of its own mutants.
    for (STAMMZ s = q.STAMM; s != nullptr; s = s->WEITER)
      EXPECT_TRUE(s == kinds[w] || s->NAME.str().starts_with(runs[w].prefix)) << s->NAME.str() << " in world " << w;
    std::size_t placed = 0;
    for (POSITZ p = q.POSITION; p != nullptr; p = p->WEITER) ++placed;
    EXPECT_EQ(placed, worlds[w]->creatureCount());
  }
}

// A world knows the edited creature it is handed, with the editor's place as it is when asked, and
// no other: on a world handed none, the state's edited species has no network, and a division of
// it makes no mutant.
TEST_F(EvolvingWorld, AWorldKnowsOnlyTheEditedCreatureItIsHanded) {
  state->MUTATIONVAR.VERANDHAUFIG = 1;
  const STAMMZ edited = species(beetle());
  state->SEITENX = 7;
  state->Y = 3;
  EXPECT_EQ(world->networks().networkOf(edited), &state->EDITIERE);
  EXPECT_EQ(world->networks().placeOf(edited).SEITENX, 7);
  state->SEITENX = 9;  // the editor moved on
  EXPECT_EQ(world->networks().placeOf(edited).SEITENX, 9);
  EXPECT_EQ(world->networks().placeOf(edited).Y, 3);
  EXPECT_EQ(world->networks().fileOf(edited), creatureFileBytes());
  world.reset();
  sim::Simulation unedited({*state, machine->files, {}});
  EXPECT_FALSE(unedited.networks().isEdited(edited));
  EXPECT_EQ(unedited.networks().networkOf(edited), nullptr);
  EXPECT_FALSE(unedited.networks().fileOf(edited).has_value());
  unedited.placeCreature(edited, 700, 500, 0, 100);
  unedited.step();
  ASSERT_EQ(unedited.creatureCount(), 2u);
  EXPECT_EQ(unedited.creature(1).species->species, edited);
  EXPECT_EQ(state->STAMM, edited);  // no mutant joined the library
}

}  // namespace
}  // namespace quorb
