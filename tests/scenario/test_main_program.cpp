#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "model/creature_file.h"
#include "model/network.h"
#include "shell/quorb.h"
#include "platform/cp437.h"
#include "support/machine_fixture.h"
#include "toolkit/keys.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

std::vector<uint8_t> defaultSettingsRecord() {
  std::vector<uint8_t> r(108, 0);
  const std::string name = "UNBENANNT";
  r[0] = 9;
  std::copy(name.begin(), name.end(), r.begin() + 1);
  const uint8_t head[] = {2, 10, 3, 11, 4, 12, 5, 13, 112, 10, 6, 112, 25, 112, 0};
  std::copy(std::begin(head), std::end(head), r.begin() + 21);
  r[57] = 1;
  r[60] = 255;
  for (int i = 0; i < 20; ++i) r[61 + 2 * i] = 1;
  r[105] = 5;
  r[107] = 1;
  return r;
}

// A sound creature file of that name without elements (one bit of flag: a creature).
std::vector<uint8_t> emptyCreatureFile(const std::string& name) {
  std::vector<uint8_t> bytes(8, 0);
  for (const std::string& line : {std::string(1, static_cast<char>(1)) + name, std::string("UNBEKANNT"), std::string("UNBEKANNT")}) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.insert(bytes.end(), {13, 10});
  }
  bytes.insert(bytes.end(), {0, 2, 0, 2, 0x80, 0, 0x80, 0, 0, 0});
  return bytes;
}

// The stored name of a creature file, the number of its neurodes and the first one's threshold.
std::string storedNeurodes(const std::vector<uint8_t>& bytes) {
  NetworkCopy read(NAMEN("X"));
  const DecodedCreature d = decodeCreature(bytes, read.network(), read.byteRecords());
  const NEURODZ n = read.network().NEURODEN;
  return (d.trailer ? d.trailer->name.str() : "") + "/" + std::to_string(countList(n)) + "/" +
         (n != nullptr ? std::to_string(n->SCHWELLWERT) : "");
}

class MainProgramTest : public ProgramFixture {
 protected:
  // Leaves the main menu: Esc, then J in the quit box.
  void leave() { host.key(key::ESC).type("J"); }
  // Runs `check` when the program next waits at the main menu.
  void atMenu(std::function<void()> check) { host.idle(1).then(std::move(check)); }
  fs::path emptyOverlayDirectory() {
    const fs::path d = directory / "no-overlay";
    fs::create_directories(d);
    machine->overlay = OverlayManager({d.string()});
    return d;
  }
};

TEST_F(MainProgramTest, FreshStartShowsTheMenuAndTheBannerAndLeavesWithTheDefaultSettings) {
  std::vector<std::string> screen(25);
  std::vector<uint8_t> attributes;
  atMenu([&] {
    for (int r = 0; r < 25; ++r) screen[static_cast<std::size_t>(r)] = row(r);
    for (int c = 0; c < 80; ++c) attributes.push_back(attributeAt(c, 0));
  });
  leave();
  EXPECT_EQ(runQuorb(), 0);

  EXPECT_EQ(screen[0], "ESC <── zurück            Haupt Menü          Donnerstag,der 17. 3.1994  9: 5: 7");
  EXPECT_EQ(screen[1], "F1 Hilfe        F3Quorb edieren F5 Simulation   F7 Quorb Neu                    ");
  EXPECT_EQ(screen[2], "F2 Optionen     F4 Quorb laden  F6 Handbuch                     F0 Info         ");
  EXPECT_EQ(screen[10].substr(0, 20), std::string(20, ' '));
  EXPECT_EQ(row(0, 0, 0), "");
  const char* banner[] = {"╔═══════════════════════════════════════╗", "║             Q U O R B                 ║",
                          "║                                       ║", "║            Version 1.0                ║"};
  for (int i = 0; i < 4; ++i) EXPECT_NE(screen[10 + static_cast<std::size_t>(i)].find(banner[i]), std::string::npos);
  EXPECT_NE(screen[16].find("║           Hilfe mit F1                ║"), std::string::npos);
  EXPECT_NE(screen[17].find("╚═══════════════════════════════════════╝"), std::string::npos);
  EXPECT_EQ(attributes[0], 10);
  EXPECT_EQ(attributes[4], 6);
  EXPECT_EQ(attributes[50], 6);

  EXPECT_EQ(fileBytes("QUORB.PCK"), defaultSettingsRecord());
  EXPECT_EQ(machine->video.cursorShape(), 0x0A0C);
  EXPECT_EQ(rowTrimmed(0), "");  // the exit procedure cleared the screen
  EXPECT_EQ(state->EDITIERE.NAME.str(), "UNBENANNT");
  ASSERT_NE(state->STAMM, nullptr);
  EXPECT_EQ(state->STAMM->PROGRAMM->PROG[2], 255);
}

TEST_F(MainProgramTest, BannerUsesItsOwnAttribute) {
  uint8_t bannerAttribute = 0;
  atMenu([&] { bannerAttribute = attributeAt(20, 10); });
  leave();
  runQuorb();
  EXPECT_EQ(bannerAttribute, 16);
}

TEST_F(MainProgramTest, QuitBoxAnyKeyButJReturnsToTheMenu) {
  std::string box;
  std::string afterwards;
  host.key(key::ESC).idle(1).then([&] { box = row(16, 20, 37); }).type("N");
  atMenu([&] { afterwards = row(16); });
  host.key(key::ESC).extended(key::F1);  // no, and the F1 code stays for the menu
  host.key(key::ESC).type("j");
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(box, "║ Wollen Sie Quorb verlassen (J/N)? ║");
  EXPECT_NE(afterwards.find("Hilfe mit F1"), std::string::npos);
}

TEST_F(MainProgramTest, AScriptThatRunsOutWhileTheMenuWaitsFailsAtOnce) {
  EXPECT_THROW(runQuorb(), ScriptExhausted);
}

TEST_F(MainProgramTest, OverlayMissingAsksForItsDirectoryAndEscEndsWithCodeOne) {
  emptyOverlayDirectory();
  std::vector<std::string> rows(4);
  uint8_t boxAttribute = 0;
  host.idle(1).then([&] {
    boxAttribute = attributeAt(0, 1);
    for (int r = 1; r <= 3; ++r) rows[static_cast<std::size_t>(r)] = row(r);
    rows[0] = row(12, 20, 37) + "|" + row(13, 20, 37);
  });
  host.key(key::ESC);
  EXPECT_EQ(runQuorb(), 1);
  const auto lines = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "═";
    return s;
  };
  EXPECT_EQ(rows[1], "╔" + lines(33) + " Fehler " + lines(37) + "╗");
  EXPECT_EQ(rows[2], "║ Overlay Datei nicht gefunden" + std::string(49, ' ') + "║");
  EXPECT_EQ(rows[3], "╚" + lines(78) + "╝");
  EXPECT_NE(rows[0].find(" Pfad "), std::string::npos);
  EXPECT_EQ(host.bells, 1);
  EXPECT_FALSE(fs::exists(directory / "QUORB.PCK"));
  EXPECT_EQ(machine->video.cursorShape(), 0xAAAA);  // no exit procedure before it is installed
  EXPECT_EQ(boxAttribute, 112);
}

TEST_F(MainProgramTest, ADirectoryTypedAtThePromptLoadsTheOverlayFromThere) {
  emptyOverlayDirectory();
  fs::create_directories(directory / "ovl");
  fs::copy_file(fs::path(QUORB_BUILD_DIR) / "QUORB.OVR", directory / "ovl" / "QUORB.OVR");
  host.type("ovl").key(key::ENTER);  // comes back as "OVL ": the blank stays before \quorb.ovr
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(state->PFAD.str(), "OVL \\quorb.ovr");
  EXPECT_TRUE(machine->overlay.loaded());
}

TEST_F(MainProgramTest, APathThatDoesNotFitTwentyCharactersIsCutAndThePromptRepeats) {
  emptyOverlayDirectory();
  int prompts = 0;
  host.type("verylongdirectoryname").key(key::ENTER).then([&] { ++prompts; }).key(key::ESC);
  EXPECT_EQ(runQuorb(), 1);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(host.bells, 2);
  EXPECT_EQ(state->PFAD.size(), 20u);
}

TEST_F(MainProgramTest, AFileThatIsNotAModuleGetsItsOwnMessage) {
  const fs::path d = emptyOverlayDirectory();
  std::ofstream(d / "QUORB.OVR") << "not a module";
  std::string message;
  host.idle(1).then([&] { message = row(2, 2, 30); }).key(key::ESC);
  EXPECT_EQ(runQuorb(), 1);
  EXPECT_EQ(message, "Overlay Datei I/O Fehler      ");
}

TEST_F(MainProgramTest, OtherOverlayCodesEndAtOnceWithTheirMessage) {
  const struct {
    int code;
    const char* message;
  } cases[] = {{-3, "Nicht genug Speicher für den Overlay Puffer"}, {-5, "EMS Treiber nicht installiert"},
               {-6, "Nicht genug EMS Speicher"}, {-7, ""}};
  for (const auto& c : cases) {
    machine->overlay.failNextStartWith(c.code);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    EXPECT_EQ(runQuorb(), 1);  // no key is awaited: the script is empty
    std::string shown = row(2, 2, 50);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(shown, c.message);
    EXPECT_EQ(row(3, 0, 1), "╚");
  }
}

TEST_F(MainProgramTest, ModulesRestoreTheScreen) {
  machine->graphics.hostShowsGraphics = true;
  std::vector<uint8_t> before;
  std::string title;
  atMenu([&] { before = belowClock(); });
  host.extended(key::F5).idle(1).then([&] { title = row(0, 4, 37); }).key(key::ESC);
  std::vector<uint8_t> after;
  atMenu([&] { after = belowClock(); });
  std::string simulation;
  host.type("?").idle(1).then([&] { simulation = row(0, 4, 37); }).key(key::ESC);  // "?" acts as F5
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_NE(title.find(" Simulation "), std::string::npos);
  EXPECT_NE(simulation.find(" Simulation "), std::string::npos);
  EXPECT_EQ(after, before);
  EXPECT_EQ(state->FENST, nullptr);
}

TEST_F(MainProgramTest, TheProgramGeneratorIsOfferedOnlyForAProgramSpecies) {
  std::string entry;
  std::string box;
  atMenu([&] {
    state->EDITIERE.STAMM->QUORBART = false;  // as the kind dialog would leave it
  });
  host.extended(key::F9);  // nothing; the menu's next pass shows the entry
  atMenu([&] { entry = row(2, 48, 16); });
  // The build polls the keyboard while it runs: the verdict's box comes when it is over.
  host.extended(key::F8).until([&] {
    return row(10).find(" Programm ") != std::string::npos && row(11).find("Ich übersetze") == std::string::npos;
  });
  host.then([&] { box = row(10, 19, 42); }).type("x");
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(entry, "F8Quorb Programm");
  EXPECT_NE(box.find(" Programm "), std::string::npos);
}

TEST_F(MainProgramTest, ASettingsFileShorterThanARecordGivesTheDefaults) {
  writeFile("QUORB.PCK", std::vector<uint8_t>(50, 0x41));
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(fileBytes("QUORB.PCK"), defaultSettingsRecord());
}

TEST_F(MainProgramTest, SettingsFileTakesPrecedenceForTheCurrentCreature) {
  auto record = defaultSettingsRecord();
  record[0] = 4;
  std::fill(record.begin() + 1, record.begin() + 21, 0);
  record[1] = 'B', record[2] = 'E', record[3] = 'T', record[4] = 'A';
  record[30] = 0x1E;  // TEXT[1]
  writeFile("quorb.pck", record);
  // ALPHA: no elements, a creature named ALPHA, the cursor at 0, 0.
  std::vector<uint8_t> alpha(8, 0);
  for (const char* line : {"\x01" "ALPHA", "UNBEKANNT", "UNBEKANNT"}) {
    alpha.insert(alpha.end(), line, line + std::strlen(line));
    alpha.push_back(13);
    alpha.push_back(10);
  }
  const uint8_t tail[] = {0, 2, 0, 2, 0x80, 0, 0x80, 0, 0, 0};
  alpha.insert(alpha.end(), std::begin(tail), std::end(tail));
  writeFile("ALPHA.QRB", alpha);
  host.key(key::ENTER);  // the kind dialog of the new creature BETA
  leave();
  EXPECT_EQ(runQuorb({"ALPHA", "/X"}), 0);
  EXPECT_EQ(state->PICKVA.QUORB.str(), "BETA");
  EXPECT_EQ(state->EDITIERE.NAME.str(), "BETA");
  ASSERT_NE(state->STAMM->WEITER, nullptr);
  EXPECT_EQ(state->STAMM->NAME.str(), "BETA");
  EXPECT_EQ(state->STAMM->WEITER->NAME.str(), "ALPHA");
  EXPECT_EQ(state->PICKVA.TEXT[1], 0x1E);
  EXPECT_EQ(fileBytes("quorb.pck"), record);
}

TEST_F(MainProgramTest, CommandLineNamesTheCreatureWithoutASettingsFile) {
  leave();
  EXPECT_EQ(runQuorb({"alpha", "/X"}), 0);
  EXPECT_EQ(state->PICKVA.QUORB.str(), "alpha");
  EXPECT_EQ(state->EDITIERE.NAME.str(), "alpha");
  EXPECT_EQ(fileBytes("QUORB.PCK")[0], 5);
}

// A name on the command line that makes no file name of its own is refused with a box, and no other
// creature's file is taken for it: the other names still load, and without one the start is untitled.
TEST_F(MainProgramTest, ACommandLineNameThatMakesNoFileNameIsRefused) {
  writeFile("ALPHA.QRB", emptyCreatureFile("ALPHA"));
  const struct {
    std::vector<std::string> parameters;
    const char* refused;
    const char* creature;
  } cases[] = {{{"*"}, "*", "UNBENANNT"}, {{"ALPH?"}, "ALPH?", "UNBENANNT"}, {{"ALPHA", ".X"}, ".X", "ALPHA"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string box;
    host.idle(1).then([&] { box = row(2); }).type("x");
    leave();
    EXPECT_EQ(runQuorb(c.parameters), 0);
    EXPECT_NE(box.find("Aus " + std::string(c.refused) + " wird kein Dateiname"), std::string::npos) << box;
    EXPECT_EQ(state->EDITIERE.NAME.str(), c.creature);
    EXPECT_EQ(fileBytes("ALPHA.QRB"), emptyCreatureFile("ALPHA"));
    fs::remove(directory / "QUORB.PCK");
  }
}

TEST_F(MainProgramTest, ATerminatingSignalEndsThroughTheExitProcedureAndKeepsTheWork) {
  for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signal);
    for (const auto& e : fs::directory_iterator(directory)) fs::remove_all(e.path());
    state.reset();
    state = std::make_unique<QUORBBIB>();
    atMenu([&] {
      state->PICKVA.EBENE = 7;  // a setting of this run
      state->VERAND = true;
      RunTime::noteSignal(signal);
    });
    const int code = runQuorb({"ALPHA"});
    RunTime::noteSignal(0);
    EXPECT_EQ(code, 128 + signal);
    EXPECT_EQ(machine->video.cursorShape(), 0x0A0C);
    EXPECT_EQ(machine->runTime.EXITPROC, nullptr);
    EXPECT_TRUE(fs::exists(directory / "ALPHA.QRB"));
    ASSERT_EQ(fileBytes("QUORB.PCK").size(), 108u);
    EXPECT_EQ(fileBytes("QUORB.PCK")[60], 7);
  }
}

// A name half typed at F7 when a signal ends the program does not go to the settings: the next
// start opens the creature edited before.
TEST_F(MainProgramTest, ANameHalfTypedWhenASignalEndsTheProgramIsNotKept) {
  writeFile("ALPHA.QRB", emptyCreatureFile("ALPHA"));
  host.extended(key::F7).type("HALB").idle(1).then([] { RunTime::noteSignal(SIGHUP); });
  const int code = runQuorb({"ALPHA"});
  RunTime::noteSignal(0);
  EXPECT_EQ(code, 128 + SIGHUP);
  const std::vector<uint8_t> settings = fileBytes("QUORB.PCK");
  ASSERT_EQ(settings.size(), 108u);
  EXPECT_EQ(std::string(settings.begin() + 1, settings.begin() + 1 + settings[0]), "ALPHA");
}

TEST_F(MainProgramTest, AFailedWriteOfTheSettingsIsNotReported) {
  atMenu([&] { fs::create_directory(directory / "QUORB.PCK"); });  // cannot be replaced by a file
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(machine->runTime.error(), nullptr);
  EXPECT_TRUE(fs::is_directory(directory / "QUORB.PCK"));
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
}


TEST_F(MainProgramTest, SpecialFilesWhereFilesAreExpectedEndNothing) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> plant;
    std::vector<std::string> parameters;
  } cases[] = {
      {"a directory as the creature file", [](const fs::path& d) { fs::create_directory(d / "ADIR.QRB"); }, {"ADIR"}},
      {"a FIFO as the creature file", [](const fs::path& d) { ::mkfifo((d / "X.QRB").c_str(), 0644); }, {"X"}},
      {"a device as the creature file", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "X.QRB"); }, {"X"}},
      {"a directory as the settings file", [](const fs::path& d) { fs::create_directory(d / "QUORB.PCK"); }, {}},
      {"a device as the settings file", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "QUORB.PCK"); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(directory)) fs::remove_all(e.path());
    c.plant(directory);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string menu;
    host.type("x");  // closes the error box of an unreadable creature file, or does nothing
    atMenu([&] { menu = row(0, 26, 10); });
    leave();
    EXPECT_EQ(runQuorb(c.parameters), 0);
    EXPECT_EQ(menu, "Haupt Menü");
    EXPECT_EQ(machine->runTime.error(), nullptr);
  }
}

// A creature file and the settings that are links of the user's own are saved through them: the
// links stay and the files they lead to hold the work.
TEST_F(MainProgramTest, FilesThatAreLinksOfTheUsersOwnAreSavedThroughTheLinks) {
  fs::create_directory(directory / "ablage");
  writeFile("ablage/alpha.qrb", emptyCreatureFile("ALPHA"));
  writeFile("ablage/einstellungen", defaultSettingsRecord());
  fs::create_symlink("ablage/alpha.qrb", directory / "ALPHA.QRB");
  fs::create_symlink(directory / "ablage/einstellungen", directory / "QUORB.PCK");
  host.extended(key::F4).key(key::ENTER).key(key::ENTER);  // ALPHA.QRB
  host.extended(key::F3).extended(key::F5).key(key::ENTER).type("6").key(key::ENTER).key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_TRUE(fs::is_symlink(directory / "ALPHA.QRB"));
  EXPECT_TRUE(fs::is_symlink(directory / "QUORB.PCK"));
  EXPECT_EQ(storedNeurodes(fileBytes("ablage/alpha.qrb")), "ALPHA/1/6");
  const std::vector<uint8_t> settings = fileBytes("ablage/einstellungen");
  ASSERT_EQ(settings.size(), 108u);
  EXPECT_EQ(std::string(settings.begin() + 1, settings.begin() + 1 + settings[0]), "ALPHA");
}

TEST_F(MainProgramTest, AFailedSaveAtTheEndLeavesARescueCopyAndSaysSo) {
  const char* home = std::getenv("HOME");
  const std::string previousHome = home != nullptr ? home : "";
  ::setenv("HOME", directory.c_str(), 1);
  const std::vector<uint8_t> alpha = emptyCreatureFile("ALPHA");
  writeFile("ALPHA.QRB", alpha);
  fs::permissions(directory / "ALPHA.QRB", fs::perms::owner_read);
  atMenu([&] { state->VERAND = true; });
  host.extended(key::F4).type("x");  // closes the error box of the failed save, and only that
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb({"ALPHA"}), EXIT_CREATURE_NOT_SAVED);
  ::setenv("HOME", previousHome.c_str(), 1);
  EXPECT_EQ(fileBytes("ALPHA.QRB"), alpha);
  EXPECT_TRUE(fs::exists(directory / "ALPHA-gerettet.QRB"));
  ASSERT_EQ(machine->runTime.notices().size(), 1u);
  EXPECT_NE(machine->runTime.notices()[0].find("ALPHA-gerettet.QRB"), std::string::npos);
  EXPECT_TRUE(fs::exists(directory / "QUORB.PCK"));
}

// Two new creatures one after the other: each goes to the file of its own name.
TEST_F(MainProgramTest, ANewCreatureIsSavedIntoItsOwnFileNotThePreviousOne) {
  host.extended(key::F7).type("AAA").key(key::ENTER).key(key::ENTER);
  host.extended(key::F3).extended(key::F5).key(key::ENTER).type("5").key(key::ENTER).key(key::ESC);
  host.extended(key::F7).type("BBB").key(key::ENTER).key(key::ENTER);
  host.extended(key::F3).extended(key::DOWN).extended(key::F5).key(key::ENTER).type("7").key(key::ENTER).key(key::ESC);
  host.extended(key::F4).key(key::ENTER).key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  const auto stored = [&](const char* file) { return storedNeurodes(fileBytes(file)); };
  ASSERT_TRUE(fs::exists(directory / "BBB.QRB"));
  EXPECT_EQ(stored("AAA.QRB"), "AAA /1/5");
  EXPECT_EQ(stored("BBB.QRB"), "BBB /1/7");
}

// A creature loaded from a subdirectory goes back into its own file after the listing has walked
// elsewhere; the file of the same name there belongs to another creature and stays as it was.
TEST_F(MainProgramTest, ACreatureIsSavedBackWhereItCameFromNotOverAFileOfItsNameElsewhere) {
  fs::create_directory(directory / "sub");
  const std::vector<uint8_t> other = emptyCreatureFile("KAEFER");
  writeFile("KAEFER.QRB", other);
  writeFile("sub/KAEFER.QRB", emptyCreatureFile("KAEFER"));
  host.extended(key::F4).type("sub").key(key::ENTER).key(key::ENTER);  // KAEFER.QRB, listed first
  host.extended(key::F3).extended(key::F5).key(key::ENTER).type("5").key(key::ENTER).key(key::ESC);
  host.extended(key::F4).type("..").key(key::ENTER).key(key::ESC);     // up, and no creature chosen
  host.extended(key::F3).extended(key::F5).extended(key::DOWN).key(key::ENTER).type("7").key(key::ENTER).key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(fileBytes("KAEFER.QRB"), other);
  EXPECT_EQ(storedNeurodes(fileBytes("sub/KAEFER.QRB")), "KAEFER/2/7");
}

// A message longer than a line of the box goes on in the lines below, broken after a word: the
// reason of a failed save stays in view after a long path.
TEST_F(MainProgramTest, TheReasonOfAFailedSaveShowsAfterALongPath) {
  const std::string deep(40, 'd'), sub = deep + "/sub";
  fs::create_directories(directory / sub);
  writeFile(sub + "/KAEFER.QRB", emptyCreatureFile("KAEFER"));
  fs::current_path(directory / deep);
  std::vector<std::string> box;
  std::string path;
  host.extended(key::F4).type("sub").key(key::ENTER).key(key::ENTER);
  host.extended(key::F4).type("..").key(key::ENTER).key(key::ESC);
  host.idle(1).then([&] { machine->files.limitDeviceSpace(10); });
  host.extended(key::F3).extended(key::F5).key(key::ENTER).type("5").key(key::ENTER).extended(key::F12);
  host.idle(1).then([&] {
    for (int r = 1; r <= 4; ++r) box.push_back(rowTrimmed(r));
    path = fs::current_path().string() + "/sub/KAEFER.QRB";
    machine->files.limitDeviceSpace(std::nullopt);
  });
  host.type("x").key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  ASSERT_EQ(box.size(), 4u);
  ASSERT_GT(path.size(), 70u);
  EXPECT_EQ(box[1], "║ Die Datei " + path.substr(0, 66) + " ║") << box[1];
  EXPECT_EQ(box[2].rfind("║ " + path.substr(66) + " wurde nicht gesichert: Schreibfehler, Datenträger voll? ", 0), 0u) << box[2];
  EXPECT_EQ(box[3].rfind("╚", 0), 0u) << box[3];
  EXPECT_EQ(storedNeurodes(fileBytes(sub + "/KAEFER.QRB")), "KAEFER/1/5");
}

// A save that failed in the creature's own directory goes to the one the listing walked to next,
// but never over a file of its name there: a box says so and it asks for another name.
TEST_F(MainProgramTest, AfterAFailedSaveAFileOfTheSameNameElsewhereIsNotReplaced) {
  fs::create_directory(directory / "sub");
  const std::vector<uint8_t> own = emptyCreatureFile("ALPHA"), other = emptyCreatureFile("ALPHA");
  writeFile("ALPHA.QRB", own);
  writeFile("sub/ALPHA.QRB", other);
  std::string box;
  machine->files.limitDeviceSpace(10);
  host.extended(key::F3).extended(key::F5).key(key::ENTER).type("5").key(key::ENTER).key(key::ESC);
  host.extended(key::F4).type("x");  // closes the box of the failed save
  host.type("sub").key(key::ENTER).key(key::ESC);
  host.idle(1).then([&] { machine->files.limitDeviceSpace(std::nullopt); });
  leave();
  host.idle(1).then([&] { box = row(2); }).type("x");
  for (int i = 0; i < 20; ++i) host.key(8);
  host.type("ALPHA2").key(key::ENTER);
  EXPECT_EQ(runQuorb({"ALPHA"}), 0);
  EXPECT_NE(box.find("ALPHA.QRB ist unverändert, weil es die Datei schon gibt"), std::string::npos) << box;
  EXPECT_EQ(fileBytes("ALPHA.QRB"), own);
  EXPECT_EQ(fileBytes("sub/ALPHA.QRB"), other);
  EXPECT_EQ(storedNeurodes(fileBytes("sub/ALPHA2.QRB")), "ALPHA2/1/5");
}

// A typed name ends in a blank; the file that a message names has none before its dot.
TEST_F(MainProgramTest, AFailedSaveOfANewCreatureNamesItsFileAsItIsWritten) {
  std::string box;
  host.extended(key::F7).type("NEU").key(key::ENTER).key(key::ENTER);
  host.extended(key::F3).extended(key::F5).key(key::ENTER).type("5").key(key::ENTER).key(key::ESC);
  host.idle(1).then([&] { machine->files.limitDeviceSpace(10); });
  host.extended(key::F7).idle(1).then([&] { box = rowTrimmed(2); }).type("x").key(key::ESC);
  host.idle(1).then([&] { machine->files.limitDeviceSpace(std::nullopt); });
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(box.rfind("║ Die Datei NEU.QRB wurde nicht gesichert: Schreibfehler", 0), 0u) << box;
  EXPECT_EQ(storedNeurodes(fileBytes("NEU.QRB")), "NEU /1/5");
}

// F12 in the editor saves the creature at once, and the world gets the program of what was saved.
TEST_F(MainProgramTest, TheSaveKeyOfTheEditorSavesNow) {
  std::string saved;
  uint8_t programStart = 255;
  host.extended(key::F7).type("AAA").key(key::ENTER).key(key::ENTER);
  host.extended(key::F3).extended(key::F5).key(key::ENTER).type("5").key(key::ENTER);
  host.extended(key::RIGHT).key(key::ENTER).type("7").key(key::ENTER);
  host.extended(key::F6).extended(key::LEFT).key(key::ENTER).extended(key::RIGHT).key(key::ENTER);
  host.extended(key::F12);
  host.idle(1).then([&] {
    NetworkCopy read(NAMEN("X"));
    const DecodedCreature d = decodeCreature(fileBytes("AAA.QRB"), read.network(), read.byteRecords());
    saved = (d.trailer ? d.trailer->name.str() : "") + "/" + std::to_string(countList(read.network().NEURODEN)) + "/" +
            std::to_string(countList(read.network().PFEILE));
    programStart = state->EDITIERE.STAMM->PROGRAMM->PROG[2];
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(saved, "AAA /2/1");
  EXPECT_NE(programStart, 255);  // translated with the save
}

// A network that fills the heap: the neurode that finds no room is refused with a box, the editor
// and the program go on, and what was made is saved.
TEST_F(MainProgramTest, AFullHeapInTheEditorRefusesTheNeurodeAndEndsNothing) {
  std::vector<HeapBlock> records;
  std::string refusal;
  host.extended(key::F7).type("VOLL").key(key::ENTER).key(key::ENTER);
  host.extended(key::F3).extended(key::F5).key(key::ENTER).type("5").key(key::ENTER);
  host.idle(1).then([&] { records = fillHeap(machine->heap); });
  host.extended(key::RIGHT).key(key::ENTER).type("7").key(key::ENTER);
  host.idle(1).then([&] { refusal = rowTrimmed(2); });
  host.key(key::ENTER).key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(machine->runTime.error(), nullptr);
  EXPECT_NE(refusal.find("Der Speicher ist voll"), std::string::npos) << refusal;
  giveBackAll(machine->heap, records);
  NetworkCopy read(NAMEN("X"));
  decodeCreature(fileBytes("VOLL.QRB"), read.network(), read.byteRecords());
  EXPECT_EQ(countList(read.network().NEURODEN), 1);
}

TEST(CreatureFileName, TakesTheFirstEightCharacters) {
  EXPECT_EQ(creatureFileName("ALPHA.QRB"), "ALPHA.QR.QRB");
  EXPECT_EQ(creatureFileName("AMEISENBAER"), "AMEISENB.QRB");
  EXPECT_EQ(creatureFileName("../../x"), ".._.._x.QRB");
}

}  // namespace
}  // namespace quorb::test
