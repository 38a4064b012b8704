// Mutant species: names, ancestry, descendants, births, and removal once extinct.
#include <gtest/gtest.h>

#include "evolution/mutant_species.h"
#include "evolution/networks.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/state.h"
#include "platform/machine.h"

namespace quorb::test {
namespace {

// Every test starts from the beetle as parent, with a look of its own (12 and 3) and the counter
// at 1, so that the first mutant is EVQRB1 unless the test moves the counter.
class MutantSpeciesTest : public EvolutionFixture {
 protected:
  MutantSpeciesTest() {
    setMutationStartValues(state->MUTATIONVAR);
    state->MAXEVQRB = 1;
    buildBeetle();
    parent = state->EDITIERE.STAMM;
    parent->FARBE = 12;
    parent->MUSTER = 3;
  }
  // A mutant from a species record of its own, as the copy of the parent's network brings it.
  STAMMZ mutant() { return makeMutantSpecies(parent, allocate<STAMMBIBLIOTHEK>()); }
  // Lists every place in order, with an empty string for a free one, so a comparison checks the
  // position as well as the name.
  std::vector<std::string> descendants() const {
    std::vector<std::string> names;
    for (const NAMEN& n : parent->NACHKOMMEN) names.push_back(n.str());
    return names;
  }

  STAMMZ parent = nullptr;
};

TEST_F(MutantSpeciesTest, NamesKeepTheNumberWithinTheFileName) {
  const struct {
    const char* prefix;
    uint16_t number;
    const char* name;
  } cases[] = {
      {"EVQRB", 1, "EVQRB1"},       {"EVQRB", 255, "EVQRB255"},  {"EVQRB", 256, "EVQRB256"},
      {"EVQRB", 999, "EVQRB999"},   {"EVQRB", 1000, "EVQR1000"}, {"EVQRB", 65535, "EVQ65535"},
      {"MUTANTENSTAMM", 7, "MUTANTE7"}, {"AB ", 3, "AB3"},       {"", 12, "12"},
  };
  // The digits stay whole and the prefix gives way once the name would pass eight characters:
  // EVQRB with 1000 would make nine, so the B goes. A trailing blank in the prefix is dropped too.
  for (const auto& f : cases) EXPECT_EQ(mutantName(f.prefix, f.number), f.name);
}

TEST_F(MutantSpeciesTest, AMutantTakesTheNextNumberItsAncestryAndTheParentsLook) {
  // From 255 the second number is 256, which no longer fits in one byte.
  state->MAXEVQRB = 255;
  STAMMZ first = mutant();
  STAMMZ second = mutant();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(state->STAMM, second);
  // New species go to the head of the list, so the later mutant points to the earlier one.
  EXPECT_EQ(second->WEITER, first);
  EXPECT_EQ(first->NAME.str(), "EVQRB255");
  EXPECT_EQ(second->NAME.str(), "EVQRB256");
  EXPECT_EQ(state->MAXEVQRB, 257);
  EXPECT_EQ(second->VORFAHREN[1].str(), "KAEFER");
  EXPECT_EQ(second->VORFAHREN[2].str(), "UNBEKANNT");
  EXPECT_EQ(second->FARBE, 12);
  EXPECT_EQ(second->MUSTER, 3);
  EXPECT_TRUE(second->QUORBART);
  EXPECT_EQ(second->BEWERTUNG, 0);
  ASSERT_NE(second->PROGRAMM, nullptr);
  EXPECT_EQ(second->PROGRAMM->PROG[2], 255);
  EXPECT_EQ(state->EDITIERE.STAMM, parent);
  EXPECT_EQ(descendants(), (std::vector<std::string>{"EVQRB255", "EVQRB256", "", "", ""}));
}

TEST_F(MutantSpeciesTest, TheCounterGoesOnFrom65535To1AndPassesOverNamesInUse) {
  state->MAXEVQRB = 65535;
  EXPECT_EQ(mutant()->NAME.str(), "EVQ65535");
  EXPECT_EQ(state->MAXEVQRB, 1);
  newSpecies("EVQRB1", true);
  state->EDITIERE.STAMM = parent;
  EXPECT_EQ(mutant()->NAME.str(), "EVQRB2");
}

TEST_F(MutantSpeciesTest, FiveDescendantsFillTheParentsPlacesAndAnExtinctOneFreesItsPlace) {
  std::vector<STAMMZ> mutants;
  // Six mutants for five places: the sixth finds none free and is not listed, yet it still names
  // KAEFER as its ancestor.
  for (int i = 0; i < 6; ++i) mutants.push_back(mutant());
  EXPECT_EQ(descendants(), (std::vector<std::string>{"EVQRB1", "EVQRB2", "EVQRB3", "EVQRB4", "EVQRB5"}));
  EXPECT_EQ(mutants[5]->VORFAHREN[1].str(), "KAEFER");
  removeExtinct(*state, mutants[1]);
  EXPECT_EQ(descendants(), (std::vector<std::string>{"EVQRB1", "", "EVQRB3", "EVQRB4", "EVQRB5"}));
  // The seventh mutant takes the gap that EVQRB2 left, and the other names keep their positions.
  mutant();
  EXPECT_EQ(descendants(), (std::vector<std::string>{"EVQRB1", "EVQRB7", "EVQRB3", "EVQRB4", "EVQRB5"}));
}

TEST_F(MutantSpeciesTest, BirthsCountUpTo65535) {
  STAMMZ species = mutant();
  noteBirth(species);
  noteBirth(species);
  EXPECT_EQ(species->BEWERTUNG, 2);
  // One birth leads from 65534 to 65535, and the next must leave it there instead of starting
  // again at 0.
  species->BEWERTUNG = 65534;
  noteBirth(species);
  noteBirth(species);
  EXPECT_EQ(species->BEWERTUNG, 65535);
}

}  // namespace
}  // namespace quorb::test
