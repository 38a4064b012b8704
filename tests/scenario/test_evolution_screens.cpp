// The evolution screens of the simulation (F10 on the world view), driven through the whole program
// with the real QUORB.OVR.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/program_stream.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "shell/quorb.h"
#include "support/c_programs.h"
#include "support/machine_fixture.h"
#include "support/simulation_screen_fixture.h"
#include "support/simulation_fixture.h"
#include "toolkit/keys.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {


// A species whose first ancestor is `parent`, in colour `colour`.
std::vector<uint8_t> descendantFile(const std::string& name, const std::string& parent, uint16_t colour) {
  QUORBBIB scratch;
  Net net = driver();
  net.name = name;
  STAMMZ s = buildSpecies(net);
  s->VORFAHREN[1] = parent;
  s->FARBE = colour;
  return creatureFileBytes();
}

// A program with the input byte EIN (bits 0 and 1) and the output byte AUS (bit 0): a neurode that
// passes bit 0 on, right in three rows of the AND table. `typed` ends every name (a name typed in a
// dialog ends in a blank).
std::vector<uint8_t> andProgramFile(const std::string& typed = "") {
  QUORBBIB scratch;
  Net net;
  net.name = "UND" + typed;
  net.creature = false;
  net.neurodes = {{2, 1, 0}};
  net.items = {{ARTEN::BYT, "0EIN" + typed, 0, 0}, {ARTEN::BYT, "1EIN" + typed, 0, 1}, {ARTEN::BYTAUS, "0AUS" + typed, 2, 0}};
  net.arrows = {{0, 0, 1, 0}, {1, 0, 2, 0}};
  buildSpecies(net);
  return creatureFileBytes();
}

// A row of the family tree: the name from column 0, the rating from 44, life from 56.
std::string treeRow(const std::string& name, const std::string& rating, const std::string& living) {
  std::string row = cp437FromUtf8(name);
  row.resize(44, ' ');
  row += rating;
  row.resize(56, ' ');
  row += living;
  row.resize(80, ' ');
  return utf8FromCp437(row);
}

class EvolutionScreenTest : public SimulationScreenFixture {
 protected:
  EvolutionScreenTest() { writeFile("UND.QRB", andProgramFile()); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const std::string& t : graphicsTexts()) out.push_back(utf8FromCp437(t));
    return out;
  }
  std::string screen() const {
    std::string all;
    for (int r = 0; r < 25; ++r) all += row(r) + "\n";
    return all;
  }
  STAMMZ species(const std::string& name) const {
    for (STAMMZ s = state->STAMM; s != nullptr; s = s->WEITER)
      if (GLEICH(s->NAME, NAMEN(name))) return s;
    return nullptr;
  }
  // The learning screen (F10, L on the world view) of UND, the program chosen with Enter.
  void openLearning() {
    host.extended(key::F5);
    press(key::F10);
    host.type("l").key(key::ENTER);
  }
  // On the learning screen: a row after the cursor's, EIN 2 and AUS 1.
  void typeRowTwoOne() {
    press(key::F5);
    host.key(key::ENTER).type("2").key(key::ENTER);
    press(key::RIGHT);
    host.key(key::ENTER).type("1").key(key::ENTER);
  }
  // Whether the box (rows 11 and 12) asked before replacing UND.LRN, and what the file holds.
  void expectLrnQuestionAndFile(const std::string& box, bool asked, const std::string& kept) const {
    EXPECT_EQ(box.find("UND.LRN enthält eine andere Tabelle.") != std::string::npos, asked) << box;
    const auto bytes = fileBytes("UND.LRN");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kept);
  }
  // Sets fields on the MUTATIONVAR page (F10, M) of the world view, in page order.
  void mutationValues(std::initializer_list<std::pair<std::string_view, const char*>> values) {
    press(key::F10);
    host.type("m");
    const auto fields = mutationFields();
    std::size_t at = 0;
    for (const auto& [name, value] : values) {
      const auto field = std::find_if(fields.begin(), fields.end(), [&name = name](const MutationField& f) { return f.name == name; });
      const auto index = static_cast<std::size_t>(field - fields.begin());
      press(key::DOWN, static_cast<int>(index - at));
      at = index;
      host.key(key::ENTER);
      if (value != nullptr) host.type(value).key(key::ENTER);
    }
    host.key(key::ESC);
  }
  // One creature of FAHRER with 20000 of energy, which divides once in the next tick and always
  // into a mutant. `fromLibrary`: FAHRER is not edited; a world file brought it into the library,
  // and the world made again at the next start takes it from there.
  void evolveOnce(bool fromLibrary = false) {
    if (fromLibrary) {
      const std::string world = "quorb FAHRER 1000 500 0 20000\n";
      writeFile("FAHRER.WLT", std::vector<uint8_t>(world.begin(), world.end()));
      host.extended(key::F5);
      press(key::F8);
      host.type("FAHRER").key(key::ENTER).key(key::ESC);
      host.extended(key::F5);
    } else {
      host.extended(key::F5).key(key::ENTER);
    }
    mutationValues({{"EVOLUTIONSART", "1"}, {"VERANDHAUFIG", "1"}, {"ABWANNTEILEN", "15000"}});
    press(key::F3);
  }
  // The species opened in the editor at the start of a new run: its ancestor and its program.
  struct Opened {
    std::string name, ancestor;
    std::vector<uint8_t> program;
  };
  Opened reopen(const std::string& name) {
    state.reset();
    state = std::make_unique<QUORBBIB>();
    fs::remove(directory / "QUORB.PCK");  // else the settings name the creature edited last
    host.key(key::ESC).type("J");
    EXPECT_EQ(runQuorb({name}), 0);
    fs::remove(directory / "QUORB.PCK");
    const STAMMZ s = state->EDITIERE.STAMM;
    if (s == nullptr) return {};
    return {s->NAME.str(), s->VORFAHREN[1].str(), programOf(*s)};
  }
  // A new run opens `name` as FAHRER's mutant with `program` (which was seen, so not empty).
  void expectReopensAsMutant(const std::string& name, const std::vector<uint8_t>& program) {
    const Opened opened = reopen(name);
    EXPECT_EQ(opened.name, name);
    EXPECT_EQ(opened.ancestor, "FAHRER");
    EXPECT_FALSE(program.empty());
    EXPECT_EQ(opened.program, program);
  }
  // A new run opens the first creature file of the directory's listing with F4 (the path as proposed,
  // then Enter on the first entry); the editor's status row as it then shows.
  Opened openFirstByDialog(std::string& status) {
    state.reset();
    state = std::make_unique<QUORBBIB>();
    fs::remove(directory / "QUORB.PCK");
    host.extended(key::F4).key(key::ENTER).key(key::ENTER);
    host.idle(1).then([&] { status = row(3); });
    host.key(key::ESC).type("J");
    EXPECT_EQ(runQuorb(), 0);
    fs::remove(directory / "QUORB.PCK");
    const STAMMZ s = state->EDITIERE.STAMM;
    if (s == nullptr) return {};
    return {s->NAME.str(), s->VORFAHREN[1].str(), programOf(*s)};
  }
  // The state of the actor at ticks 0 to `ticks` when qrbtool sim runs the species' creature file
  // alone in a world, its byte input EIN set to the value.
  std::vector<int> simulatedOutput(const std::string& species, const std::string& actor, int value, int ticks) {
    std::ofstream(directory / "ZEILE.WLT") << "quorb " << species << " 100 100 0 1000\nbyte EIN 0 " << value << "\n";
    std::string output;
    const int status = runCommand({std::string(QUORB_BUILD_DIR) + "/qrbtool", "sim", (directory / "ZEILE.WLT").string(),
                                   "--ticks", std::to_string(ticks), "--actors", (directory / "zeile.csv").string()},
                                  &output);
    EXPECT_EQ(status, 0) << output;
    std::vector<int> states(static_cast<std::size_t>(ticks) + 1, 0);
    std::istringstream rows(textOf(directory / "zeile.csv"));
    std::string line;
    std::getline(rows, line);  // takt,nummer,aktor,zustand
    while (std::getline(rows, line)) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
      if (cells.size() != 4 || cells[2] != actor) continue;
      std::fill(states.begin() + std::min<long>(std::stol(cells[0]), ticks), states.end(), std::stoi(cells[3]));
    }
    return states;
  }
  // A new run in the start directory, with no settings, kept world or mutant file of the last.
  void startAfresh() {
    fs::current_path(directory);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    for (const char* file : {"QUORB.PCK", "QUORB.WLT", "EVQRB1.QRB"}) fs::remove(directory / file);
  }
  // A creature file named as the first mutant will be, holding another creature (the user's).
  static std::vector<uint8_t> usersEvqrb1() {
    Net other = driver();
    other.name = "EVQRB1";
    other.neurodes.push_back({3, 4, 4});
    return creatureFileOf(other);
  }
  static std::vector<uint8_t> programOf(const STAMMBIBLIOTHEK& s) {
    return programBytes(s.PROGRAMM, readProgramStream(s.PROGRAMM, countList(s.SENSOREN)).length);
  }
  // FAHRER only in the library (UND edited), its network not held, and F4 gone to another directory.
  struct FahrerAway {
    const char* name;
    bool besideItsWorldFile;  // else kept with the world in the start directory
    const char* whereF4Went;
    const char* from;  // FAHRER's own file
  };
  static constexpr FahrerAway FAHRER_AWAY[] = {
      {"kept with the world in the start directory", false, "woanders", "FAHRER.QRB"},
      {"beside its world file in another directory", true, "a/woanders", "a/FAHRER.QRB"}};
  // A fresh start that brings FAHRER there; ends in the main menu, F5 left once since FAHRER came.
  void bringFahrerAway(const FahrerAway& c) {
    startAfresh();
    fs::remove_all(directory / "woanders");
    fs::remove_all(directory / "a");
    fs::create_directory(directory / "woanders");
    if (!fs::exists(directory / "FAHRER.QRB")) writeFile("FAHRER.QRB", creatureFileOf(driver()));
    const std::string world = "quorb FAHRER 1000 500 0 20000\n";
    if (!c.besideItsWorldFile) {
      writeFile("FAHRER.WLT", std::vector<uint8_t>(world.begin(), world.end()));
      host.extended(key::F5);
      press(key::F8);
      host.type("FAHRER").key(key::ENTER);
      leave();
      EXPECT_EQ(runQuorb({"UND"}), 0);
      state.reset();
      state = std::make_unique<QUORBBIB>();
      fs::remove(directory / "QUORB.PCK");
      host.extended(key::F5).key(key::ESC);
      host.extended(key::F4).type("woanders").key(key::ENTER).key(key::ESC);
      return;
    }
    fs::create_directories(directory / "a" / "woanders");
    writeFile("a/FAHRER.WLT", std::vector<uint8_t>(world.begin(), world.end()));
    fs::rename(directory / "FAHRER.QRB", directory / "a" / "FAHRER.QRB");
    host.extended(key::F4).type("a").key(key::ENTER).key(key::ESC);
    host.extended(key::F5);
    press(key::F8);
    host.type("FAHRER").key(key::ENTER).key(key::ESC);
    host.extended(key::F4).type("woanders").key(key::ENTER).key(key::ESC);
  }
  // Places two creatures of the edited species, 10 cursor steps apart.
  void placeTwo() {
    host.extended(key::F5).key(key::ENTER);
    press(key::RIGHT, 10);
    host.key(key::ENTER);
  }
};

TEST_F(EvolutionScreenTest, F10OpensTheEvolutionMenuAndEscGoesBackToTheWorld) {
  std::vector<std::string> box;
  std::string bar;
  bool textMode = false, graphicsAgain = false;
  host.extended(key::F5);
  then([&] { bar = row(2); });
  press(key::F10);
  then([&] {
    for (int r = 8; r <= 16; ++r) box.push_back(row(r, 20, 40));
    textMode = !machine->graphics.active();
  });
  host.key(key::ESC);
  then([&] { graphicsAgain = machine->graphics.active(); });
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_NE(bar.find("F0 Evolution"), std::string::npos) << bar;
  ASSERT_EQ(box.size(), 9u);
  EXPECT_EQ(box[0], "╔═════════════ Evolution ══════════════╗");
  EXPECT_EQ(box[2], "║ ► M Mutationswerte                   ║");
  EXPECT_EQ(box[3], "║   B Bild der Arten über die Takte    ║");
  EXPECT_EQ(box[4], "║   S Stammbaum der Arten              ║");
  EXPECT_EQ(box[5], "║   A Lebende Arten in Dateien sichern ║");
  EXPECT_EQ(box[6], "║   L Lernen (Programme)               ║");
  EXPECT_TRUE(textMode);
  EXPECT_TRUE(graphicsAgain);
}

// Weights that fit no change of the parent's network (threshold changes alone, a vehicle without
// neurodes) make no mutant, and a box says so the first time.
TEST_F(EvolutionScreenTest, WeightsThatFitNoChangeOfTheNetworkAreToldOnce) {
  writeFile("ERREGTX.QRB", creatureFileOf(test::vehicle(true, true)));
  std::string world = "wert EVOLUTIONSART 1\nwert ABWANNTEILEN 1000\nwert VERANDHAUFIG 1\nwert NEURODENWERT 10\n";
  for (const char* weight : {"PFEILART", "NEUPFEIL", "NEUNEUROD", "ANDERELICHT", "ANDERESENSOR", "NEULICHT", "NEUSENSOR"})
    world += std::string("wert ") + weight + " 0\n";
  world += "quorb ERREGTX 500 500 0 5000\n";
  writeFile("EVO.WLT", std::vector<uint8_t>(world.begin(), world.end()));
  std::string first, second;
  std::size_t living = 0;
  host.extended(key::F5);
  press(key::F8);
  host.type("EVO").key(key::ENTER);
  press(key::F3);
  then([&] { first = screen(); });
  host.key(key::ENTER);  // the box
  press(key::F3);
  then([&] {
    second = screen();
    living = static_cast<std::size_t>(countList(state->POSITION));
  });
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_NE(first.find("Kein Mutant von ERREGTX:"), std::string::npos) << first;
  EXPECT_EQ(second.find("Kein Mutant"), std::string::npos) << second;
  EXPECT_GE(living, 2u);  // it divided
  EXPECT_EQ(species("EVQRB1"), nullptr);
}

// An evolving world of light seekers round a lamp runs 100,000 ticks on the world view without a
// refusal: the world file names no setting but EVOLUTIONSART, so the alarm stops the first F4 run
// at tick 10,000 with its box, and two more go on from there. The world turns over, it is saved
// with F9 and the evolution menu opens with F10 at the end.
TEST_F(EvolutionScreenTest, AnEvolvingWorldRuns100000TicksAndItsKeysStillWork) {
  writeFile("GEHEMMTP.QRB", creatureFileOf(test::vehicle(false, false)));
  std::string world = "# light seekers round a lamp\nzufall 5\nwert EVOLUTIONSART 1\nlampe 1000 500\n";
  for (int i = 0; i < 40; ++i)
    world += "quorb GEHEMMTP " + std::to_string(800 + i * 10) + " " + std::to_string(300 + (i * 37) % 400) + " " +
             std::to_string(i * 9) + "\n";
  writeFile("EVO.WLT", std::vector<uint8_t>(world.begin(), world.end()));
  uint32_t tick = 0;
  std::size_t living = 0;
  long born = 0, numbered = 0;
  std::string saved, menu, status, alarm;
  ::testing::AssertionResult inStep = ::testing::AssertionFailure();
  host.extended(key::F5);
  press(key::F8);
  host.type("EVO").key(key::ENTER);
  press(key::F4);
  host.type("50000").key(key::ENTER);
  host.until([&] { return state->MUTATIONVAR.TIMER >= state->MUTATIONVAR.ALARM; });
  then([&] { alarm = screen(); });
  host.key(key::ENTER);
  for (const char* ticks : {"50000", "40000"}) {
    press(key::F4);
    host.type(ticks).key(key::ENTER);
    host.idle(50500);
  }
  then([&] {
    inStep = libraryIndexInStep(*state);  // mutants born, extinct ones gone
    tick = static_cast<uint32_t>(state->MUTATIONVAR.TIMER);
    living = static_cast<std::size_t>(countList(state->POSITION));
    born = species("GEHEMMTP")->BEWERTUNG;
    numbered = state->MAXNUMMER;
    status = row(3);
  });
  press(key::F9);
  host.type("NACH").key(key::ENTER);
  then([&] {
    const auto bytes = fileBytes("NACH.WLT");
    saved.assign(bytes.begin(), bytes.end());
  });
  press(key::F10);
  then([&] { menu = screen(); });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_EQ(tick, 100000u);
  EXPECT_TRUE(inStep);
  EXPECT_GT(living, 10u);
  EXPECT_LT(living, 2000u);
  // The creatures placed and born, of every species: with the deaths the world turned over many
  // times. A quarter of the children are mutants, whose lines take their share of the births.
  EXPECT_GT(numbered, 400);
  EXPECT_GT(born, 200);
  EXPECT_EQ(status.substr(0, 14), " Takt 100000  ") << status;
  EXPECT_NE(alarm.find("Alarm: TIMER hat ALARM 10000 erreicht (Takt 10000)."), std::string::npos) << alarm;
  EXPECT_NE(saved.find("lampe 1000 500 0 359 1000\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("quorb "), std::string::npos);
  EXPECT_NE(menu.find("Mutationswerte"), std::string::npos) << menu;
}

TEST_F(EvolutionScreenTest, TheMenuOpensTheMutationValuesByCursorAndByLetter) {
  for (const bool byLetter : {false, true}) {
    SCOPED_TRACE(byLetter ? "letter" : "cursor");
    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string page;
    host.extended(key::F5);
    press(key::F10);
    if (byLetter) host.type("m");
    else host.key(key::ENTER);
    then([&] { page = screen(); });
    host.key(key::ESC);
    leave();
    EXPECT_EQ(runQuorb({"FAHRER"}), 0);
    EXPECT_NE(page.find("Gew. Schwelle ändern"), std::string::npos) << page;
  }
}

TEST_F(EvolutionScreenTest, ThePictureCountsTheCreaturesOfEachSpeciesOverTheTicks) {
  std::string status;
  std::vector<std::string> shown;
  int curvePixels = 0;
  placeTwo();
  press(key::F3, 3);
  press(key::F10);
  host.type("b");
  then([&] {
    status = row(3);
    shown = texts();
    const auto& pixels = machine->graphics.pagePixels(0);
    for (int y = 100; y < 440; ++y)
      for (int x = 57; x < 472; ++x) curvePixels += pixels[static_cast<std::size_t>(y * 640 + x)] == 2;
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_EQ(status.substr(0, 63), " Takt      3  Quorbs     2  Arten     1  ein Punkt je 1 Takt   ");
  const auto has = [&](const std::string& text) { return std::find(shown.begin(), shown.end(), text) != shown.end(); };
  EXPECT_TRUE(has("FAHRER           2")) << ::testing::PrintToString(shown);
  EXPECT_TRUE(has("Quorbs"));
  EXPECT_TRUE(has("Takt"));
  EXPECT_TRUE(has("     2"));  // the top of the count axis
  EXPECT_TRUE(has("3"));       // the last tick
  EXPECT_GT(curvePixels, 300);  // a line across the plot at the height of 2
}

TEST_F(EvolutionScreenTest, ALongRunKeepsHalfTheSamplesAndDoublesTheTicksBetweenThem) {
  std::string status;
  placeTwo();
  press(key::F4);
  host.type("600").key(key::ENTER);
  host.idle(1500);
  press(key::F10);
  host.type("b");
  then([&] { status = row(3); });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_EQ(status.substr(0, 64), " Takt    600  Quorbs     2  Arten     1  ein Punkt je 2 Takte   ");
}

TEST_F(EvolutionScreenTest, TheFamilyTreeShowsDescendantsIndentedWithTheirRatingAndLife) {
  writeFile("KIND.QRB", descendantFile("KIND", "FAHRER", 4));
  writeFile("ENKEL.QRB", descendantFile("ENKEL", "KIND", 5));
  std::vector<std::string> rows;
  std::string header;
  host.extended(key::F5).key(key::ENTER);
  press(key::F10);
  host.type("s");
  then([&] {
    header = row(3);
    for (int r = 4; r <= 7; ++r) rows.push_back(row(r));
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"ENKEL", "KIND", "FAHRER"}), 0);
  EXPECT_EQ(header, treeRow(" Art", "Bewertung", "lebt"));
  EXPECT_EQ(rows[0], treeRow(" FAHRER", rightAligned(species("FAHRER")->BEWERTUNG, 9), "ja, 1 Quorb"));
  EXPECT_EQ(rows[1], treeRow("   └─ KIND", "        0", "nein"));
  EXPECT_EQ(rows[2], treeRow("     └─ ENKEL", "        0", "nein"));
  EXPECT_EQ(rows[3], std::string(80, ' '));
}

// Two species that name each other their ancestor have no head: the first of them met heads the tree.
TEST_F(EvolutionScreenTest, TheFamilyTreeShowsACircleOfAncestorsOnce) {
  writeFile("KREISA.QRB", descendantFile("KREISA", "KREISB", 4));
  writeFile("KREISB.QRB", descendantFile("KREISB", "KREISA", 5));
  std::vector<std::string> rows;
  host.extended(key::F5).key(key::ENTER);
  press(key::F10);
  host.type("s");
  then([&] {
    for (int r = 4; r <= 7; ++r) rows.push_back(row(r));
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"KREISA", "KREISB", "FAHRER"}), 0);
  EXPECT_EQ(rows[0], treeRow(" FAHRER", rightAligned(species("FAHRER")->BEWERTUNG, 9), "ja, 1 Quorb"));
  EXPECT_EQ(rows[1], treeRow(" KREISA", "        0", "nein"));
  EXPECT_EQ(rows[2], treeRow("   └─ KREISB", "        0", "nein"));
  EXPECT_EQ(rows[3], std::string(80, ' '));
}

TEST_F(EvolutionScreenTest, SavingWritesEveryLivingSpeciesAsItsCreatureFile) {
  std::vector<uint8_t> expected;
  std::string notice;
  bool written = false;
  host.extended(key::F5).key(key::ENTER);
  then([&] { fs::remove(directory / "FAHRER.QRB"); });
  press(key::F10);
  host.type("a");
  then([&] {
    notice = rowTrimmed(11);
    written = fs::exists(directory / "FAHRER.QRB");
    expected = creatureFileBytes();
  });
  host.key(key::ENTER);
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_NE(notice.find("1 Art gesichert."), std::string::npos) << notice;
  EXPECT_TRUE(written);
  EXPECT_EQ(fileBytes("FAHRER.QRB"), expected);
  EXPECT_FALSE(state->VERAND);
}

TEST_F(EvolutionScreenTest, AnEvolvingRunShowsItsMutantInTheFamilyTreeAndThePicture) {
  std::vector<std::string> tree, shown;
  std::string status;
  evolveOnce();
  then([&] { status = row(3); });
  press(key::F10);
  host.type("s");
  then([&] {
    for (int r = 4; r <= 6; ++r) tree.push_back(row(r));
  });
  host.key(key::ESC);
  press(key::F10);
  host.type("b");
  std::map<std::string, int> legendColours;
  then([&] {
    shown = texts();
    for (const graph::TextAt& t : machine->graphics.pageTexts(0)) legendColours[t.text.substr(0, 6)] = t.color;
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_EQ(status.substr(0, 41), " Takt      1  Quorbs     2  Arten     2  ");
  // The mutant has its parent's FARBE, but a colour of its own in the picture.
  ASSERT_EQ(legendColours.count("FAHRER"), 1u);
  ASSERT_EQ(legendColours.count("EVQRB1"), 1u);
  EXPECT_NE(legendColours["FAHRER"], legendColours["EVQRB1"]);
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[0], treeRow(" FAHRER", "        1", "ja, 1 Quorb"));
  EXPECT_EQ(tree[1], treeRow("   └─ EVQRB1", "        1", "ja, 1 Quorb"));
  EXPECT_EQ(tree[2], std::string(80, ' '));
  const auto has = [&](const std::string& text) { return std::find(shown.begin(), shown.end(), text) != shown.end(); };
  EXPECT_TRUE(has("FAHRER           1")) << ::testing::PrintToString(shown);
  EXPECT_TRUE(has("EVQRB1           1")) << ::testing::PrintToString(shown);
}

// FAHRER edited, or only in the library: then the world reads its network from FAHRER.QRB to
// mutate it, and writes it back as it was read.
TEST_F(EvolutionScreenTest, SavingWritesTheEvolvedMutantAndItOpensInTheEditor) {
  const struct {
    const char* name;
    std::vector<std::string> creatures;
    bool fromLibrary;
  } cases[] = {{"the edited species", {"FAHRER"}, false}, {"a species of the library", {"UND"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    fs::remove(directory / "QUORB.PCK");
    fs::remove(directory / "QUORB.WLT");  // each case starts with an empty world
    fs::remove(directory / "EVQRB1.QRB");
    writeFile("FAHRER.QRB", creatureFileOf(driver()));  // the edited one is saved as the editor saves
    std::string notice;
    std::vector<uint8_t> program;
    evolveOnce(c.fromLibrary);
    press(key::F10);
    host.type("a");
    then([&] {
      notice = rowTrimmed(11);
      if (species("EVQRB1") != nullptr) program = programOf(*species("EVQRB1"));
    });
    host.key(key::ENTER);
    leave();
    EXPECT_EQ(runQuorb(c.creatures), 0);
    EXPECT_NE(notice.find("2 Arten gesichert."), std::string::npos) << notice;
    ASSERT_TRUE(fs::exists(directory / "EVQRB1.QRB"));
    EXPECT_NE(species("EVQRB1"), nullptr);  // saved, it stays in the library when its creatures go
    if (c.fromLibrary) {
      EXPECT_EQ(fileBytes("FAHRER.QRB"), creatureFileOf(driver()));  // written back as it was read
    }
    expectReopensAsMutant("EVQRB1", program);
  }
}

// A world with a mutant never saved, left with the program (at once, or after F5 was left and
// entered again twice): the mutant goes to its creature file beside QUORB.WLT, and the first F5
// of the next start shows the world with it again.
TEST_F(EvolutionScreenTest, AKeptWorldComesBackWithItsMutantsAtTheNextStart) {
  const struct {
    const char* name;
    bool fromLibrary;  // FAHRER is not edited: UND is
    int sessionsMore;
  } cases[] = {{"left at once", false, 0},
               {"F5 left and entered twice more", false, 2},
               {"the parent only in the library", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    for (const char* file : {"QUORB.PCK", "QUORB.WLT", "EVQRB1.QRB"}) fs::remove(directory / file);
    std::vector<std::string> statuses;
    std::vector<uint8_t> program;
    evolveOnce(c.fromLibrary);
    then([&] {
      statuses.push_back(row(3, 12, 27));
      program = programOf(*species("EVQRB1"));
    });
    for (int i = 0; i < c.sessionsMore; ++i) {
      host.key(key::ESC).extended(key::F5);
      then([&] { statuses.push_back(row(3, 12, 27)); });
    }
    leave();
    const std::vector<std::string> edited = {c.fromLibrary ? "UND" : "FAHRER"};
    EXPECT_EQ(runQuorb(edited), 0);
    EXPECT_EQ(statuses, std::vector<std::string>(1 + c.sessionsMore, "  Quorbs     2  Arten     2")) << c.name;
    const auto kept = fileBytes("QUORB.WLT");
    EXPECT_NE(std::string(kept.begin(), kept.end()).find("\nquorb EVQRB1 "), std::string::npos);
    ASSERT_TRUE(fs::exists(directory / "EVQRB1.QRB"));
    const auto mutantFile = fileBytes("EVQRB1.QRB");

    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string status, parent;
    std::vector<uint8_t> programAgain;
    host.extended(key::F5);
    then([&] {
      status = row(3, 12, 27);
      if (const STAMMZ s = species("EVQRB1")) {
        parent = s->VORFAHREN[1].str();
        programAgain = programOf(*s);
      }
    });
    leave();
    EXPECT_EQ(runQuorb(edited), 0);
    EXPECT_EQ(status, "  Quorbs     2  Arten     2");
    EXPECT_EQ(parent, "FAHRER");
    EXPECT_FALSE(program.empty());
    EXPECT_EQ(programAgain, program);
    EXPECT_EQ(fileBytes("EVQRB1.QRB"), mutantFile);  // read back, not written again
    EXPECT_TRUE(machine->runTime.notices().empty()) << ::testing::PrintToString(machine->runTime.notices());
  }
}

// The file dialog may leave another directory current at the end: the settings, the kept world and
// its mutant's creature file are written where the program started, and the next start there finds
// the edited creature and the world with its mutant again.
TEST_F(EvolutionScreenTest, TheKeptWorldStaysWhereTheProgramStartedWhereverF4Went) {
  fs::create_directory(directory / "woanders");
  evolveOnce();
  host.key(key::ESC).extended(key::F4).type("woanders").key(key::ENTER).key(key::ESC);
  std::string current;
  then([&] { current = fs::current_path().string(); });
  leave();
  host.key(key::ESC).type("J");
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_EQ(current, fs::canonical(directory / "woanders").string());
  for (const char* file : {"QUORB.PCK", "QUORB.WLT", "EVQRB1.QRB"}) {
    EXPECT_TRUE(fs::exists(directory / file)) << file;
    EXPECT_FALSE(fs::exists(directory / "woanders" / file)) << file;
  }
  const auto kept = fileBytes("QUORB.WLT");
  EXPECT_NE(std::string(kept.begin(), kept.end()).find("\nquorb EVQRB1 "), std::string::npos);

  fs::current_path(directory);  // started again where it was started before
  state.reset();
  state = std::make_unique<QUORBBIB>();
  std::string status, edited;
  host.extended(key::F5);
  then([&] {
    status = row(3, 12, 27);
    edited = state->EDITIERE.NAME.str();
  });
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(edited, "FAHRER");
  EXPECT_EQ(status, "  Quorbs     2  Arten     2");
  EXPECT_NE(species("EVQRB1"), nullptr);
}

// The start directory renamed or removed while F4 has made its parent current: the settings and the
// kept world follow it under its new name, or are named on standard error, and never go where F4 went:
// the world then goes to a rescue copy in the home directory, and the exit code says so.
TEST_F(EvolutionScreenTest, TheKeptWorldFollowsARenamedStartDirectoryAndGoesNowhereElse) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> meanwhile;
    const char* keptIn;  // nothing: not written
    int code;
  } cases[] = {{"renamed", [](const fs::path& start) { fs::rename(start, start.parent_path() / "umbenannt"); }, "umbenannt", 0},
               {"removed", [](const fs::path& start) { fs::remove_all(start); }, nullptr, EXIT_CREATURE_NOT_SAVED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    const fs::path start = directory / "anfang";
    fs::remove_all(directory / "umbenannt");
    fs::create_directory(start);
    fs::copy_file(directory / "FAHRER.QRB", start / "FAHRER.QRB", fs::copy_options::overwrite_existing);
    fs::current_path(start);
    const std::size_t noticesBefore = machine->runTime.notices().size();
    host.extended(key::F5).key(key::ENTER).key(key::ESC);
    host.extended(key::F4).type("..").key(key::ENTER).key(key::ESC);
    then([&] { c.meanwhile(start); });
    host.key(key::ESC).type("J");
    EXPECT_EQ(runQuorb({"FAHRER"}), c.code);
    fs::current_path(directory);
    const auto& notices = machine->runTime.notices();
    const std::vector<std::string> named(notices.begin() + static_cast<std::ptrdiff_t>(noticesBefore), notices.end());
    for (const char* file : {"QUORB.PCK", "QUORB.WLT"}) {
      EXPECT_FALSE(fs::exists(directory / file)) << file;
      if (c.keptIn != nullptr) EXPECT_TRUE(fs::exists(directory / c.keptIn / file)) << file;
    }
    if (c.keptIn != nullptr) {
      EXPECT_TRUE(named.empty()) << ::testing::PrintToString(named);
      const auto kept = fileBytes(std::string(c.keptIn) + "/QUORB.WLT");
      EXPECT_NE(std::string(kept.begin(), kept.end()).find("quorb FAHRER "), std::string::npos);
      continue;
    }
    const std::string why = " wurde nicht geschrieben: das Verzeichnis, in dem das Programm gestartet wurde, ist nicht mehr da";
    const fs::path rescued = homeDirectory / "QUORB-gerettet/QUORB.WLT";
    EXPECT_EQ(named, (std::vector<std::string>{"QUORB.PCK (die Einstellungen)" + why,
                                               "QUORB.WLT (die Welt der Simulation)" + why + "; eine Kopie steht in " + rescued.string()}));
    std::ifstream in(rescued, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("quorb FAHRER "), std::string::npos) << text;
  }
}

// A mutant born while F4 has made another directory current takes no name whose creature file is in
// the start directory, where it is kept at the end: the user's file there stays, and the next start
// has the mutant back.
TEST_F(EvolutionScreenTest, AMutantBornElsewhereTakesNoNameOfAFileInTheStartDirectory) {
  const std::vector<uint8_t> users = usersEvqrb1();
  writeFile("EVQRB1.QRB", users);
  fs::create_directory(directory / "woanders");
  host.extended(key::F4).type("woanders").key(key::ENTER).key(key::ESC);
  evolveOnce();
  std::vector<uint8_t> program;
  then([&] {
    if (const STAMMZ s = species("EVQRB2")) program = programOf(*s);
  });
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_TRUE(machine->runTime.notices().empty()) << ::testing::PrintToString(machine->runTime.notices());
  EXPECT_EQ(fileBytes("EVQRB1.QRB"), users);
  ASSERT_TRUE(fs::exists(directory / "EVQRB2.QRB"));
  fs::current_path(directory);
  expectReopensAsMutant("EVQRB2", program);
}

// Saving every species onto an entry of the mutant's name that cannot be written says why in words.
TEST_F(EvolutionScreenTest, SavingEverySpeciesNamesWhyAFileCannotBeWritten) {
  std::string message;
  evolveOnce();
  then([&] { fs::create_directory(directory / "EVQRB1.QRB"); });
  press(key::F10);
  host.type("a");
  host.type("j");  // the entry there is to be replaced
  then([&] { message = rowTrimmed(2); });
  host.key(key::ENTER);  // closes the box
  host.key(key::ENTER);  // and the summary
  leave();
  // Nor at the end: the mutant goes to its rescue copy, and the exit code says so. The world goes
  // beside it, where its line finds the mutant, and the notices name where.
  const std::size_t noticesBefore = machine->runTime.notices().size();
  EXPECT_EQ(runQuorb({"FAHRER"}), EXIT_CREATURE_NOT_SAVED);
  EXPECT_NE(message.find("EVQRB1.QRB ist nicht zu schreiben: Zugriff verweigert"), std::string::npos) << message;
  EXPECT_TRUE(fs::is_directory(directory / "EVQRB1.QRB"));
  const fs::path rescue = homeDirectory / "QUORB-gerettet";
  EXPECT_EQ(fileBytes((rescue / "EVQRB1.QRB").string()).empty(), false);
  const std::vector<uint8_t> world = fileBytes((rescue / "QUORB.WLT").string());
  EXPECT_NE(std::string(world.begin(), world.end()).find("\nquorb EVQRB1 "), std::string::npos);
  std::string said;
  for (std::size_t i = noticesBefore; i < machine->runTime.notices().size(); ++i) said += machine->runTime.notices()[i] + "\n";
  for (const char* file : {"EVQRB1.QRB", "QUORB.WLT"})
    EXPECT_NE(said.find("eine Kopie steht in " + (rescue / file).string()), std::string::npos) << said;
}

// F4 has made a directory current that holds a file of the mutant's name, another creature (the
// user's): saving every species asks before replacing it. N keeps the user's file and the box counts
// it; J writes the mutant over it. FAHRER, edited, goes back into its own file without a question.
TEST_F(EvolutionScreenTest, SavingEverySpeciesAsksBeforeReplacingAnotherCreaturesFile) {
  const std::vector<uint8_t> users = usersEvqrb1();
  const struct {
    const char* answer;
    const char* notice;
    bool replaced;
  } cases[] = {{"n", "1 Art gesichert, 1 nicht ersetzt.", false}, {"j", "2 Arten gesichert.", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    startAfresh();
    fs::remove_all(directory / "woanders");
    fs::create_directory(directory / "woanders");
    writeFile("woanders/EVQRB1.QRB", users);
    std::vector<std::string> question;
    std::string notice;
    std::vector<uint8_t> program;
    evolveOnce();
    host.key(key::ESC).extended(key::F4).type("woanders").key(key::ENTER).key(key::ESC).extended(key::F5);
    press(key::F10);
    host.type("a");
    then([&] {
      question = {rowTrimmed(11), rowTrimmed(12)};
      if (const STAMMZ s = species("EVQRB1")) program = programOf(*s);
    });
    host.type(c.answer);
    then([&] { notice = rowTrimmed(11); });
    host.key(key::ENTER);
    leave();
    EXPECT_EQ(runQuorb({"FAHRER"}), 0);
    ASSERT_EQ(question.size(), 2u);
    EXPECT_NE(question[0].find("EVQRB1.QRB gibt es schon."), std::string::npos) << question[0];
    EXPECT_NE(question[1].find("Ersetzen (J/N)?"), std::string::npos) << question[1];
    EXPECT_NE(notice.find(c.notice), std::string::npos) << notice;
    EXPECT_FALSE(fs::exists(directory / "woanders" / "FAHRER.QRB"));
    EXPECT_EQ(fileBytes("woanders/EVQRB1.QRB") == users, !c.replaced);
    if (!c.replaced) continue;
    fs::current_path(directory / "woanders");
    expectReopensAsMutant("EVQRB1", program);
  }
  fs::current_path(directory);
}

// FAHRER only in the library, its network not held, and F4 gone to another directory: the world
// reads the network from FAHRER's own file to mutate it, in the start directory (read there with the
// kept world) or beside the world file it came with. Saving then writes both species where F4 went.
TEST_F(EvolutionScreenTest, ALibrarySpeciesMutatesFromItsOwnFileWhereverF4Went) {
  for (const FahrerAway& c : FAHRER_AWAY) {
    SCOPED_TRACE(c.name);
    bringFahrerAway(c);
    std::string status;
    host.extended(key::F5);
    mutationValues({{"EVOLUTIONSART", "1"}, {"VERANDHAUFIG", "1"}, {"ABWANNTEILEN", "15000"}});
    press(key::F3);
    then([&] { status = row(3, 12, 27); });
    press(key::F10);
    host.type("a");
    host.key(key::ENTER);
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    EXPECT_EQ(status, "  Quorbs     2  Arten     2");
    const std::string there = std::string(c.whereF4Went) + "/";
    ASSERT_TRUE(fs::exists(directory / (there + "EVQRB1.QRB")));
    EXPECT_EQ(fileBytes(there + "FAHRER.QRB"), creatureFileOf(driver()));  // the network as read
    EXPECT_EQ(fileBytes(c.from), creatureFileOf(driver()));
    fs::current_path(directory / c.whereF4Went);
    EXPECT_EQ(reopen("EVQRB1").ancestor, "FAHRER");
  }
  fs::current_path(directory);
}

// The same, without a mutation: the world never needed FAHRER's network, and saving every species
// copies its own file where F4 went, so that a world saved there finds it.
TEST_F(EvolutionScreenTest, SavingEverySpeciesCopiesAFileReadElsewhereWhereF4Went) {
  for (const FahrerAway& c : FAHRER_AWAY) {
    SCOPED_TRACE(c.name);
    bringFahrerAway(c);
    std::string notice;
    host.extended(key::F5);
    press(key::F10);
    host.type("a");
    then([&] { notice = rowTrimmed(11); });
    host.key(key::ENTER);
    press(key::F9);
    host.type("DORT").key(key::ENTER);
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    EXPECT_NE(notice.find("1 Art gesichert."), std::string::npos) << notice;
    const std::string there = std::string(c.whereF4Went) + "/";
    ASSERT_TRUE(fs::exists(directory / (there + "DORT.WLT")));
    EXPECT_EQ(fileBytes(there + "FAHRER.QRB"), creatureFileOf(driver()));
    EXPECT_EQ(fileBytes(c.from), creatureFileOf(driver()));
    std::string output;
    EXPECT_EQ(runCommand({std::string(QUORB_BUILD_DIR) + "/qrbtool", "sim", (directory / (there + "DORT.WLT")).string(), "--ticks", "1"}, &output), 0)
        << output;
  }
  fs::current_path(directory);
}

// F9 on an evolving world writes the mutant's creature file beside the world file, so that the world
// loads again (qrbtool sim while the program runs, before the end keeps anything); a file of another
// creature under the mutant's name there stays as it was, and the world is not written over it but
// named in an error box.
TEST_F(EvolutionScreenTest, F9WritesTheMutantsBesideTheWorldFileAndTheWorldLoadsAgain) {
  const struct {
    const char* name;
    const char* typed;
    std::string there;  // the directory of the world file, from the start directory
    bool usersFileThere;
  } cases[] = {{"in the current directory", "EVOWELT", "", false},
               {"in another directory", "WELTEN\\EVOWELT", "WELTEN/", false},
               {"another creature's file under the mutant's name", "WELTEN\\EVOWELT", "WELTEN/", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    fs::remove_all(directory / "WELTEN");
    fs::create_directory(directory / "WELTEN");
    writeFile("WELTEN/FAHRER.QRB", creatureFileOf(driver()));  // the user keeps the edited creature there
    if (c.usersFileThere) writeFile("WELTEN/EVQRB1.QRB", usersEvqrb1());
    std::string shown, world, simOutput;
    std::vector<uint8_t> mutantFile, mutantHeld;
    int simStatus = -1;
    evolveOnce();
    press(key::F9);
    host.type(c.typed).key(key::ENTER);
    then([&] {
      shown = screen();
      const fs::path worldFile = directory / (c.there + "EVOWELT.WLT");
      if (fs::exists(worldFile)) {
        const auto bytes = fileBytes(c.there + "EVOWELT.WLT");
        world.assign(bytes.begin(), bytes.end());
        simStatus = runCommand({std::string(QUORB_BUILD_DIR) + "/qrbtool", "sim", worldFile.string(), "--ticks", "1"}, &simOutput);
      }
      if (fs::exists(directory / (c.there + "EVQRB1.QRB"))) mutantFile = fileBytes(c.there + "EVQRB1.QRB");
      if (const STAMMZ s = species("EVQRB1")) mutantHeld = programOf(*s);
    });
    if (c.usersFileThere) host.key(key::ENTER);  // closes the box
    leave();
    EXPECT_EQ(runQuorb({"FAHRER"}), 0);
    ASSERT_FALSE(mutantHeld.empty());
    if (c.usersFileThere) {
      EXPECT_TRUE(world.empty()) << world;
      EXPECT_EQ(mutantFile, usersEvqrb1());
      EXPECT_NE(shown.find(" Fehler "), std::string::npos) << shown;
      EXPECT_NE(shown.find("EVOWELT.WLT ist nicht geschrieben"), std::string::npos) << shown;
      continue;
    }
    EXPECT_EQ(shown.find(" Fehler "), std::string::npos) << shown;
    EXPECT_NE(world.find("\nquorb EVQRB1 "), std::string::npos) << world;
    EXPECT_FALSE(mutantFile.empty());
    EXPECT_EQ(simStatus, 0) << simOutput;
    EXPECT_EQ(simOutput.find("fehlt"), std::string::npos) << simOutput;
    EXPECT_NE(simOutput.find(",EVQRB1,"), std::string::npos) << simOutput;
  }
}

// A world file refused by F8 leaves the evolving world as it was, its mutant that has no creature
// file included: the mutant goes on living, F9 saves the world with it and the end keeps it.
TEST_F(EvolutionScreenTest, AWorldFileRefusedByF8LeavesTheMutantInTheWorld) {
  std::string crowd;
  for (int i = 0; i < 2000; ++i) crowd += "quorb FAHRER " + std::to_string(i % 1000) + " " + std::to_string(i / 1000 * 30) + "\n";
  std::vector<HeapBlock> records;
  const struct {
    const char* name;
    std::string world;
    const char* said;
    std::optional<uint32_t> heapLeft;  // bytes of the heap left free before F8
  } cases[] = {{"a line that is no statement", "lampe 10 zehn\n", "KAPUTT.WLT, Zeile 1: ", {}},
               {"a species without its file", "lampe 10 10\nquorb FEHLT 10 10\n", "KAPUTT.WLT, Zeile 2: die Artdatei FEHLT.QRB fehlt", {}},
               {"a damaged species file", "quorb WIRR 10 10\n", "KAPUTT.WLT, Zeile 1: die Artdatei WIRR.QRB ist", {}},
               {"the heap filled while loading", crowd, ": Der Speicher ist voll", 8192},
               {"the heap full before", crowd, "KAPUTT.WLT, der Speicher ist voll", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    for (const char* file : {"QUORB.PCK", "QUORB.WLT", "EVQRB1.QRB", "NACHHER.WLT"}) fs::remove(directory / file);
    writeFile("KAPUTT.WLT", std::vector<uint8_t>(c.world.begin(), c.world.end()));
    writeFile("WIRR.QRB", {1, 2, 3});
    std::string before, after, said;
    std::vector<uint8_t> program;
    evolveOnce();
    then([&] {
      before = row(3, 12, 27);
      program = programOf(*species("EVQRB1"));
      if (!c.heapLeft) return;
      records = fillHeap(machine->heap);
      const auto left = std::find_if(records.begin(), records.end(), [&](const HeapBlock& b) { return b.bytes == *c.heapLeft; });
      if (left == records.end()) return;
      machine->heap.giveBack(left->address, left->bytes);
      records.erase(left);
    });
    press(key::F8);
    host.type("KAPUTT").key(key::ENTER);
    then([&] {
      said = rowTrimmed(2);
      if (c.heapLeft) giveBackAll(machine->heap, records);
    });
    host.key(key::ENTER);
    then([&] { after = row(3, 12, 27); });
    press(key::F9);
    host.type("NACHHER").key(key::ENTER);
    leave();
    EXPECT_EQ(runQuorb({"FAHRER"}), 0);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(before, "  Quorbs     2  Arten     2");
    EXPECT_EQ(after, before);
    for (const char* world : {"NACHHER.WLT", "QUORB.WLT"}) {
      const auto bytes = fileBytes(world);
      EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("\nquorb EVQRB1 "), std::string::npos) << world;
    }
    ASSERT_TRUE(fs::exists(directory / "EVQRB1.QRB"));
    expectReopensAsMutant("EVQRB1", program);
  }
}

// A mutant whose creatures all die stays in the library only when it was saved: a file of its name
// that is the user's, kept when saving every species asked, does not count.
TEST_F(EvolutionScreenTest, AnExtinctMutantStaysInTheLibraryOnlyWhenItWasSaved) {
  const struct {
    const char* name;
    const char* answer;
    bool stays;
  } cases[] = {{"saved", "j", true}, {"the user's file of its name kept", "n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    writeFile("FAHRER.QRB", creatureFileOf(driver()));
    bool inTheLibrary = !c.stays;
    std::string status;
    evolveOnce();
    then([&] { writeFile("EVQRB1.QRB", usersEvqrb1()); });  // came after its birth
    press(key::F10);
    host.type("a").type(c.answer).key(key::ENTER);
    mutationValues({{"ENERGIEVERLOREN", "30000"}});
    press(key::F3);
    then([&] {
      status = row(3, 12, 27);
      inTheLibrary = species("EVQRB1") != nullptr;
    });
    leave();
    EXPECT_EQ(runQuorb({"FAHRER"}), 0);
    EXPECT_EQ(status, "  Quorbs     0  Arten     0");
    EXPECT_EQ(inTheLibrary, c.stays);
  }
}

// A world file whose lamps the heap cannot hold once its species was read (the user's EVQRB1.QRB
// beside it): F8 refuses it, and the species read for it leaves the library again.
TEST_F(EvolutionScreenTest, AWorldRefusedWhileItsLampsArePlacedLeavesNoSpeciesInTheLibrary) {
  std::string world = "quorb EVQRB1 10 10\n";
  for (int i = 0; i < 6000; ++i) world += "lampe " + std::to_string(i % 1000) + " " + std::to_string(i / 1000 * 10) + "\n";
  writeFile("LAMPEN.WLT", std::vector<uint8_t>(world.begin(), world.end()));
  writeFile("EVQRB1.QRB", usersEvqrb1());
  // With the least the heap runs out while the species is read: the file is not called damaged.
  for (const uint32_t heapLeft : {64u, 2048u, 8192u, 16384u, 32768u}) {
    SCOPED_TRACE(heapLeft);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    fs::remove(directory / "QUORB.WLT");
    std::vector<HeapBlock> records;
    std::string said, before, after;
    bool inTheLibrary = true;
    host.extended(key::F5).key(key::ENTER);
    then([&] {
      before = row(3, 12, 27);
      records = fillHeap(machine->heap);
      // The smallest blocks go back until `heapLeft` bytes are free.
      std::sort(records.begin(), records.end(), [](const HeapBlock& a, const HeapBlock& b) { return a.bytes > b.bytes; });
      for (uint32_t free = 0; free < heapLeft && !records.empty(); records.pop_back()) {
        machine->heap.giveBack(records.back().address, records.back().bytes);
        free += records.back().bytes;
      }
    });
    press(key::F8);
    host.type("LAMPEN").key(key::ENTER);
    then([&] {
      said = rowTrimmed(2);
      inTheLibrary = species("EVQRB1") != nullptr;
      giveBackAll(machine->heap, records);
    });
    host.key(key::ENTER);
    then([&] { after = row(3, 12, 27); });
    leave();
    EXPECT_EQ(runQuorb({"FAHRER"}), 0);
    EXPECT_NE(said.find("peicher ist voll"), std::string::npos) << said;
    EXPECT_EQ(said.find("beschädigt"), std::string::npos) << said;
    EXPECT_FALSE(inTheLibrary) << said;
    EXPECT_EQ(after, before);
  }
}

// At the end a mutant of the kept world never goes over a file of its name that came meanwhile (the
// user's, of another species), and a write that fails is named on standard error as the world's own.
// The kept world is then not written where its line would find the user's file: neither when the file
// came at the main menu nor when it came in the world and saving every species kept it. What is not
// written goes to a rescue copy in the home directory, and the exit code says so.
TEST_F(EvolutionScreenTest, AKeptMutantReplacesNoFileAndAFailedWriteIsNamed) {
  const std::vector<uint8_t> users = usersEvqrb1();
  const std::string mutantCopy = "; eine Kopie steht in " + (homeDirectory / "QUORB-gerettet/EVQRB1.QRB").string(),
                    worldCopy = "; eine Kopie steht in " + (homeDirectory / "QUORB-gerettet/QUORB.WLT").string(),
                    noCopy = "; auch eine Rettungskopie war nicht möglich";
  const std::vector<std::string> otherFile = {
      "EVQRB1.QRB (eine Art der Welt der Simulation) wurde nicht geschrieben: eine andere Datei dieses Namens ist schon da" + mutantCopy,
      "QUORB.WLT (die Welt der Simulation) wurde nicht geschrieben: sie fände eine andere Art in EVQRB1.QRB" + worldCopy};
  const struct {
    const char* name;
    std::function<void()> inTheWorld;  // keys; those that save every species write FAHRER as edited
    std::function<void()> atTheMainMenu;
    std::vector<std::string> named;
    bool fahrerSaved;
  } cases[] = {
      {"a file of its name came", [] {}, [&] { writeFile("EVQRB1.QRB", users); }, otherFile, false},
      {"a file of its name came and saving every species kept it",
       [&] {
         then([&] { writeFile("EVQRB1.QRB", users); });
         press(key::F10);
         host.type("a").type("n").key(key::ENTER);
       },
       [] {}, otherFile, true},
      {"the disk is full", [] {}, [&] { machine->files.limitDeviceSpace(0); },
       {"EVQRB1.QRB (eine Art der Welt der Simulation) wurde nicht geschrieben: Schreibfehler, Datenträger voll?" + noCopy,
        "QUORB.WLT (die Welt der Simulation) wurde nicht geschrieben: Schreibfehler, Datenträger voll?" + noCopy},
       false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    for (const char* file : {"QUORB.PCK", "QUORB.WLT", "EVQRB1.QRB"}) fs::remove(directory / file);
    fs::remove_all(homeDirectory / "QUORB-gerettet");
    writeFile("FAHRER.QRB", creatureFileOf(driver()));
    const std::size_t noticesBefore = machine->runTime.notices().size();
    evolveOnce();
    c.inTheWorld();
    host.key(key::ESC);
    then(c.atTheMainMenu);
    host.key(key::ESC).type("J");
    EXPECT_EQ(runQuorb({"FAHRER"}), EXIT_CREATURE_NOT_SAVED);
    machine->files.limitDeviceSpace(std::nullopt);
    const auto& notices = machine->runTime.notices();
    EXPECT_EQ(std::vector<std::string>(notices.begin() + static_cast<std::ptrdiff_t>(noticesBefore), notices.end()), c.named);
    if (!c.fahrerSaved) EXPECT_EQ(fileBytes("FAHRER.QRB"), creatureFileOf(driver()));
    const bool copied = c.named[0].ends_with(mutantCopy);
    EXPECT_EQ(fs::exists(homeDirectory / "QUORB-gerettet/EVQRB1.QRB"), copied);
    EXPECT_EQ(fs::exists(homeDirectory / "QUORB-gerettet/QUORB.WLT"), copied);
    if (fs::exists(directory / "EVQRB1.QRB")) {
      EXPECT_EQ(fileBytes("EVQRB1.QRB"), users);
      const auto kept = fileBytes("QUORB.WLT");
      EXPECT_EQ(std::string(kept.begin(), kept.end()).find("\nquorb EVQRB1 "), std::string::npos);
    }
  }
}

TEST_F(EvolutionScreenTest, TheAlarmHaltsTheRunWithABoxWhenTimerReachesAlarm) {
  std::string box, status;
  int32_t timer = 0;
  host.extended(key::F5).key(key::ENTER);
  mutationValues({{"ALARM", "5"}});
  press(key::F2);
  host.idle(500);
  then([&] {
    box = rowTrimmed(11);
    timer = state->MUTATIONVAR.TIMER;
  });
  host.key(key::ENTER);
  then([&] { status = row(3); });
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_NE(box.find("Alarm: TIMER hat ALARM 5 erreicht (Takt 5)."), std::string::npos) << box;
  EXPECT_EQ(timer, 5);
  EXPECT_EQ(status.substr(0, 14), " Takt      5  ");
  EXPECT_EQ(status.substr(70), "angehalten");
}

TEST_F(EvolutionScreenTest, AProtocolThatCannotBeWrittenIsShownOnce) {
  fs::create_directory(directory / "QUORB.PRT");
  std::string top, message, afterwards;
  host.extended(key::F5);
  mutationValues({{"PROTOKOLL", nullptr}});
  host.key(key::ENTER);  // the birth of the placed creature is the first line
  then([&] {
    top = row(1);
    message = rowTrimmed(2);
  });
  press(key::F3, 3);  // the first closes the box
  then([&] { afterwards = row(1) + row(2); });
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_NE(top.find(" Fehler "), std::string::npos) << top;
  EXPECT_NE(message.find("QUORB.PRT ist nicht schreibbar: Zugriff verweigert"), std::string::npos) << message;
  EXPECT_EQ(afterwards.find("QUORB.PRT"), std::string::npos) << afterwards;
}

// An append that finds the device full is cut back to where it began, and the protocol ends there:
// nothing is appended after it once there is room again, so that no record is missing in between,
// and the box says where the protocol ends.
TEST_F(EvolutionScreenTest, AProtocolThatFindsTheDeviceFullEndsWholeWhereTheFailedAppendBegan) {
  std::string message;
  host.extended(key::F5);
  mutationValues({{"PROTOKOLL", nullptr}});
  host.key(key::ENTER);  // the first creature: its birth is appended
  then([&] { machine->files.limitDeviceSpace(5); });
  press(key::RIGHT, 10);
  host.key(key::ENTER);  // the second: a few bytes of its line fit, the rest does not
  then([&] {
    for (int r = 2; r <= 3; ++r) message += rowTrimmed(r) + "\n";
    machine->files.limitDeviceSpace(std::nullopt);
  });
  host.key(key::ENTER);  // closes the box
  press(key::RIGHT, 10);
  host.key(key::ENTER);  // the third, with room again
  press(key::F3, 2);
  leave();
  EXPECT_EQ(runQuorb({"FAHRER"}), 0);
  EXPECT_NE(message.find("QUORB.PRT ist nicht schreibbar: Schreibfehler, Datenträger voll? Das"), std::string::npos) << message;
  EXPECT_NE(message.find("Protokoll endet vor Takt 0 und wird nicht weitergeschrieben."), std::string::npos) << message;
  const auto bytes = fileBytes("QUORB.PRT");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "takt,ereignis,nummer,art,eltern\r\n0,lauf,,,\r\n0,geburt,1,FAHRER,\r\n");
}

TEST_F(EvolutionScreenTest, F1OpensThePageOfEachScreen) {
  fs::copy_file(fs::path(QUORB_BUILD_DIR) / "quorb.hlp", directory / "quorb.hlp");
  const struct {
    const char* screen;
    const char* keys;  // after F10
    const char* title;
  } cases[] = {{"menu", "", "Evolution (F10 in der Simulation)"},
               {"picture", "b", "Das Bild der Arten"},
               {"family tree", "s", "Der Stammbaum"},
               {"learning", "l\r", "Lernen (Programme)"},
               {"mutation values", "m", "Teilung, Mutanten, Lernen"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string page;
    host.extended(key::F5);
    press(key::F10);
    host.type(c.keys);
    press(key::F1);
    then([&] { page = screen(); });
    host.key(key::ESC).key(key::ESC);  // the help, then the screen
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    EXPECT_NE(page.find(c.title), std::string::npos) << page;
  }
}

// The family tree and the learning screen name their keys in the bottom row as the world view does:
// the keys in TEXT[1], what they do in TEXT[2], three blanks between.
TEST_F(EvolutionScreenTest, TheFamilyTreeAndTheLearningScreenNameTheirKeysInTheBottomRow) {
  const struct {
    const char* screen;
    const char* keys;  // after F10
    const char* hints;
    int keyColumn, textColumn;
  } cases[] = {{"family tree", "s", " ↑↓ Bild auf/ab blättern   Esc zurück   Zeilen 1-1 von 1", 1, 16},
               {"learning", "l\r", " Pfeile wählen   Enter Wert   Bild auf/ab blättern   Esc zurück", 17, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string hints;
    uint8_t keyAttribute = 0, textAttribute = 0;
    host.extended(key::F5);
    press(key::F10);
    host.type(c.keys);
    then([&] {
      hints = rowTrimmed(24);
      keyAttribute = attributeAt(c.keyColumn, 24);
      textAttribute = attributeAt(c.textColumn, 24);
    });
    host.key(key::ESC);
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    EXPECT_EQ(hints, c.hints);
    EXPECT_EQ(keyAttribute, state->PICKVA.TEXT[1]);
    EXPECT_EQ(textAttribute, state->PICKVA.TEXT[2]);
  }
}

// The AND table: EIN 0..3, AUS bit 0 set only for 3.
void typeAndTable(ScriptedHost& host) {
  for (int i = 0; i < 4; ++i) host.extended(key::F5);
  host.extended(key::UP).extended(key::UP);
  for (const char* value : {"1", "2", "3"}) host.key(key::ENTER).type(value).key(key::ENTER).extended(key::DOWN);
  host.extended(key::RIGHT).key(key::ENTER).type("1").key(key::ENTER);
  host.extended(key::F8).type("1").key(key::ENTER);
}

// Learning halts a running world: the status line behind the choice of the species says so, as
// the key bar does.
TEST_F(EvolutionScreenTest, TheStatusBehindTheLearningsChoiceSaysTheWorldHalted) {
  std::string bar, status;
  host.extended(key::F5);
  press(key::F2);
  host.idle(20);  // the run shows in the status line
  press(key::F10);
  host.type("l");
  then([&] {
    bar = row(2, 0, 16);
    status = row(3, 70);
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_EQ(bar, "F2 Start        ");
  EXPECT_EQ(status, "angehalten");
}

TEST_F(EvolutionScreenTest, TheLearningScreenEditsTheTableAndSavesItAsLrn) {
  std::string status, names, kinds, firstRow, lastRow;
  openLearning();
  typeAndTable(host);
  press(key::F4);
  then([&] {
    status = row(3);
    names = row(4, 0, 30);
    kinds = row(5, 0, 30);
    firstRow = row(6, 0, 30);
    lastRow = row(9, 0, 30);
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_EQ(status.substr(0, 75), " Art UND                  Zeilen   4  Bits    4  Lernart: ersetzt das Netz ");
  EXPECT_EQ(names, "  Nr. EIN        AUS          ");
  EXPECT_EQ(kinds, "      Ein        Aus 0x01     ");
  EXPECT_EQ(firstRow, "   1  0          0            ");
  EXPECT_EQ(lastRow, "   4  3          1            ");
  const auto bytes = fileBytes("UND.LRN");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "EIN,AUS/0x01\r\n0,0\r\n1,0\r\n2,0\r\n3,1\r\n");
  ASSERT_NE(state->LERN, nullptr);
  EXPECT_EQ(state->LERN->MAXEINAUS, 4);
}

// F4 onto a table file that cannot be written says why in words.
TEST_F(EvolutionScreenTest, F4NamesWhyTheTableFileCannotBeWritten) {
  fs::create_directory(directory / "UND.LRN");
  std::string message;
  openLearning();
  typeAndTable(host);
  press(key::F4);
  then([&] { message = rowTrimmed(2); });
  host.key(key::ESC);  // closes the box
  host.key(key::ESC).key(key::ESC);  // leaving tries again, and the box says so again
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_NE(message.find("UND.LRN ist nicht zu schreiben: Zugriff verweigert"), std::string::npos) << message;
  EXPECT_TRUE(fs::is_directory(directory / "UND.LRN"));
}

// A typed table goes to NAME.LRN when the learning screen is left; a file there that holds another
// table (here the one the screen opened, before a row was typed) is replaced only when J answers the
// question, and a file that holds the table is left without one.
TEST_F(EvolutionScreenTest, ATypedTableGoesToItsLrnFileWhenTheScreenIsLeft) {
  const std::string there = "EIN,AUS\r\n1,1\r\n";
  const struct {
    const char* name;
    bool fileThere;
    const char* answer;  // nothing: no question
    std::string kept;
  } cases[] = {{"no file", false, nullptr, "EIN,AUS\r\n2,1\r\n"},
               {"the file kept", true, "n", there},
               {"the file replaced", true, "j", "EIN,AUS\r\n1,1\r\n2,1\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    fs::remove(directory / "UND.LRN");
    if (c.fileThere) writeFile("UND.LRN", std::vector<uint8_t>(there.begin(), there.end()));
    std::string asked;
    openLearning();
    typeRowTwoOne();
    host.key(key::ESC);
    then([&] { asked = rowTrimmed(11) + rowTrimmed(12); });
    if (c.answer != nullptr) host.type(c.answer);
    // Opened again, the screen has the table as it was left, and leaving asks nothing more.
    press(key::F10);
    host.type("l").key(key::ENTER).key(key::ESC);
    if (c.answer != nullptr) host.type("n");
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    expectLrnQuestionAndFile(asked, c.answer != nullptr, c.kept);
  }
}

// A NAME.LRN that cannot be read (here: larger than a table may be) is never replaced unasked when
// the screen is left: the question names the reason, and N keeps the file whole.
TEST_F(EvolutionScreenTest, ALrnFileThatCannotBeReadIsReplacedOnlyWhenTheUserSaysSo) {
  const std::string big = "EIN,AUS\r\n" + std::string(std::size_t{1} << 20, '#') + "\r\n";
  writeFile("UND.LRN", std::vector<uint8_t>(big.begin(), big.end()));
  std::string refused, asked;
  openLearning();
  then([&] { refused = rowTrimmed(2); });
  host.type("x");  // closes the box
  typeRowTwoOne();
  host.key(key::ESC);
  then([&] { asked = rowTrimmed(11) + rowTrimmed(12); });
  host.type("n");
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_NE(refused.find("UND.LRN ist zu groß"), std::string::npos) << refused;
  EXPECT_NE(asked.find("UND.LRN ist nicht lesbar: Datei zu groß (E/A-Fehler 13)."), std::string::npos) << asked;
  EXPECT_NE(asked.find("Ersetzen (J/N)?"), std::string::npos) << asked;
  const auto bytes = fileBytes("UND.LRN");
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == big) << "the file is no longer whole";
}

// F4 replaces without a question the file the screen read or wrote; one that holds another table
// (the screen opened the table kept from its last visit) only when J answers the question.
TEST_F(EvolutionScreenTest, F4AsksBeforeReplacingALrnFileWithAnotherTable) {
  const std::string there = "EIN,AUS\r\n1,1\r\n", typed = "EIN,AUS\r\n1,1\r\n2,1\r\n";
  const struct {
    const char* name;
    bool visitedBefore;
    const char* answer;  // nothing: no question
    std::string kept;
  } cases[] = {{"the file read", false, nullptr, typed}, {"kept", true, "n", there}, {"replaced", true, "j", typed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    writeFile("UND.LRN", std::vector<uint8_t>(there.begin(), there.end()));
    std::string asked;
    openLearning();
    typeRowTwoOne();
    if (c.visitedBefore) {
      host.key(key::ESC).type("n");
      press(key::F10);
      host.type("l").key(key::ENTER);
    }
    press(key::F4);
    then([&] { asked = rowTrimmed(11) + rowTrimmed(12); });
    if (c.answer != nullptr) host.type(c.answer);
    host.key(key::ESC);
    if (c.answer != nullptr && *c.answer == 'n') host.type("n");
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    expectLrnQuestionAndFile(asked, c.answer != nullptr, c.kept);
  }
}

// F3 puts the file in the place of a table with rows only when J answers its question.
TEST_F(EvolutionScreenTest, F3AsksBeforeTheFileReplacesATableWithRows) {
  const std::string there = "EIN,AUS\r\n1,1\r\n";
  writeFile("UND.LRN", std::vector<uint8_t>(there.begin(), there.end()));
  std::string asked, kept, replaced;
  openLearning();
  press(key::F5);  // two rows
  press(key::F3);
  then([&] { asked = rowTrimmed(11) + rowTrimmed(12); });
  host.type("n");
  then([&] { kept = row(3, 0, 36); });
  press(key::F3);
  host.type("j");
  then([&] { replaced = row(3, 0, 36); });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_NE(asked.find("UND.LRN tritt an die Stelle der Tabelle mit 2 Zeilen."), std::string::npos) << asked;
  EXPECT_NE(asked.find("Ersetzen (J/N)?"), std::string::npos) << asked;
  EXPECT_EQ(kept, " Art UND                  Zeilen   2");
  EXPECT_EQ(replaced, " Art UND                  Zeilen   1");
}

// The Enter that closes an error box only closes it: it opens no cell editor, and the 7 typed
// after it goes into no cell.
TEST_F(EvolutionScreenTest, TheKeyThatClosesAnErrorBoxIsSpent) {
  std::string secondRow;
  openLearning();
  press(key::F5, 2);
  press(key::DOWN);
  press(key::F3);  // UND.LRN is not there: an error box
  host.key(key::ENTER).type("7").key(key::ENTER).key(key::ESC);
  press(key::F4);
  then([&] { secondRow = row(7, 0, 30); });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_EQ(secondRow, "   2  0          0            ");
  const auto bytes = fileBytes("UND.LRN");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "EIN,AUS\r\n0,0\r\n0,0\r\n");
}

TEST_F(EvolutionScreenTest, AWrongLrnFileIsRefusedWithItsLine) {
  const std::string bad = "EIN,AUS\n0,0\n1,zwei\n";
  writeFile("UND.LRN", std::vector<uint8_t>(bad.begin(), bad.end()));
  std::string top, message, rows;
  openLearning();
  then([&] {
    top = row(1);
    message = rowTrimmed(2);
  });
  host.key(key::ESC).key(key::ESC);  // the first closes the box and does nothing else; the second leaves
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_NE(top.find(" Fehler "), std::string::npos);
  EXPECT_NE(message.find("UND.LRN"), std::string::npos) << message;
  EXPECT_NE(message.find("Zeile 3"), std::string::npos) << message;
}

TEST_F(EvolutionScreenTest, LearningFindsTheAndTableAndTheResultIsKeptOrDropped) {
  const struct {
    const char* name;
    bool newSpeciesByF9;  // LERNART (true at the start) switched with F9
    const char* answer;
    const char* outcome;
    bool newSpecies, changed;
  } cases[] = {
      {"kept as a new species", true, "J", " Behalten als neue Art EVQRB1.", true, false},
      {"kept in the species", false, "J", " Behalten in UND.", false, true},
      {"dropped", false, "N", " Verworfen.", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    writeFile("UND.QRB", andProgramFile());  // leaving saves what was learned
    fs::remove(directory / "UND.LRN");        // and keeps the typed table there
    std::string asked, progress, result;
    bool graphics = false, changed = false;
    int curvePixels = 0;
    openLearning();
    typeAndTable(host);
    if (c.newSpeciesByF9) press(key::F9);
    press(key::F2);
    host.idle(3000);
    then([&] {
      asked = row(24, 0, 23);
      progress = row(1, 0, 40);
      graphics = machine->graphics.active();
      for (const uint8_t p : machine->graphics.pagePixels(0)) curvePixels += p == 10;
    });
    host.type(c.answer);
    then([&] {
      result = row(23);
      changed = state->VERAND;
    });
    host.key(key::ESC);
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    EXPECT_EQ(asked, " Ergebnis behalten? J/N");
    EXPECT_TRUE(graphics);
    EXPECT_GT(curvePixels, 0);
    EXPECT_NE(progress.find("GENAU 4 von 4"), std::string::npos) << progress;
    EXPECT_NE(result.find("GENAU 4 von 4, alle Bits stimmen." + std::string(c.outcome)), std::string::npos) << result;
    EXPECT_EQ(species("EVQRB1") != nullptr, c.newSpecies);
    if (c.newSpecies) {
      EXPECT_TRUE(GLEICH(species("EVQRB1")->VORFAHREN[1], NAMEN("UND")));
    }
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(state->GENAU, 4);
  }
}

// The learned network kept in the species while the heap has little room left: whether it fits or
// not, the world and its creatures of the species go on, the network and the program agree, and the
// typed table is kept in its file when the screen is left.
TEST_F(EvolutionScreenTest, ALearnedNetworkKeptInTheSpeciesWithTheHeapNearlyFullLeavesTheWorldWhole) {
  for (const uint32_t heapLeft : {0u, 64u, 512u, 4096u, 16384u}) {
    SCOPED_TRACE(heapLeft);
    startAfresh();
    writeFile("UND.QRB", andProgramFile());
    fs::remove(directory / "UND.LRN");
    std::vector<HeapBlock> records;
    std::string result, before, after, box;
    std::vector<uint8_t> program;
    host.extended(key::F5);
    for (int i = 0; i < 3; ++i) {
      host.key(key::ENTER);
      press(key::RIGHT, 5);
    }
    then([&] { before = row(3, 12, 27); });
    press(key::F10);
    host.type("l").key(key::ENTER);
    typeAndTable(host);
    press(key::F2);
    host.idle(3000);
    then([&] {
      records = fillHeap(machine->heap);
      const auto left = std::find_if(records.begin(), records.end(), [&](const HeapBlock& b) { return b.bytes == heapLeft; });
      if (left == records.end()) return;
      machine->heap.giveBack(left->address, left->bytes);
      records.erase(left);
    });
    host.type("J");
    then([&] {
      box = rowTrimmed(2) + rowTrimmed(11);
      giveBackAll(machine->heap, records);
    });
    press(key::UP);  // closes a box, if one came, else moves the cursor
    then([&] { result = row(23); });
    host.key(key::ESC);
    press(key::F2);
    host.idle(20);
    then([&] {
      after = row(3, 12, 27);
      program = programOf(*state->EDITIERE.STAMM);
    });
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    EXPECT_EQ(before, "  Quorbs     3  Arten     1");
    EXPECT_EQ(after, before) << box;
    const auto bytes = fileBytes("UND.LRN");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "EIN,AUS/0x01\r\n0,0\r\n1,0\r\n2,0\r\n3,1\r\n") << box;
    // The program the world ran is the translation of the network the species held (saved at the end).
    EXPECT_EQ(reopen("UND").program, program);
  }
}

// The AND table typed on the screen and the same table from a spreadsheet's file (LF lines, names in
// another case) learn alike, for a species whose names were typed and end in blanks: the same passes,
// the same GENAU and the same network kept.
TEST_F(EvolutionScreenTest, ATypedTableLearnsAsTheSameTableFromAFile) {
  std::string results[2];
  int passes[2] = {0, 0};
  std::vector<uint8_t> learned[2];
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "from the file" : "typed");
    state.reset();
    state = std::make_unique<QUORBBIB>();
    writeFile("UND.QRB", andProgramFile(" "));
    const std::string table = "ein,aus/0x01\n0,0\n1,0\n2,0\n3,1\n";
    if (fromFile) writeFile("UND.LRN", std::vector<uint8_t>(table.begin(), table.end()));
    openLearning();
    if (!fromFile) typeAndTable(host);
    press(key::F2);
    host.idle(3000);
    host.type("J");
    then([&] {
      results[fromFile] = row(23);
      passes[fromFile] = state->DURCHLAUF;
      learned[fromFile] = programOf(*state->EDITIERE.STAMM);
    });
    host.key(key::ESC);
    leave();
    EXPECT_EQ(runQuorb({"UND"}), 0);
    EXPECT_NE(results[fromFile].find("GENAU 4 von 4, alle Bits stimmen. Behalten in UND"), std::string::npos)
        << results[fromFile];
    fs::remove(directory / "UND.LRN");
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(passes[0], passes[1]);
  EXPECT_GT(passes[0], 0);
  EXPECT_EQ(learned[0], learned[1]);
  EXPECT_FALSE(learned[0].empty());
}

// LERNART false: the result is a new species whose network the world holds; placed, it is saved as
// its creature file and opens in the editor with the learned program.
TEST_F(EvolutionScreenTest, ALearnedNewSpeciesIsSavedAndOpensInTheEditor) {
  std::string result, notice;
  std::vector<uint8_t> learned, parent;
  openLearning();
  typeAndTable(host);
  press(key::F9);
  press(key::F2);
  host.idle(3000);
  host.type("J");
  then([&] { result = row(23); });
  host.key(key::ESC);
  host.extended(key::F5).extended(key::UP).key(key::ENTER);  // the new species heads the library
  host.key(key::ENTER);
  press(key::F10);
  host.type("a");
  then([&] {
    notice = rowTrimmed(11);
    learned = programOf(*species("EVQRB1"));
    parent = programOf(*species("UND"));
  });
  host.key(key::ENTER);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_NE(result.find(" Behalten als neue Art EVQRB1."), std::string::npos) << result;
  EXPECT_NE(notice.find("1 Art gesichert."), std::string::npos) << notice;
  ASSERT_TRUE(fs::exists(directory / "EVQRB1.QRB"));
  EXPECT_NE(learned, parent);
  const Opened opened = reopen("EVQRB1");
  EXPECT_EQ(opened.ancestor, "UND");
  EXPECT_EQ(opened.program, learned);
  std::string status;  // EVQRB1.QRB heads the listing, before UND.QRB
  const Opened dialog = openFirstByDialog(status);
  EXPECT_EQ(dialog.name, "EVQRB1");
  EXPECT_EQ(dialog.program, learned);
  EXPECT_NE(status.find("EVQRB1"), std::string::npos) << status;
  const int ABGLEICH = 4;  // the start value, as the learning had it
  for (const auto& [value, expected] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 1}}) {
    const std::vector<int> states = simulatedOutput("EVQRB1", "0AUS", value, 3 * ABGLEICH);
    EXPECT_EQ(std::vector<int>(states.begin() + ABGLEICH, states.end()), std::vector<int>(2 * ABGLEICH + 1, expected))
        << "EIN " << value;
  }
}

// The user's whole path: a table typed, learned and kept in UND, the program left; the next run
// opens UND.LRN with it on the learning screen, and UND, read from its file, knows the table.
TEST_F(EvolutionScreenTest, ATableAndTheNetworkLearnedFromItComeBackInTheNextRun) {
  std::string learnedResult, rows, again;
  std::vector<uint8_t> learned;
  openLearning();
  typeAndTable(host);
  press(key::F2);
  host.idle(3000);
  host.type("J");
  then([&] {
    learnedResult = row(23);
    learned = programOf(*species("UND"));
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_NE(learnedResult.find("alle Bits stimmen. Behalten in UND."), std::string::npos) << learnedResult;
  const auto table = fileBytes("UND.LRN");
  EXPECT_EQ(std::string(table.begin(), table.end()), "EIN,AUS/0x01\r\n0,0\r\n1,0\r\n2,0\r\n3,1\r\n");
  ASSERT_FALSE(learned.empty());

  state.reset();
  state = std::make_unique<QUORBBIB>();
  openLearning();
  then([&] {
    for (int r = 4; r <= 9; ++r) rows += row(r, 0, 30) + "\n";
  });
  press(key::F2);
  host.idle(100);
  then([&] { again = rowTrimmed(23); });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_EQ(rows, "  Nr. EIN        AUS          \n      Ein        Aus 0x01     \n   1  0          0            \n"
                  "   2  1          0            \n   3  2          0            \n   4  3          1            \n");
  EXPECT_EQ(again, " Das Netz kann die Tabelle schon: GENAU 4 von 4.");
  EXPECT_EQ(programOf(*species("UND")), learned);
}

// A learned species kept as a new one is written as its creature file at once: the program's end
// saves only the edited creature, and it would be lost. Its row says so however long its name is.
TEST_F(EvolutionScreenTest, ALearnedNewSpeciesIsWrittenAtOnceAndOutlivesTheProgram) {
  std::string result;
  std::vector<uint8_t> learned;
  bool written = false;
  openLearning();
  typeAndTable(host);
  press(key::F8);  // every bit of AUS counts: 32 bits, and the long form would not fit
  host.type("255").key(key::ENTER);
  then([&] { state->MUTATIONVAR.EVQRBNAME = "GELERNTESNETZ"; });  // cut to GELERNT1
  press(key::F9);
  press(key::F2);
  host.idle(3000);
  host.type("J");
  then([&] {
    result = rowTrimmed(23);
    written = fs::exists(directory / "GELERNT1.QRB");
    if (const STAMMZ s = species("GELERNT1")) learned = programOf(*s);
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_TRUE(result.ends_with(" GENAU 32 von 32. Behalten als neue Art GELERNT1.")) << result;
  EXPECT_LE(result.size(), 80u);
  EXPECT_TRUE(written);
  ASSERT_FALSE(learned.empty());
  const Opened opened = reopen("GELERNT1");
  EXPECT_EQ(opened.name, "GELERNT1");
  EXPECT_EQ(opened.ancestor, "UND");
  EXPECT_EQ(opened.program, learned);
}

// No pass to make (MAXDURCHLAUF 0) is not a table already learned: the result says so and asks nothing.
TEST_F(EvolutionScreenTest, NoPassAllowedIsNotReportedAsTheTableLearned) {
  std::string result, hint;
  openLearning();
  typeAndTable(host);
  then([&] { state->MUTATIONVAR.MAXDURCHLAUF = 0; });
  press(key::F2);
  host.idle(100);
  then([&] {
    result = rowTrimmed(23);
    hint = row(24);
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_NE(result.find("MAXDURCHLAUF ist 0, kein Durchlauf: GENAU "), std::string::npos) << result;
  EXPECT_EQ(result.find("schon"), std::string::npos) << result;
  EXPECT_EQ(hint.find("behalten"), std::string::npos) << hint;
  EXPECT_EQ(state->DURCHLAUF, 0);
}

// A table that no network of UND can learn (bit 1 of AUS has no item) runs until Esc.
TEST_F(EvolutionScreenTest, EscStopsTheLearningAfterThePassItIsIn) {
  std::string result;
  openLearning();
  typeAndTable(host);
  host.key(key::ENTER).type("3").key(key::ENTER);
  press(key::F8);
  host.type("255").key(key::ENTER);
  press(key::F2);
  host.key(key::ESC);
  host.type("N");
  then([&] { result = row(23); });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"UND"}), 0);
  EXPECT_EQ(result.substr(0, 14), " Durchlauf 1: ") << result;
  EXPECT_EQ(state->DURCHLAUF, 1);
}

}  // namespace
}  // namespace quorb::test
