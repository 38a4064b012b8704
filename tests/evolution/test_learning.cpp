// Learning tables: the groups of a program, NAME.LRN read and written, refusals with their line,
// the LERN records, GENAU, and the hill climbing on fakes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "evolution/hill_climbing.h"
#include "evolution/learning.h"
#include "evolution/networks.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "species/species_library.h"

namespace quorb::test {
namespace {

// Gives each test the program RECHNER with the byte groups A, B and Y, extended by the input group
// TASTEN and the output group P.
class LearningTest : public EvolutionFixture {
 protected:
  LearningTest() {
    buildProgram();
    addBitGroup("TASTEN", ARTEN::TASTE, 0, 4);
    addBitGroup("P", ARTEN::PORTAUS, 12, 4);
    species = state->EDITIERE.STAMM;
  }
  // Messages come in code page 437 and are converted here, because the expected texts in this
  // source are UTF-8.
  std::string problem(const std::string& text) { return utf8FromCp437(readLrn(text, *species).problem); }
  STAMMZ species = nullptr;
};

// The logical AND of A and B; the mask 0x01 makes bit 0 of Y the only one that counts.
const char* const AND_TABLE = "A,B,Y/0x01\r\n0,0,0\r\n0,1,0\r\n1,0,0\r\n1,1,1\r\n";

TEST_F(LearningTest, TheGroupsOfAProgramByTheirCommonNames) {
  std::vector<std::pair<std::string, bool>> groups;
  for (const LearningGroup& g : learningGroups(*species)) groups.emplace_back(g.name.str(), g.input);
  // The groups come in the reverse of the order in which the fixture added them. The flag is true
  // for inputs (BYT, TASTE) and false for outputs (BYTAUS, PORTAUS).
  EXPECT_EQ(groups, (std::vector<std::pair<std::string, bool>>{
                         {"P", false}, {"TASTEN", true}, {"Y", false}, {"B", true}, {"A", true}}));
}

TEST_F(LearningTest, ATableFileReadsAndWritesBackAsItWas) {
  // The second text mixes hexadecimal and decimal columns, and outputs with and without a mask,
  // all of which must survive the round trip. The third has a heading and no rows, which is still
  // a valid table.
  for (const char* text : {AND_TABLE, "TASTEN,P/0x0F,Y\r\n0x41,0x01,7\r\n0x0D,0x0A,255\r\n", "A,Y\r\n"}) {
    SCOPED_TRACE(text);
    const TableReading reading = readLrn(text, *species);
    ASSERT_EQ(reading.problem, "");
    EXPECT_EQ(writeLrn(reading.table), text);
  }
  const TableReading andReading = readLrn(AND_TABLE, *species);
  ASSERT_EQ(andReading.table.inputs.size(), 2u);
  EXPECT_EQ(andReading.table.outputs[0].mask, 1);
  // Values are held by column, not by row: these are the last figures of the four rows.
  EXPECT_EQ(andReading.table.outputs[0].values, (std::vector<uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(andReading.table.rows(), 4u);
}

TEST_F(LearningTest, SpreadsheetFormsAreRead) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"\xEF\xBB\xBF" "a;y\n1;0x1f\n", "A,Y\r\n1,0x1F\r\n"},
      {"\"A\" , \"Y/255\"\n\n 2 , 3 \n", "A,Y\r\n2,3\r\n"},
      {"Y,A\n1,2\n", "A,Y\r\n2,1\r\n"},
  };
  // The first case has a UTF-8 byte order mark, semicolons, small letters and bare line feeds. The
  // second has quotes, blanks and an empty line, and its mask of 255 is left out again on writing
  // because it covers the whole byte. In the third the output stands first; writing puts inputs
  // first, and the values move along with their columns, so 1,2 becomes 2,1.
  for (const auto& f : cases) {
    SCOPED_TRACE(f.text);
    const TableReading reading = readLrn(f.text, *species);
    ASSERT_EQ(reading.problem, "");
    EXPECT_EQ(writeLrn(reading.table), f.written);
  }
}

// Group names holding a comma, a quote or a slash are written so that the table reads back: in
// double quotes (a quote inside doubled), the mask after the name's last slash.
TEST_F(LearningTest, GroupNamesWithACommaAQuoteOrASlashReadBack) {
  addBitGroup("C,D", ARTEN::BYT, 0, 4);
  addBitGroup("Q\"R", ARTEN::BYT, 0, 6);
  addBitGroup("S/T", ARTEN::BYT, 0, 8);
  addBitGroup("U/V", ARTEN::BYTAUS, 12, 8);
  LearningTable table;
  table.species = species->NAME;
  // Each column is its name, whether it is written in hexadecimal, its mask and its values from
  // the first row on. The first row of the text therefore takes the first value of each column: 1,
  // 0x03, 5, 1, 7.
  table.inputs = {{"C,D", false, 255, {1, 2}}, {"Q\"R", true, 255, {3, 4}}, {"S/T", false, 255, {5, 6}}};
  table.outputs = {{"U/V", false, 0x03, {1, 0}}, {"Y", false, 255, {7, 8}}};
  const std::string text = writeLrn(table);
  EXPECT_EQ(text, "\"C,D\",\"Q\"\"R\",S/T,U/V/0x03,Y\r\n1,0x03,5,1,7\r\n2,0x04,6,0,8\r\n");
  // S/T has a slash but no mask behind it, so the reader must take the whole text as the name,
  // while U/V/0x03 must lose only its last part.
  const TableReading reading = readLrn(text, *species);
  ASSERT_EQ(utf8FromCp437(reading.problem), "");
  EXPECT_EQ(writeLrn(reading.table), text);
  ASSERT_EQ(reading.table.outputs.size(), 2u);
  EXPECT_EQ(reading.table.outputs[0].mask, 0x03);
  // As a spreadsheet writes the cells: each in quotes, separated by semicolons.
  const TableReading sheet = readLrn("\"C,D\";\"Q\"\"R\";\"S/T\";\"U/V/0x03\";\"Y\"\n1;0x03;5;1;7\n2;0x04;6;0;8\n", *species);
  ASSERT_EQ(utf8FromCp437(sheet.problem), "");
  EXPECT_EQ(writeLrn(sheet.table), text);
}

TEST_F(LearningTest, AWrongTableIsRefusedWithItsLine) {
  std::string tooLong = "A,Y\n";
  for (int i = 0; i < 256; ++i) tooLong += "1,1\n";
  const struct {
    std::string text;
    const char* problem;
  } cases[] = {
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
      {tooLong, "Zeile 257: mehr als 255 Zeilen"},
      {"\n\n", "die Datei ist leer"},
  };
  for (const auto& f : cases) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(problem(f.text), f.problem);
  }
  // The kind of the species is what gets reported, although the new species has none of the
  // table's groups either.
  STAMMZ creature = newSpecies("TIER", true);
  EXPECT_EQ(utf8FromCp437(readLrn(AND_TABLE, *creature).problem),
            "TIER ist kein Programm; nur Programme lernen aus einer Tabelle");
}

TEST_F(LearningTest, TheTableAsLernRecordsAndBackWithTheHeapGivenBack) {
  // Taken before the table is read, so the difference checked below also shows that reading itself
  // leaves nothing on this heap.
  const uint32_t freeBefore = machine->heap.memAvail();
  const TableReading reading = readLrn("A,B,Y/0x0F\r\n1,0x02,3\r\n4,0x05,6\r\n", *species);
  ASSERT_EQ(reading.problem, "");
  LERNTYPZ records = buildLearningRecords(reading.table);
  EXPECT_EQ(records->NAME.str(), "RECHNER");
  EXPECT_EQ(records->MAXEIN, 2);
  EXPECT_EQ(records->MAXEINAUS, 2);
  // The second input is B. Its record keeps the text as typed, not the number, so that 0x02 can be
  // written back in the same form.
  EXPECT_EQ(records->LERNEIN->WEITER->EINAUS->TEXT.str(), "0x02");
  EXPECT_TRUE(records->LERNEIN->WEITER->HEX);
  EXPECT_EQ(records->LERNAUS->MASKE, 15);
  EXPECT_EQ(records->LERNAUS->EINAUS->WEITER->TEXT.str(), "6");
  // One head record, three columns (A, B, Y) and two rows of three values, which makes six texts.
  EXPECT_EQ(freeBefore - machine->heap.memAvail(),
            LERNTYP::GROESSE + 3 * LERNENTYP::GROESSE + 6 * LERNTEXT::GROESSE);
  const TableReading back = tableFromRecords(*records);
  ASSERT_EQ(back.problem, "");
  EXPECT_EQ(writeLrn(back.table), "A,B,Y/0x0F\r\n1,0x02,3\r\n4,0x05,6\r\n");
  // Since records hold text, a value may no longer fit a byte, and the way back has to check it
  // again. The message names no line, as records have none.
  records->LERNAUS->EINAUS->TEXT = "300";
  EXPECT_EQ(utf8FromCp437(tableFromRecords(*records).problem), "der Wert »300« von Y ist kein Byte (0 bis 255)");
  releaseLearningTree(records);
  EXPECT_EQ(machine->heap.memAvail(), freeBefore);
}

TEST_F(LearningTest, TheTableFileLiesBesideTheCreatureFile) {
  writeFile("RECHNER.LRN", std::vector<uint8_t>(AND_TABLE, AND_TABLE + std::strlen(AND_TABLE)));
  ASSERT_EQ(loadLrn(*species), "");
  ASSERT_NE(state->LERN, nullptr);
  // With the file gone, what is read below can only come from saveLrn writing the table held in
  // LERN.
  std::filesystem::remove(directory / "RECHNER.LRN");
  EXPECT_EQ(saveLrn(), 0);
  const std::vector<uint8_t> file = fileBytes("RECHNER.LRN");
  EXPECT_EQ(std::string(file.begin(), file.end()), AND_TABLE);
  writeFile("RECHNER.LRN", {'A', ',', 'Q', '\n'});
  EXPECT_EQ(utf8FromCp437(loadLrn(*species)),
            "Die Lerntabelle RECHNER.LRN ist fehlerhaft: Zeile 1: die Gruppe »Q« gibt es in RECHNER nicht.");
  EXPECT_NE(state->LERN, nullptr);  // the table before stays
  LOSCHEALTLERN();
}

TEST_F(LearningTest, GenauCountsTheRightBitsUnderTheMasks) {
  const LearningTable table = readLrn("A,B,Y/0x01,P\r\n1,1,1,0xF0\r\n1,0,0,0x0F\r\n", *species).table;
  // Two rows with one masked bit of Y and all eight bits of P give 18.
  EXPECT_EQ(countedBits(table), 2u * 1 + 2u * 8);
  // The first byte marks the bits that stayed on, the second those that stayed off; here every bit
  // is one or the other.
  const auto steady = [](uint8_t value) { return SteadyBits{value, static_cast<uint8_t>(~value)}; };
  const RowRun andRun = [&](const std::vector<uint8_t>& e) {
    // The 0xFE switches on the seven bits of Y outside the mask, which would spoil the count if
    // the mask were ignored. P always answers 0xF0.
    return std::vector<SteadyBits>{steady(static_cast<uint8_t>((e[0] & e[1]) | 0xFE)), steady(0xF0)};
  };
  // Bit 0 of Y is right in both rows, which gives 2. P matches all eight bits of 0xF0 in the first
  // row and none of 0x0F in the second.
  EXPECT_EQ(accuracy(table, andRun), 2u + 8 + 0);
  const RowRun nothing = [](const std::vector<uint8_t>&) { return std::vector<SteadyBits>{}; };
  // A run without results counts as all bits off: Y is right only in the second row, and P in the
  // four zero bits of each row.
  EXPECT_EQ(accuracy(table, nothing), 1u + 4 + 4);
  // Bits that changed in the window count neither as on nor as off.
  const RowRun flickering = [](const std::vector<uint8_t>&) { return std::vector<SteadyBits>{{0x00, 0x00}, {0xF0, 0x00}}; };
  // No bit of Y settled, so it earns nothing even where 0 is wanted. P earns its four upper bits
  // in the first row; in the second they are on where off is wanted, and the lower four are
  // undecided.
  EXPECT_EQ(accuracy(table, flickering), 0u + 4 + 0);
}

// A "network" that is a number; a mutant moves it by -1, 0 or +1; GENAU is the closeness to 40.
struct NumberNetwork {
  // The unique_ptr makes the type movable but not copyable, so hillClimb must work without copying
  // a network.
  std::unique_ptr<int> value;
};

TEST_F(LearningTest, HillClimbingReachesTheGoalKeepsTheBestAndCountsItsPasses) {
  // The fixed seed gives the same mutants on every run.
  TestRandom random(8);
  const auto mutate = [&](const NumberNetwork& n) {
    return NumberNetwork{std::make_unique<int>(*n.value + static_cast<int>(random.below(3)) - 1)};
  };
  // 40 rates 100, the goal passed to hillClimb, and the starting value 10 rates 70.
  const auto rate = [](const NumberNetwork& n) { return static_cast<uint32_t>(100 - std::abs(40 - *n.value)); };
  std::vector<uint32_t> history;
  const auto record = [&](uint16_t, uint32_t accuracy) {
    history.push_back(accuracy);
    return true;
  };
  NumberNetwork network{std::make_unique<int>(10)};
  const LearningResult result = hillClimb(network, 100, 5, 20, mutate, rate, record);
  EXPECT_TRUE(result.allRight);
  EXPECT_EQ(*network.value, 40);
  EXPECT_EQ(result.GENAU, 100u);
  EXPECT_EQ(result.DURCHLAUF, history.size());
  // A pass moves the number by at most 1, so the way from 10 to 40 takes at least 30 passes.
  EXPECT_GE(result.DURCHLAUF, 30);
  // The rating never falls from pass to pass, because a worse mutant is not kept.
  EXPECT_TRUE(std::is_sorted(history.begin(), history.end()));

  NumberNetwork far{std::make_unique<int>(-50)};
  // The last number, 3, allows 30 passes, which lead from -50 to -20 at best, so the goal stays
  // out of reach.
  const LearningResult end = hillClimb(far, 100, 2, 3, mutate, rate, [](uint16_t, uint32_t) { return true; });
  EXPECT_FALSE(end.allRight);
  EXPECT_EQ(end.DURCHLAUF, 30);

  NumberNetwork halted{std::make_unique<int>(0)};
  // The callback returns false in pass 4, and that pass is still counted. The goal cannot be what
  // ends it, since four passes reach 4 at most.
  const LearningResult stopped = hillClimb(halted, 100, 2, 20, mutate, rate, [](uint16_t d, uint32_t) { return d < 4; });
  EXPECT_EQ(stopped.DURCHLAUF, 4);

  NumberNetwork done{std::make_unique<int>(40)};
  // A network that is already at the goal needs no pass at all.
  EXPECT_EQ(hillClimb(done, 100, 2, 20, mutate, rate, record).DURCHLAUF, 0);
}

TEST_F(LearningTest, AWorseMutantIsNeverKeptAnEqualOneIs) {
  int counter = 0;
  // Mutants are numbered in the order they are made, so the number that remains tells which one
  // was kept.
  const auto mutate = [&](const NumberNetwork&) { return NumberNetwork{std::make_unique<int>(++counter)}; };
  const auto alwaysEqual = [](const NumberNetwork&) { return uint32_t{5}; };
  NumberNetwork network{std::make_unique<int>(0)};
  hillClimb(network, 10, 3, 1, mutate, alwaysEqual, [](uint16_t, uint32_t) { return true; });
  // Ten passes of three mutants make 30; the last pass makes 28, 29 and 30. Its first replaces an
  // equally rated parent, but the other two only tie with it.
  EXPECT_EQ(*network.value, 28);  // the first mutant of the last pass: later ones are not better

  // Only the starting network has the value 0, as the counter is already past it, so every mutant
  // rates 1 against 5 and the start must survive all passes.
  const auto worse = [](const NumberNetwork& n) { return *n.value == 0 ? uint32_t{5} : uint32_t{1}; };
  NumberNetwork kept{std::make_unique<int>(0)};
  hillClimb(kept, 10, 3, 1, mutate, worse, [](uint16_t, uint32_t) { return true; });
  EXPECT_EQ(*kept.value, 0);
}

}  // namespace
}  // namespace quorb::test
