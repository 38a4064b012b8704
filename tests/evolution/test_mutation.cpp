// Mutation of networks: each kind of change alone, the weights, the count of changes, the limits, and
// every mutant through the creature file, the translation and the editor's drawing.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "model/kinds.h"
#include "compiler/translate.h"
#include "evolution/mutation.h"
#include "evolution/networks.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/state.h"
#include "platform/cp437.h"

namespace quorb::test {
namespace {

MUTATIONSTYP nurArt(MUTATIONSART art, uint8_t zahl = 1) {
  MUTATIONSTYP m;
  setMutationStartValues(m);
  for (uint8_t* g : {&m.NEURODENWERT, &m.PFEILART, &m.NEUPFEIL, &m.NEUNEUROD, &m.ANDERELICHT, &m.ANDERESENSOR,
                     &m.NEULICHT, &m.NEUSENSOR})
    *g = 0;
  const uint8_t hundert = 100;
  switch (art) {
    case MUTATIONSART::NEURODENWERT: m.NEURODENWERT = hundert; break;
    case MUTATIONSART::PFEILART: m.PFEILART = hundert; break;
    case MUTATIONSART::NEUPFEIL: m.NEUPFEIL = hundert; break;
    case MUTATIONSART::NEUNEUROD: m.NEUNEUROD = hundert; break;
    case MUTATIONSART::ANDERELICHT: m.ANDERELICHT = hundert; break;
    case MUTATIONSART::ANDERESENSOR: m.ANDERESENSOR = hundert; break;
    case MUTATIONSART::NEULICHT: m.NEULICHT = hundert; break;
    case MUTATIONSART::NEUSENSOR: m.NEUSENSOR = hundert; break;
  }
  m.VERANDZAHL = zahl;
  return m;
}

template <class T>
std::multiset<T> ohne(const std::multiset<T>& a, const std::multiset<T>& b) {
  std::multiset<T> rest = a;
  for (const T& t : b) {
    const auto it = rest.find(t);
    if (it != rest.end()) rest.erase(it);
  }
  return rest;
}

bool nachbar(int x, int y, int xe, int ye) { return std::max(std::abs(x - xe), std::abs(y - ye)) == 1; }

class MutationTest : public EvolutionFixture {
 protected:
  // The network written as a creature file, read back, translated and drawn by the editor.
  void rundreise() {
    const Netzbild vorher = bildVon(state->EDITIERE);
    ASSERT_EQ(netzFehler(state->EDITIERE), "");
    const std::vector<uint8_t> datei = creatureFileBytes();
    ASSERT_TRUE(readCreature(datei).sound());
    EXPECT_EQ(bildVon(state->EDITIERE), vorher);
    UBERSETZE();
    const TEXTE& programm = *state->EDITIERE.STAMM->PROGRAMM;
    if (state->EDITIERE.PFEILE != nullptr) {
      EXPECT_EQ(programm.PROG[0] * 256 + programm.PROG[1],
                countList(state->EDITIERE.NEURODEN) + countList(state->EDITIERE.STAMM->SENSOREN));
    }
    paint();
  }
  uint32_t frei() const { return machine->heap.memAvail(); }
};

TEST_F(MutationTest, EachKindAloneMakesItsOneChange) {
  struct Fall {
    MUTATIONSART art;
    uint32_t bytes;  // heap taken by the change
    std::function<void(const Netzbild& vorher, const Netzbild& nachher)> pruefe;
  };
  const Fall faelle[] = {
      {MUTATIONSART::NEURODENWERT, 0,
       [](const Netzbild& v, const Netzbild& n) {
         const auto alt = ohne(v.neuroden, n.neuroden), neu = ohne(n.neuroden, v.neuroden);
         ASSERT_EQ(alt.size(), 1u);
         ASSERT_EQ(neu.size(), 1u);
         const auto [x, y, s] = *alt.begin();
         const auto [xn, yn, sn] = *neu.begin();
         EXPECT_EQ(std::tie(x, y), std::tie(xn, yn));
         EXPECT_GE(std::abs(sn - s), 1);
         EXPECT_LE(std::abs(sn - s), 4);  // NEURODENVERANDWERT
         EXPECT_EQ(v.pfeile, n.pfeile);
       }},
      {MUTATIONSART::PFEILART, 0,
       [](const Netzbild& v, const Netzbild& n) {
         const auto alt = ohne(v.pfeile, n.pfeile), neu = ohne(n.pfeile, v.pfeile);
         ASSERT_EQ(alt.size(), 1u);
         ASSERT_EQ(neu.size(), 1u);
         auto gedreht = *alt.begin();
         std::get<4>(gedreht) = !std::get<4>(gedreht);
         EXPECT_EQ(gedreht, *neu.begin());
         EXPECT_EQ(v.neuroden, n.neuroden);
       }},
      {MUTATIONSART::NEUPFEIL, PFEILT::GROESSE,
       [](const Netzbild& v, const Netzbild& n) {
         EXPECT_TRUE(ohne(v.pfeile, n.pfeile).empty());
         ASSERT_EQ(ohne(n.pfeile, v.pfeile).size(), 1u);
         EXPECT_EQ(v.neuroden, n.neuroden);
         EXPECT_EQ(v.items, n.items);
       }},
      {MUTATIONSART::NEUNEUROD, NEUROD::GROESSE + 2 * PFEILT::GROESSE,
       [](const Netzbild& v, const Netzbild& n) {
         const auto neu = ohne(n.neuroden, v.neuroden);
         ASSERT_EQ(neu.size(), 1u);
         const auto [x, y, s] = *neu.begin();
         EXPECT_EQ(s, 1);
         const auto pfeile = ohne(n.pfeile, v.pfeile);
         ASSERT_EQ(pfeile.size(), 2u);
         int hinein = 0, hinaus = 0;
         for (const auto& [xa, ya, xe, ye, anregend] : pfeile) {
           if (xe == x && ye == y) {
             ++hinein;
             EXPECT_TRUE(anregend);
             EXPECT_TRUE(nachbar(xa, ya, x, y));
           }
           if (xa == x && ya == y) ++hinaus;
         }
         EXPECT_EQ(hinein, 1);
         EXPECT_EQ(hinaus, 1);
       }},
      {MUTATIONSART::ANDERELICHT, 0,
       [](const Netzbild& v, const Netzbild& n) {
         const auto alt = ohne(v.items, n.items), neu = ohne(n.items, v.items);
         ASSERT_EQ(neu.size(), 1u);
         const auto& [name, x, y, art, a, e] = *neu.begin();
         EXPECT_EQ(name, "LAMPE");
         const int drehung = (a - 0 + 360) % 360;
         EXPECT_EQ(drehung % 45, 0);
         EXPECT_NE(drehung, 0);
         EXPECT_EQ((e - 90 + 360) % 360, drehung);
         EXPECT_EQ(std::get<0>(*alt.begin()), "LAMPE");
       }},
      {MUTATIONSART::ANDERESENSOR, 0,
       [](const Netzbild& v, const Netzbild& n) {
         const auto neu = ohne(n.items, v.items);
         ASSERT_EQ(neu.size(), 1u);
         const auto& [name, x, y, art, a, e] = *neu.begin();
         EXPECT_EQ(name, "AUGE");
         const int drehung = (a - 180 + 360) % 360;
         EXPECT_EQ(drehung % 45, 0);
         EXPECT_NE(drehung, 0);
         EXPECT_EQ(e, drehung);
       }},
      {MUTATIONSART::NEULICHT, IOTEXT::GROESSE + PFEILT::GROESSE,
       [](const Netzbild& v, const Netzbild& n) {
         const auto neu = ohne(n.items, v.items);
         ASSERT_EQ(neu.size(), 1u);
         const auto& [name, x, y, art, a, e] = *neu.begin();
         EXPECT_EQ(name, "LAMPE2");
         EXPECT_EQ(art, static_cast<int>(ARTEN::LICH));
         EXPECT_EQ(a % 45, 0);
         EXPECT_EQ(e % 45, 0);
         EXPECT_NE(a, e);
         const auto pfeile = ohne(n.pfeile, v.pfeile);
         ASSERT_EQ(pfeile.size(), 1u);
         const auto& [xa, ya, xe, ye, anregend] = *pfeile.begin();
         EXPECT_EQ(std::tie(xe, ye), std::tie(x, y));
         EXPECT_TRUE(nachbar(xa, ya, x, y));
       }},
      {MUTATIONSART::NEUSENSOR, IOTEXT::GROESSE + PFEILT::GROESSE,
       [](const Netzbild& v, const Netzbild& n) {
         const auto neu = ohne(n.items, v.items);
         ASSERT_EQ(neu.size(), 1u);
         const auto& [name, x, y, art, a, e] = *neu.begin();
         EXPECT_EQ(name, "DIODE2");
         EXPECT_EQ(art, static_cast<int>(ARTEN::DIODE));
         const auto pfeile = ohne(n.pfeile, v.pfeile);
         ASSERT_EQ(pfeile.size(), 1u);
         const auto& [xa, ya, xe, ye, anregend] = *pfeile.begin();
         EXPECT_EQ(std::tie(xa, ya), std::tie(x, y));
         EXPECT_TRUE(nachbar(xa, ya, xe, ye));
       }},
  };
  for (const Fall& f : faelle) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(f.art) << " seed " << seed);
      kaefer();
      const Netzbild vorher = bildVon(state->EDITIERE);
      const uint32_t freiVorher = frei();
      TestZufall zufall(seed);
      ASSERT_EQ(VERANDERE(state->EDITIERE, nurArt(f.art), zufall), 1);
      EXPECT_EQ(freiVorher - frei(), f.bytes);
      f.pruefe(vorher, bildVon(state->EDITIERE));
      rundreise();
    }
  }
}

TEST_F(MutationTest, AllWeightsZeroChangeNothing) {
  kaefer();
  MUTATIONSTYP m = nurArt(MUTATIONSART::NEUPFEIL, 5);
  m.NEUPFEIL = 0;
  const Netzbild vorher = bildVon(state->EDITIERE);
  TestZufall zufall(7);
  EXPECT_EQ(VERANDERE(state->EDITIERE, m, zufall), 0);
  EXPECT_EQ(bildVon(state->EDITIERE), vorher);
}

TEST_F(MutationTest, VerandzahlChangesAreMade) {
  for (const uint8_t zahl : {0, 1, 3, 10}) {
    SCOPED_TRACE(static_cast<int>(zahl));
    kaefer();
    TestZufall zufall(3);
    const int pfeile = countList(state->EDITIERE.PFEILE);
    EXPECT_EQ(VERANDERE(state->EDITIERE, nurArt(MUTATIONSART::NEUNEUROD, zahl), zufall), zahl);
    EXPECT_EQ(countList(state->EDITIERE.PFEILE), pfeile + 2 * zahl);
    rundreise();
  }
}

TEST_F(MutationTest, AKindThatCannotApplyLeavesTheChangeToTheOthers) {
  struct Fall {
    const char* was;
    std::function<void()> netz;
    MUTATIONSART art;
  } faelle[] = {
      {"no neurode to change", [&] { neueArt("LEER", true); }, MUTATIONSART::NEURODENWERT},
      {"no arrow into a neurode", [&] { neueArt("LEER", true); }, MUTATIONSART::PFEILART},
      {"no lamp to turn", [&] { programm(); }, MUTATIONSART::ANDERELICHT},
      {"no diode for a program", [&] { programm(); }, MUTATIONSART::NEUSENSOR},
      {"no lamp for a program", [&] { programm(); }, MUTATIONSART::NEULICHT},
      {"all lamps there",
       [&] {
         kaefer();
         for (int i = 2; i <= LICHTER; ++i) feld(ARTEN::LICH, "L", static_cast<int16_t>(20 + 2 * i), 0, 0, 90);
       },
       MUTATIONSART::NEULICHT},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    f.netz();
    const Netzbild vorher = bildVon(state->EDITIERE);
    TestZufall zufall(5);
    EXPECT_EQ(VERANDERE(state->EDITIERE, nurArt(f.art, 3), zufall), 0);
    EXPECT_EQ(bildVon(state->EDITIERE), vorher);
    MUTATIONSTYP beide = nurArt(f.art, 3);
    beide.NEUNEUROD = 1;
    if (state->EDITIERE.NEURODEN != nullptr) {
      EXPECT_EQ(VERANDERE(state->EDITIERE, beide, zufall), 3);
    }
  }
}

TEST_F(MutationTest, ANeurodeNeverGetsAFurtherInputOfAKindItHas255Of) {
  neueArt("VOLL", false);
  bitgruppe("E", ARTEN::BYT, 0, 0);
  addNeurode(3, 3, 1);
  for (int i = 0; i < 255; ++i) addArrow(static_cast<int16_t>(i % 8), 0, 3, 3, true);
  TestZufall zufall(11);
  for (int i = 0; i < 40; ++i) VERANDERE(state->EDITIERE, nurArt(MUTATIONSART::NEUPFEIL), zufall);
  int reiz = 0, hemm = 0;
  for (PFEILZ p = state->EDITIERE.PFEILE; p != nullptr; p = p->WEITER)
    if (p->XENDE == 3 && p->YENDE == 3) ++(p->ANREGEND ? reiz : hemm);
  EXPECT_EQ(reiz, 255);
  EXPECT_GT(hemm, 0);
  rundreise();
}

TEST_F(MutationTest, ManyMutationsOfEveryKindStaySoundAndFeedEachActorOnce) {
  for (const bool quorb : {true, false}) {
    SCOPED_TRACE(quorb ? "creature" : "program");
    quorb ? kaefer() : programm();
    MUTATIONSTYP m;
    setMutationStartValues(m);
    m.ANDERELICHT = m.ANDERESENSOR = m.NEULICHT = m.NEUSENSOR = 10;
    m.NEURODENVERANDWERT = 255;
    TestZufall zufall(quorb ? 42 : 43);
    for (int i = 0; i < 150; ++i) {
      VERANDERE(state->EDITIERE, m, zufall);
      ASSERT_EQ(netzFehler(state->EDITIERE), "") << "after " << i;
    }
    std::map<std::pair<int, int>, int> eingaenge;
    for (PFEILZ p = state->EDITIERE.PFEILE; p != nullptr; p = p->WEITER) ++eingaenge[{p->XENDE, p->YENDE}];
    int lampen = 0;
    for (IOZ i = state->EDITIERE.STAMM->SENSOREN; i != nullptr; i = i->WEITER) {
      lampen += i->ART == ARTEN::LICH;
      if (isActor(i->ART)) {
        EXPECT_LE((eingaenge[{i->X, i->Y}]), 1) << i->NAME.str();
      }
    }
    EXPECT_LE(lampen, LICHTER);
    EXPECT_GT(countList(state->EDITIERE.NEURODEN), 10);
    rundreise();
  }
}

TEST_F(MutationTest, TheSameSeedGivesTheSameMutant) {
  MUTATIONSTYP m;
  setMutationStartValues(m);
  m.VERANDZAHL = 20;
  m.NEULICHT = m.NEUSENSOR = 5;
  std::vector<Netzbild> bilder;
  for (int lauf = 0; lauf < 2; ++lauf) {
    kaefer();
    TestZufall zufall(99);
    VERANDERE(state->EDITIERE, m, zufall);
    bilder.push_back(bildVon(state->EDITIERE));
  }
  EXPECT_EQ(bilder[0], bilder[1]);
}

TEST_F(MutationTest, TheCheckNamesWhatTheEditorOrTranslationCouldNotTake) {
  struct Fall {
    std::function<void()> netz;
    const char* fehler;
  } faelle[] = {
      {[&] { kaefer(); }, ""},
      {[&] { kaefer(); addNeurode(0, 2, 1); }, "zwei Elemente auf einem Feld"},
      {[&] { kaefer(); addArrow(6, 1, 2, 2); }, "ein Pfeil, der nicht an einer Neurode oder einem Sensor beginnt"},
      {[&] { kaefer(); addArrow(2, 2, 9, 9); }, "ein Pfeil, der nicht an einer Neurode oder einem Aktor endet"},
      {[&] { kaefer(); addNeurode(-1, 0, 1); }, "eine Neurode außerhalb des Gitters"},
      {[&] { kaefer(); feld(ARTEN::LICH, "L", 9, 9, 0, 360); }, "ein Winkel außerhalb von 0 bis 359"},
  };
  for (const Fall& f : faelle) {
    f.netz();
    EXPECT_EQ(utf8FromCp437(netzFehler(state->EDITIERE)), f.fehler);
  }
}

}  // namespace
}  // namespace quorb::test
