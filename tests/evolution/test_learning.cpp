// Learning tables: the groups of a program, NAME.LRN read and written, refusals with their line,
// the LERN records, GENAU, and the hill climbing on fakes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "evolution/hill_climbing.h"
#include "evolution/learning.h"
#include "evolution/networks.h"
#include "model/species_library.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace quorb::test {
namespace {

class LearningTest : public EvolutionFixture {
 protected:
  LearningTest() {
    programm();
    bitgruppe("TASTEN", ARTEN::TASTE, 0, 4);
    bitgruppe("P", ARTEN::PORTAUS, 12, 4);
    art = state->EDITIERE.STAMM;
  }
  std::string fehler(const std::string& text) { return utf8FromCp437(leseLRN(text, *art).fehler); }
  STAMMZ art = nullptr;
};

const char* const UND = "A,B,Y/0x01\r\n0,0,0\r\n0,1,0\r\n1,0,0\r\n1,1,1\r\n";

TEST_F(LearningTest, TheGroupsOfAProgramByTheirCommonNames) {
  std::vector<std::pair<std::string, bool>> gruppen;
  for (const Lerngruppe& g : lerngruppen(*art)) gruppen.emplace_back(g.NAME.str(), g.EINGABE);
  EXPECT_EQ(gruppen, (std::vector<std::pair<std::string, bool>>{
                         {"P", false}, {"TASTEN", true}, {"Y", false}, {"B", true}, {"A", true}}));
}

TEST_F(LearningTest, ATableFileReadsAndWritesBackAsItWas) {
  for (const char* text : {UND, "TASTEN,P/0x0F,Y\r\n0x41,0x01,7\r\n0x0D,0x0A,255\r\n", "A,Y\r\n"}) {
    SCOPED_TRACE(text);
    const Lernlesung l = leseLRN(text, *art);
    ASSERT_EQ(l.fehler, "");
    EXPECT_EQ(schreibeLRN(l.tabelle), text);
  }
  const Lernlesung und = leseLRN(UND, *art);
  ASSERT_EQ(und.tabelle.EIN.size(), 2u);
  EXPECT_EQ(und.tabelle.AUS[0].MASKE, 1);
  EXPECT_EQ(und.tabelle.AUS[0].WERTE, (std::vector<uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(und.tabelle.zeilen(), 4u);
}

TEST_F(LearningTest, SpreadsheetFormsAreRead) {
  const struct {
    const char* text;
    const char* geschrieben;
  } faelle[] = {
      {"\xEF\xBB\xBF" "a;y\n1;0x1f\n", "A,Y\r\n1,0x1F\r\n"},
      {"\"A\" , \"Y/255\"\n\n 2 , 3 \n", "A,Y\r\n2,3\r\n"},
      {"Y,A\n1,2\n", "A,Y\r\n2,1\r\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.text);
    const Lernlesung l = leseLRN(f.text, *art);
    ASSERT_EQ(l.fehler, "");
    EXPECT_EQ(schreibeLRN(l.tabelle), f.geschrieben);
  }
}

TEST_F(LearningTest, AWrongTableIsRefusedWithItsLine) {
  std::string lang = "A,Y\n";
  for (int i = 0; i < 256; ++i) lang += "1,1\n";
  const struct {
    std::string text;
    const char* fehler;
  } faelle[] = {
      {"A,Z\n1,2\n", "Zeile 1: die Gruppe »Z« gibt es in RECHNER nicht"},
      {"A\n1\n", "Zeile 1: die Tabelle hat keine Ausgabegruppe"},
      {"A,Y,A\n", "Zeile 1: die Gruppe »A« steht zweimal in der Tabelle"},
      {"A/3,Y\n", "Zeile 1: die Eingabe »A« hat keine Maske"},
      {"A,Y/0x100\n", "Zeile 1: die Maske »0x100« ist kein Byte"},
      {"A,,Y\n", "Zeile 1: eine Spalte ohne Gruppennamen"},
      {"A,Y\n1,2\n\n3,256\n", "Zeile 4: der Wert »256« von Y ist kein Byte (0 bis 255)"},
      {"A,Y\n1,-1\n", "Zeile 2: der Wert »-1« von Y ist kein Byte (0 bis 255)"},
      {"A,Y\n0xZZ,1\n", "Zeile 2: der Wert »0xZZ« von A ist kein Byte (0 bis 255)"},
      {"A,Y\n1,2\n1,2,3\n", "Zeile 3: 3 Werte statt 2"},
      {lang, "Zeile 257: mehr als 255 Zeilen"},
      {"\n\n", "die Datei ist leer"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(fehler(f.text), f.fehler);
  }
  STAMMZ tier = neueArt("TIER", true);
  EXPECT_EQ(utf8FromCp437(leseLRN(UND, *tier).fehler),
            "TIER ist kein Programm; nur Programme lernen aus einer Tabelle");
}

TEST_F(LearningTest, TheTableAsLernRecordsAndBackWithTheHeapGivenBack) {
  const uint32_t frei = machine->heap.memAvail();
  const Lernlesung l = leseLRN("A,B,Y/0x0F\r\n1,0x02,3\r\n4,0x05,6\r\n", *art);
  ASSERT_EQ(l.fehler, "");
  LERNTYPZ lern = baueLern(l.tabelle);
  EXPECT_EQ(lern->NAME.str(), "RECHNER");
  EXPECT_EQ(lern->MAXEIN, 2);
  EXPECT_EQ(lern->MAXEINAUS, 2);
  EXPECT_EQ(lern->LERNEIN->WEITER->EINAUS->TEXT.str(), "0x02");
  EXPECT_TRUE(lern->LERNEIN->WEITER->HEX);
  EXPECT_EQ(lern->LERNAUS->MASKE, 15);
  EXPECT_EQ(lern->LERNAUS->EINAUS->WEITER->TEXT.str(), "6");
  EXPECT_EQ(frei - machine->heap.memAvail(),
            LERNTYP::GROESSE + 3 * LERNENTYP::GROESSE + 6 * LERNTEXT::GROESSE);
  const Lernlesung zurueck = alsTabelle(*lern);
  ASSERT_EQ(zurueck.fehler, "");
  EXPECT_EQ(schreibeLRN(zurueck.tabelle), "A,B,Y/0x0F\r\n1,0x02,3\r\n4,0x05,6\r\n");
  lern->LERNAUS->EINAUS->TEXT = "300";
  EXPECT_EQ(utf8FromCp437(alsTabelle(*lern).fehler), "der Wert »300« von Y ist kein Byte (0 bis 255)");
  releaseLearningTree(lern);
  EXPECT_EQ(machine->heap.memAvail(), frei);
}

TEST_F(LearningTest, TheTableFileLiesBesideTheCreatureFile) {
  writeFile("RECHNER.LRN", std::vector<uint8_t>(UND, UND + std::strlen(UND)));
  ASSERT_EQ(ladeLRN(*art), "");
  ASSERT_NE(state->LERN, nullptr);
  std::filesystem::remove(directory / "RECHNER.LRN");
  EXPECT_EQ(sichereLRN(), 0);
  const std::vector<uint8_t> datei = fileBytes("RECHNER.LRN");
  EXPECT_EQ(std::string(datei.begin(), datei.end()), UND);
  writeFile("RECHNER.LRN", {'A', ',', 'Q', '\n'});
  EXPECT_EQ(utf8FromCp437(ladeLRN(*art)),
            "Die Lerntabelle RECHNER.LRN ist fehlerhaft: Zeile 1: die Gruppe »Q« gibt es in RECHNER nicht.");
  EXPECT_NE(state->LERN, nullptr);  // the table before stays
  LOSCHEALTLERN();
}

TEST_F(LearningTest, GenauCountsTheRightBitsUnderTheMasks) {
  const Lerntabelle t = leseLRN("A,B,Y/0x01,P\r\n1,1,1,0xF0\r\n1,0,0,0x0F\r\n", *art).tabelle;
  EXPECT_EQ(zaehlendeBits(t), 2u * 1 + 2u * 8);
  const Zeilenlauf und = [](const std::vector<uint8_t>& e) {
    return std::vector<uint8_t>{static_cast<uint8_t>((e[0] & e[1]) | 0xFE), 0xF0};
  };
  EXPECT_EQ(GENAUIGKEIT(t, und), 2u + 8 + 0);
  const Zeilenlauf nichts = [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; };
  EXPECT_EQ(GENAUIGKEIT(t, nichts), 1u + 4 + 4);
}

// A "network" that is a number; a mutant moves it by -1, 0 or +1; GENAU is the closeness to 40.
struct Zahlnetz {
  std::unique_ptr<int> wert;
};

TEST_F(LearningTest, HillClimbingReachesTheGoalKeepsTheBestAndCountsItsPasses) {
  TestZufall zufall(8);
  const auto mutiere = [&](const Zahlnetz& n) {
    return Zahlnetz{std::make_unique<int>(*n.wert + static_cast<int>(zufall.below(3)) - 1)};
  };
  const auto bewerte = [](const Zahlnetz& n) { return static_cast<uint32_t>(100 - std::abs(40 - *n.wert)); };
  std::vector<uint32_t> verlauf;
  const auto merke = [&](uint16_t, uint32_t genau) {
    verlauf.push_back(genau);
    return true;
  };
  Zahlnetz netz{std::make_unique<int>(10)};
  const Lernstand stand = LERNE(netz, 100, 5, 20, mutiere, bewerte, merke);
  EXPECT_TRUE(stand.ALLESRICHTIG);
  EXPECT_EQ(*netz.wert, 40);
  EXPECT_EQ(stand.GENAU, 100u);
  EXPECT_EQ(stand.DURCHLAUF, verlauf.size());
  EXPECT_GE(stand.DURCHLAUF, 30);
  EXPECT_TRUE(std::is_sorted(verlauf.begin(), verlauf.end()));

  Zahlnetz fern{std::make_unique<int>(-50)};
  const Lernstand ende = LERNE(fern, 100, 2, 3, mutiere, bewerte, [](uint16_t, uint32_t) { return true; });
  EXPECT_FALSE(ende.ALLESRICHTIG);
  EXPECT_EQ(ende.DURCHLAUF, 30);

  Zahlnetz halt{std::make_unique<int>(0)};
  const Lernstand gestoppt = LERNE(halt, 100, 2, 20, mutiere, bewerte, [](uint16_t d, uint32_t) { return d < 4; });
  EXPECT_EQ(gestoppt.DURCHLAUF, 4);

  Zahlnetz fertig{std::make_unique<int>(40)};
  EXPECT_EQ(LERNE(fertig, 100, 2, 20, mutiere, bewerte, merke).DURCHLAUF, 0);
}

TEST_F(LearningTest, AWorseMutantIsNeverKeptAnEqualOneIs) {
  int zaehler = 0;
  const auto mutiere = [&](const Zahlnetz&) { return Zahlnetz{std::make_unique<int>(++zaehler)}; };
  const auto immerGleich = [](const Zahlnetz&) { return uint32_t{5}; };
  Zahlnetz netz{std::make_unique<int>(0)};
  LERNE(netz, 10, 3, 1, mutiere, immerGleich, [](uint16_t, uint32_t) { return true; });
  EXPECT_EQ(*netz.wert, 28);  // the first mutant of the last pass: later ones are not better

  const auto schlechter = [](const Zahlnetz& n) { return *n.wert == 0 ? uint32_t{5} : uint32_t{1}; };
  Zahlnetz bleibt{std::make_unique<int>(0)};
  LERNE(bleibt, 10, 3, 1, mutiere, schlechter, [](uint16_t, uint32_t) { return true; });
  EXPECT_EQ(*bleibt.wert, 0);
}

}  // namespace
}  // namespace quorb::test
