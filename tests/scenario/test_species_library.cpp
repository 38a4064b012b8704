#include <gtest/gtest.h>

#include "dialogs/species_dialogs.h"
#include "model/text.h"
#include "scenario/editor_fixture.h"
#include "species/species_library.h"
#include "world/world.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

class SpeciesLibraryTest : public EditorFixture {
 protected:
  // A new edited species named `name` at the head of the library.
  STAMMZ newSpecies(const std::string& name, bool creature = true) {
    state->PICKVA.QUORB = name;
    EDITINST();
    state->EDITIERE.STAMM->QUORBART = creature;
    return state->EDITIERE.STAMM;
  }
  POSITZ placeCreature(const std::string& species, int16_t x, int16_t y) {
    POSITZ c = pushFront(state->POSITION, allocate<POSITIONSBIBLIOTHEK>());
    c->NAME = species;
    c->X = x;
    c->Y = y;
    return c;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (STAMMZ s = state->STAMM; s != nullptr; s = s->WEITER) out.push_back(s->NAME.str());
    return out;
  }
  int creatures() const {
    int n = 0;
    for (POSITZ c = state->POSITION; c != nullptr; c = c->WEITER) ++n;
    return n;
  }
  BYTEZ newByteRecord() {
    return pushFront(state->BYTEHANDLE, allocate<BYTETYP>());
  }
};

// A library filled as a table's case says: species named from `shared` (the first eight characters
// of the edited one's name, as GLEICH sees them) or from "ART", every so many a program, most with
// a creature in the world, and the edited species placed among them.
struct Filling {
  int species;
  int sharedEvery, programEvery;  // 0: none
  int editedAt;                   // species linked before the edited one
  const char* edited;
  bool editedProgram;
  const char* shared;
};

// What a removal left: the library in order, the creatures' names in order, the heap given back,
// and whether the learning data of a removed species went.
struct Outcome {
  std::size_t had = 0;
  std::vector<std::string> library, creatures;
  uint32_t freed = 0;
  bool learningGone = false;
  bool operator==(const Outcome&) const = default;
};

class LibraryFillingTest : public SpeciesLibraryTest {
 protected:
  void fill(const Filling& f) {
    for (int i = 0; i < f.species; ++i) {
      if (i == f.editedAt) newSpecies(f.edited, !f.editedProgram);
      const bool shared = f.sharedEvery != 0 && i % f.sharedEvery == 0;
      // "ART X1", "ART X11", ... are GLEICH: the creatures of one go with another.
      const std::string name = (shared ? f.shared : i % 10 == 1 ? "ART X" : "ART") + std::to_string(i);
      STAMMZ s = newSpeciesRecord(name);
      s->QUORBART = f.programEvery == 0 || i % f.programEvery != 1;
      linkSpecies(*state, s);
      if (i % 3 != 2) placeCreature(name, static_cast<int16_t>(i), 0);
    }
    if (f.editedAt >= f.species) newSpecies(f.edited, !f.editedProgram);
    state->PICKVA.QUORB = f.edited;
    state->LERN = allocate<LERNTYP>();
    state->LERN->NAME = f.sharedEvery != 0 ? std::string(f.shared) + "0" : "ART X1";
  }
  // The library holds a new edited species ANT alone, the world nothing, and no learning data.
  void startAnew() {
    takeDownWhere(*state, [](const POSITIONSBIBLIOTHEK&) { return true; });
    while (state->STAMM != nullptr) DELQUORBSTAMM(*state, state->STAMM, false, true);
    LOSCHEALTLERN();
    newSpecies("ANT");
  }
  template <class Removal>
  Outcome outcome(const Filling& f, Removal removal) {
    startAnew();
    fill(f);
    const std::size_t had = names().size();
    const uint32_t before = machine->heap.memAvail();
    removal();
    Outcome o{had, names(), {}, machine->heap.memAvail() - before, state->LERN == nullptr};
    for (POSITZ c = state->POSITION; c != nullptr; c = c->WEITER) o.creatures.push_back(c->NAME.str());
    EXPECT_TRUE(libraryIndexInStep(*state));
    return o;
  }
};

// The removal as a walk over the library does it, for comparison.
void removedByAWalk() {
  QUORBBIB& q = quorbbib();
  const STAMMZ edited = q.EDITIERE.STAMM;
  const NAMEN prefix = q.PICKVA.QUORB.view().substr(0, 8);
  for (STAMMZ species = q.STAMM; species != nullptr;) {
    const STAMMZ next = species->WEITER;
    if (species != edited && GLEICH(species->NAME.view().substr(0, 8), prefix)) DELQUORBSTAMM(q, species, false, false);
    species = next;
  }
  const bool editedIsCreature = edited == nullptr || edited->QUORBART;
  for (STAMMZ species = q.STAMM; species != nullptr;) {
    const STAMMZ next = species->WEITER;
    if (species != edited && (!editedIsCreature || !species->QUORBART)) DELQUORBSTAMM(q, species, true, false);
    species = next;
  }
}

TEST_F(LibraryFillingTest, LoschunnotigRemovesWhatAWalkOverTheLibraryRemoved) {
  const Filling cases[] = {
      {0, 0, 0, 0, "KAEFER", false, ""},
      {1, 1, 0, 1, "KAEFERXY", false, "KAEFERXY"},
      {50, 7, 0, 50, "KAEFERXY", false, "KAEFERXY"},
      {200, 3, 5, 120, "KAEFERXY", false, "kaeferXY"},
      {200, 0, 4, 200, "PROG", true, ""},
      {150, 4, 6, 30, "PROGRAMM", true, "programm"},
      {120, 2, 9, 60, "AB CD", false, "ab xy"},  // the same up to the first blank
      {120, 5, 3, 0, "VIELENAMEN", false, "VIELENAM"},
      {300, 0, 4, 150, "NEU", false, ""},
  };
  for (const Filling& f : cases) {
    SCOPED_TRACE(std::string(f.edited) + " among " + std::to_string(f.species));
    const Outcome walked = outcome(f, removedByAWalk);
    const Outcome removed = outcome(f, LOSCHUNNOTIG);
    EXPECT_EQ(removed, walked);
    EXPECT_EQ(removed.library.size() < removed.had, f.species > 0);
  }
}

TEST_F(SpeciesLibraryTest, TheKindDialogTogglesOnEveryOtherKey) {
  const struct {
    void (*keys)(ScriptedHost&);
    bool creature;
  } cases[] = {
      {[](ScriptedHost& h) { h.key(key::ENTER); }, true},
      {[](ScriptedHost& h) { h.type("x").key(key::ESC); }, false},
      {[](ScriptedHost& h) { h.type("x").extended(key::DOWN).key(key::ESC); }, true},
      {[](ScriptedHost& h) { h.extended(key::F1).key(key::ENTER); }, false},
  };
  for (const auto& c : cases) {
    c.keys(host);
    state->EDITIERE.STAMM->QUORBART = true;
    ART();
    EXPECT_EQ(state->EDITIERE.STAMM->QUORBART, c.creature);
    EXPECT_EQ(state->FENST, nullptr);
  }
}

// The kind dialog in a large library: a creature keeps the creatures' species and takes the
// programs with their creatures; a program takes all others.
TEST_F(SpeciesLibraryTest, TheKindDialogInALargeLibrary) {
  std::vector<std::string> creatureSpecies;
  for (int i = 0; i < 600; ++i) {
    STAMMZ s = newSpeciesRecord("ART" + std::to_string(i));
    s->QUORBART = i % 50 != 7;
    linkSpecies(*state, s);
    placeCreature(s->NAME.str(), static_cast<int16_t>(i), 0);
    if (s->QUORBART) creatureSpecies.insert(creatureSpecies.begin(), s->NAME.str());
  }
  newSpecies("NEU");
  host.key(key::ENTER);
  ART();
  creatureSpecies.insert(creatureSpecies.begin(), "NEU");
  creatureSpecies.push_back("ANT");
  EXPECT_EQ(names(), creatureSpecies);
  EXPECT_EQ(creatures(), 600 - 12);
  EXPECT_TRUE(libraryIndexInStep(*state));
  host.type("x").key(key::ENTER);
  ART();
  EXPECT_EQ(names(), (std::vector<std::string>{"NEU"}));
  EXPECT_EQ(creatures(), 0);
  EXPECT_TRUE(libraryIndexInStep(*state));
}

TEST_F(SpeciesLibraryTest, LoadingANewerVersionReplacesTheOlderOneAndKeepsItsCreatures) {
  newSpecies("KAEFER12");
  placeCreature("KAEFER12", 1, 1);
  newSpecies("SPINNE");
  placeCreature("SPINNE", 2, 2);
  newSpecies("KAEFER1234");  // the same first eight characters
  LOSCHUNNOTIG();
  EXPECT_EQ(names(), (std::vector<std::string>{"KAEFER1234", "SPINNE", "ANT"}));
  EXPECT_EQ(creatures(), 2);
  EXPECT_EQ(librarySpecies(*state, NAMEN("KAEFER12")), nullptr);
  EXPECT_TRUE(libraryIndexInStep(*state));
}

TEST_F(SpeciesLibraryTest, AProgramSpeciesStandsAloneAndTakesAllCreaturesFromTheWorld) {
  newSpecies("SPINNE");
  placeCreature("SPINNE", 2, 2);
  placeCreature("SPINNE", 3, 3);
  newSpecies("ALTPROG", false);
  newSpecies("KAEFER");  // a creature: programs go, creatures stay
  LOSCHUNNOTIG();
  EXPECT_EQ(names(), (std::vector<std::string>{"KAEFER", "SPINNE", "ANT"}));
  newSpecies("PROG", false);
  LOSCHUNNOTIG();
  EXPECT_EQ(names(), (std::vector<std::string>{"PROG"}));
  EXPECT_EQ(creatures(), 0);
  EXPECT_EQ(state->AKTPOS, nullptr);
  EXPECT_TRUE(libraryIndexInStep(*state));
}

TEST_F(SpeciesLibraryTest, TheEditedSpeciesStaysButItsLearningDataGoes) {
  LERNTYPZ lern = allocate<LERNTYP>();
  lern->NAME = "ant";
  lern->LERNEIN = allocate<LERNENTYP>();
  lern->LERNEIN->EINAUS = allocate<LERNTEXT>();
  state->LERN = lern;
  DELQUORBSTAMM(state->EDITIERE.STAMM, true, false);
  EXPECT_EQ(state->LERN, nullptr);
  EXPECT_EQ(names(), (std::vector<std::string>{"ANT"}));
  DELQUORBSTAMM(state->EDITIERE.STAMM, false, true);  // the modules may remove it
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(state->EDITIERE.STAMM, nullptr);
}

TEST_F(SpeciesLibraryTest, ByteRecordsGoWhenNoRemainingSpeciesRefersToThem) {
  STAMMZ old = newSpecies("ALT");
  BYTEZ own = newByteRecord();
  BYTEZ shared = newByteRecord();
  for (BYTEZ b : {own, shared}) {
    IOZ bit = addItem(ARTEN::BYT, "0X", 0, 0);
    bit->BYTEHAND = b;
  }
  newSpecies("NEU");
  addItem(ARTEN::BYTAUS, "0Y", 0, 0)->BYTEHAND = shared;
  const uint32_t before = machine->heap.memAvail();
  DELQUORBSTAMM(old, false, false);
  EXPECT_EQ(state->BYTEHANDLE, shared);
  EXPECT_EQ(shared->WEITER, nullptr);
  EXPECT_GT(machine->heap.memAvail(), before);
}

// Byte records leave their list from wherever they stand in it, records made before and after them
// staying in their order.
TEST_F(SpeciesLibraryTest, ByteRecordsLeaveTheListWhereverTheyStand) {
  const auto list = [this] {
    std::vector<BYTEZ> records;
    for (BYTEZ b = state->BYTEHANDLE; b != nullptr; b = b->WEITER) records.push_back(b);
    return records;
  };
  const std::vector<BYTEZ> before = list();
  STAMMZ old = newSpecies("ALT");
  const BYTEZ first = newByteRecord();
  addItem(ARTEN::BYT, "0X", 0, 0)->BYTEHAND = first;
  addItem(ARTEN::BYT, "1X", 1, 0)->BYTEHAND = first;
  state->HILFBYTEHANDLE = newByteRecord();
  addItem(ARTEN::BYTAUS, "0Y", 2, 0)->BYTEHAND = state->HILFBYTEHANDLE;
  STAMMZ other = newSpecies("ANDERE");
  const BYTEZ others = newByteRecord();
  addItem(ARTEN::BYT, "0Z", 0, 0)->BYTEHAND = others;
  newSpecies("NEU");
  const BYTEZ unused = newByteRecord();
  DELQUORBSTAMM(old, false, false);
  EXPECT_EQ(state->HILFBYTEHANDLE, nullptr);
  const BYTEZ later = newByteRecord();
  EXPECT_EQ(list().size(), before.size() + 3);
  DELQUORBSTAMM(other, false, false);
  std::vector<BYTEZ> expected = {later, unused};
  expected.insert(expected.end(), before.begin(), before.end());
  EXPECT_EQ(list(), expected);
  EXPECT_TRUE(libraryIndexInStep(*state));
}

// A species renamed takes its place among those of its new name by its place in the library: the
// first of them is found, and the next when that one goes.
TEST_F(SpeciesLibraryTest, ARenamedSpeciesIsFoundByItsPlaceInTheLibrary) {
  STAMMZ oldest = newSpecies("EINS");
  STAMMZ middle = newSpecies("ZWEI");
  STAMMZ newest = newSpecies("DREI");
  renameSpecies(*state, oldest, "zwei");
  EXPECT_EQ(librarySpecies(*state, "ZWEI"), middle);
  renameSpecies(*state, newest, "Zwei ");
  EXPECT_EQ(librarySpecies(*state, "ZWEI"), newest);
  EXPECT_TRUE(libraryIndexInStep(*state));
  for (STAMMZ next : {middle, oldest}) {
    DELQUORBSTAMM(*state, librarySpecies(*state, "ZWEI"), false, true);
    EXPECT_EQ(librarySpecies(*state, "ZWEI"), next);
  }
  EXPECT_EQ(librarySpecies(*state, "DREI"), nullptr);
  EXPECT_TRUE(libraryIndexInStep(*state));
}

// Renames to names others have, wherever they stand in libraries of several fillings: every look-up
// answers as a walk over the library would, after each rename and after each of ten removals.
TEST_F(LibraryFillingTest, RenamesToSharedNamesAnswerAsAWalk) {
  const struct {
    Filling filling;
    std::vector<std::pair<int, int>> renames;  // the species at that place takes the name of the other's
  } cases[] = {
      {{10, 3, 0, 10, "KAEFERXY", false, "KAEFERXY"}, {{0, 9}, {9, 0}, {5, 6}}},
      {{200, 7, 11, 100, "KAEFERXY", false, "kaeferxy"}, {{0, 199}, {1, 199}, {150, 3}, {199, 0}, {100, 101}}},
      {{300, 0, 0, 0, "NEU", false, ""}, {{0, 299}, {299, 1}, {150, 151}, {151, 150}, {2, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.filling.species) + " species");
    startAnew();
    fill(c.filling);
    const auto at = [this](int place) {
      STAMMZ s = state->STAMM;
      for (int i = 0; i < place; ++i) s = s->WEITER;
      return s;
    };
    for (const auto& [renamed, named] : c.renames) {
      renameSpecies(*state, at(renamed), at(named)->NAME);
      ASSERT_TRUE(libraryIndexInStep(*state));
    }
    for (int removal = 0; removal < 10; ++removal) {
      DELQUORBSTAMM(*state, at(static_cast<int>(names().size()) / 2), false, true);
      ASSERT_TRUE(libraryIndexInStep(*state));
    }
  }
}

// A species in the library already is not linked again: the list would run round in a circle.
TEST_F(SpeciesLibraryTest, ASpeciesIsLinkedOnce) {
  STAMMZ second = newSpecies("ZWEI");
  STAMMZ ant = second->WEITER;
  ASSERT_EQ(linkSpecies(*state, ant), nullptr);
  EXPECT_EQ(state->STAMM, second);
  EXPECT_EQ(names(), (std::vector<std::string>{"ZWEI", "ANT"}));
  EXPECT_TRUE(libraryIndexInStep(*state));
}

TEST_F(SpeciesLibraryTest, ASpeciesNotInTheLibraryIsIgnored) {
  STAMMBIBLIOTHEK stranger;
  DELQUORBSTAMM(&stranger, true, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"ANT"}));
}

TEST_F(SpeciesLibraryTest, ASpeciesIsFoundByItsWholeNameBlindToCaseAndTrailingBlanks) {
  STAMMZ first = newSpecies("AB CD");
  STAMMZ second = newSpecies("AB XY");  // the same up to the first blank
  const struct {
    const char* name;
    STAMMZ found;
  } cases[] = {
      {"AB CD", first}, {"ab cd   ", first}, {"Ab Xy ", second}, {"AB", nullptr}, {"AB CDE", nullptr}, {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(librarySpecies(c.name), c.found) << c.name;
}

}  // namespace
}  // namespace quorb::test
