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

class MutantSpeciesTest : public EvolutionFixture {
 protected:
  MutantSpeciesTest() {
    setMutationStartValues(state->MUTATIONVAR);
    state->MAXEVQRB = 1;
    kaefer();
    eltern = state->EDITIERE.STAMM;
    eltern->FARBE = 12;
    eltern->MUSTER = 3;
  }
  // A mutant from a species record of its own, as the copy of the parent's network brings it.
  STAMMZ mutant() { return makeMutantSpecies(eltern, allocate<STAMMBIBLIOTHEK>()); }
  std::vector<std::string> nachkommen() const {
    std::vector<std::string> namen;
    for (const NAMEN& n : eltern->NACHKOMMEN) namen.push_back(n.str());
    return namen;
  }
  void lebendig(const std::string& name) {
    POSITZ p = allocate<POSITIONSBIBLIOTHEK>();
    p->NAME = name;
    p->WEITER = state->POSITION;
    state->POSITION = p;
  }
  bool imArchiv(STAMMZ art) const {
    for (STAMMZ s = state->STAMM; s != nullptr; s = s->WEITER)
      if (s == art) return true;
    return false;
  }

  STAMMZ eltern = nullptr;
};

TEST_F(MutantSpeciesTest, NamesKeepTheNumberWithinTheFileName) {
  const struct {
    const char* praefix;
    uint16_t nummer;
    const char* name;
  } faelle[] = {
      {"EVQRB", 1, "EVQRB1"},       {"EVQRB", 255, "EVQRB255"},  {"EVQRB", 256, "EVQRB256"},
      {"EVQRB", 999, "EVQRB999"},   {"EVQRB", 1000, "EVQR1000"}, {"EVQRB", 65535, "EVQ65535"},
      {"MUTANTENSTAMM", 7, "MUTANTE7"}, {"AB ", 3, "AB3"},       {"", 12, "12"},
  };
  for (const auto& f : faelle) EXPECT_EQ(mutantenName(f.praefix, f.nummer), f.name);
}

TEST_F(MutantSpeciesTest, AMutantTakesTheNextNumberItsAncestryAndTheParentsLook) {
  state->MAXEVQRB = 255;
  STAMMZ erster = mutant();
  STAMMZ zweiter = mutant();
  ASSERT_NE(zweiter, nullptr);
  EXPECT_EQ(state->STAMM, zweiter);
  EXPECT_EQ(zweiter->WEITER, erster);
  EXPECT_EQ(erster->NAME.str(), "EVQRB255");
  EXPECT_EQ(zweiter->NAME.str(), "EVQRB256");
  EXPECT_EQ(state->MAXEVQRB, 257);
  EXPECT_EQ(zweiter->VORFAHREN[1].str(), "KAEFER");
  EXPECT_EQ(zweiter->VORFAHREN[2].str(), "UNBEKANNT");
  EXPECT_EQ(zweiter->FARBE, 12);
  EXPECT_EQ(zweiter->MUSTER, 3);
  EXPECT_TRUE(zweiter->QUORBART);
  EXPECT_EQ(zweiter->BEWERTUNG, 0);
  ASSERT_NE(zweiter->PROGRAMM, nullptr);
  EXPECT_EQ(zweiter->PROGRAMM->PROG[2], 255);
  EXPECT_EQ(state->EDITIERE.STAMM, eltern);
  EXPECT_EQ(nachkommen(), (std::vector<std::string>{"EVQRB255", "EVQRB256", "", "", ""}));
}

TEST_F(MutantSpeciesTest, TheCounterGoesOnFrom65535To1AndPassesOverNamesInUse) {
  state->MAXEVQRB = 65535;
  EXPECT_EQ(mutant()->NAME.str(), "EVQ65535");
  EXPECT_EQ(state->MAXEVQRB, 1);
  neueArt("EVQRB1", true);
  state->EDITIERE.STAMM = eltern;
  EXPECT_EQ(mutant()->NAME.str(), "EVQRB2");
}

TEST_F(MutantSpeciesTest, FiveDescendantsFillTheParentsPlacesAndAnExtinctOneFreesItsPlace) {
  std::vector<STAMMZ> mutanten;
  for (int i = 0; i < 6; ++i) mutanten.push_back(mutant());
  EXPECT_EQ(nachkommen(), (std::vector<std::string>{"EVQRB1", "EVQRB2", "EVQRB3", "EVQRB4", "EVQRB5"}));
  EXPECT_EQ(mutanten[5]->VORFAHREN[1].str(), "KAEFER");
  EXPECT_TRUE(removeIfExtinct(mutanten[1], false));
  EXPECT_EQ(nachkommen(), (std::vector<std::string>{"EVQRB1", "", "EVQRB3", "EVQRB4", "EVQRB5"}));
  mutant();
  EXPECT_EQ(nachkommen(), (std::vector<std::string>{"EVQRB1", "EVQRB7", "EVQRB3", "EVQRB4", "EVQRB5"}));
}

TEST_F(MutantSpeciesTest, BirthsCountUpTo65535) {
  STAMMZ art = mutant();
  noteBirth(art);
  noteBirth(art);
  EXPECT_EQ(art->BEWERTUNG, 2);
  art->BEWERTUNG = 65534;
  noteBirth(art);
  noteBirth(art);
  EXPECT_EQ(art->BEWERTUNG, 65535);
}

TEST_F(MutantSpeciesTest, OnlyAnExtinctEvolvedSpeciesWithoutFileLeavesTheLibrary) {
  const uint32_t freiVorher = machine->heap.memAvail();
  STAMMZ art = mutant();
  lebendig("EVQRB1");
  EXPECT_FALSE(removeIfExtinct(art));
  state->POSITION->TOD = true;
  writeFile("EVQRB1.QRB", {0});
  EXPECT_FALSE(removeIfExtinct(art));
  std::filesystem::remove(directory / "EVQRB1.QRB");
  EXPECT_FALSE(removeIfExtinct(eltern, false));
  EXPECT_TRUE(imArchiv(eltern));
  EXPECT_TRUE(removeIfExtinct(art));
  EXPECT_FALSE(imArchiv(art));
  EXPECT_EQ(machine->heap.memAvail() + POSITIONSBIBLIOTHEK::GROESSE, freiVorher);
}

}  // namespace
}  // namespace quorb::test
