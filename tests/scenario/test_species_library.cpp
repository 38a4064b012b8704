#include <gtest/gtest.h>

#include "dialogs/species_dialogs.h"
#include "scenario/editor_fixture.h"
#include "species/species_library.h"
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
