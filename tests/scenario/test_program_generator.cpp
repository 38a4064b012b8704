// F8, the program generator of QUORB.OVR, on the scripted machine with the real module: NAME.C is
// written, built with the compiler of the environment, and the verdict shown in a box.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "model/creature_file.h"
#include "model/state.h"
#include "shell/quorb.h"
#include "support/c_programs.h"
#include "support/simulation_fixture.h"
#include "toolkit/keys.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// ZAHL: key bit 0 sounds the loudspeaker; a screen text that no arrow reaches yet.
Net zahl() {
  Net net;
  net.name = "ZAHL";
  net.creature = false;
  net.items = {{ARTEN::TASTE, "0T", 0, 0}, {ARTEN::LAUT, "TON", 2, 0, 0, 359, 440}};
  net.arrows = {{0, 0, 2, 0}};
  return net;
}

class ProgramGeneratorScenario : public SimulationFixture {
 protected:
  ProgramGeneratorScenario() {
    species(zahl());
    writeFile("ZAHL.QRB", creatureFileBytes());
    world.reset();
    restart();
    machine->overlay = OverlayManager({QUORB_BUILD_DIR});
  }

  // A fresh program state for a run of Quorb.
  void restart() {
    state.reset();
    state = std::make_unique<QUORBBIB>();
  }
  std::string screenText() const {
    std::string text;
    for (int r = 0; r < 25; ++r) text += rowTrimmed(r) + "\n";
    return text;
  }
  // The lines of the box on rows 10 on, as far as its bottom border.
  std::vector<std::string> boxLines() const {
    std::vector<std::string> lines;
    for (int r = 11; r < 25 && row(r, 9, 1) == "║"; ++r) lines.push_back(row(r, 9, 62));
    return lines;
  }
  // Whether the box of F8's verdict is on the screen: the build with its box of seconds is over.
  bool verdictShown() const {
    return row(10, 9, 62).find(" Programm ") != std::string::npos && row(11).find("Ich übersetze") == std::string::npos;
  }
  // F8 at the main menu; `check` runs while the verdict box (or, with `ready`, another) waits for its key.
  void f8(std::function<void()> check, std::function<bool()> ready = {}) {
    if (!ready) ready = [this] { return verdictShown(); };
    host.idle(1).extended(key::F8).until(std::move(ready)).then(std::move(check)).type("x");
    host.key(key::ESC).type("J");
    EXPECT_EQ(QUORB({"ZAHL"}), 0);
  }
  fs::path script(const std::string& name, const std::string& body) const { return fakeCompiler(directory, name, body); }
  // The files of the program ZAHL in the directory, in any case of their names.
  std::vector<fs::path> programFiles() const {
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(directory)) {
      std::string name = e.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
      if (name.starts_with("ZAHL") && name != "ZAHL.QRB") files.push_back(e.path());
    }
    return files;
  }
};

TEST_F(ProgramGeneratorScenario, F8TranslatesTheEditedNetworkWritesAndBuildsTheProgram) {
  if (!systemCompiler()) GTEST_SKIP() << "no C compiler (cc) on the PATH";
  ScopedEnvironment cc("CC", nullptr);
  std::vector<std::string> box;
  // An unsaved change of the network: a screen text fed by key bit 0.
  host.idle(1).then([&] {
    QUORBBIB& q = *state;
    IOZ text = allocate<IOTEXT>();
    text->ART = ARTEN::BILD;
    text->NAME = "GRUSS";
    text->X = 2;
    text->Y = 1;
    text->TEXT = "HALLO";
    text->ATR = 0x1E;
    pushFront(q.EDITIERE.STAMM->SENSOREN, text);
    PFEILZ arrow = allocate<PFEILT>();
    arrow->XENDE = 2;
    arrow->YENDE = 1;
    arrow->ANREGEND = true;
    pushFront(q.EDITIERE.PFEILE, arrow);
    q.VERAND = true;
  });
  f8([&] {
    for (int r = 10; r <= 15; ++r) box.push_back(row(r, 9, 62));
  });
  EXPECT_EQ(box[0], "╔═════════════════════════ Programm ═════════════════════════╗");
  EXPECT_EQ(box[1], "║ ZAHL.C ist übersetzt: das Programm ZAHL.                   ║");
  EXPECT_EQ(box[2], "║ Aufruf: ./ZAHL (Esc zweimal beendet es)                    ║");
  EXPECT_EQ(box[4], "║ Weiter mit einer beliebigen Taste.                         ║");
  EXPECT_EQ(box[5], "╚════════════════════════════════════════════════════════════╝");
  ASSERT_TRUE(fs::exists(directory / "ZAHL.C"));
  std::string output;
  ASSERT_EQ(runCommand({(directory / "ZAHL").string(), "--ticks", "3", "--keys", "1:1", "--actors", "-"}, &output), 0);
  EXPECT_EQ(output, "takt,nummer,aktor,zustand\n1,1,GRUSS,1\n1,1,TON,1\n2,1,GRUSS,0\n2,1,TON,0\n");
}

// A name typed in a dialog keeps a blank after it; the program's head names it without that blank
// and calls the program by its own name, and its first line of code starts a line of its own.
TEST_F(ProgramGeneratorScenario, TheHeadOfTheProgramNamesTheSpeciesAndItsCallAsTheyAre) {
  host.idle(1).then([&] {
    state->EDITIERE.NAME = "ZAHL ";
    state->EDITIERE.STAMM->NAME = "ZAHL ";
  });
  f8([] {});
  std::istringstream text(textOf(directory / "ZAHL.C"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line) && lines.size() < 14;) lines.push_back(line);
  ASSERT_EQ(lines.size(), 14u);
  const std::string head = "/* ZAHL: the program of the Quorb species ZAHL, written by Quorb's program generator (check ";
  EXPECT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].size(), head.size() + 66) << lines[0];
  EXPECT_EQ(lines[0].find_first_not_of("0123456789abcdef", head.size()), head.size() + 64) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(")."));
  EXPECT_EQ(lines[2].rfind(" * In a terminal:      ./ZAHL [--in NAME=VALUE]", 0), 0u) << lines[2];
  EXPECT_EQ(lines[4].rfind(" * Without a terminal: ./ZAHL --ticks N", 0), 0u) << lines[4];
  const auto end = std::find(lines.begin(), lines.end(), " */");
  ASSERT_NE(end, lines.end());
  EXPECT_EQ(end[1].rfind("#define", 0), 0u) << end[1];
}

TEST_F(ProgramGeneratorScenario, WithoutACompilerTheSourceStaysAndABrokenOneShowsItsMessages) {
  const fs::path complaining = script("meckert", "echo 'ZAHL.C:7: error: kaputt' >&2\necho 'zweite Zeile' >&2\nexit 1\n");
  const fs::path silent = script("stumm", "exit 4\n");
  const struct {
    std::string cc;
    std::vector<std::string> lines;
  } cases[] = {
      {(directory / "fehlt" / "cc").string(),
       {"║ ZAHL.C ist geschrieben.", "║ Kein C-Compiler gefunden:", "║   " + (directory / "fehlt" / "cc").string(),
        "║ der Quelltext bleibt und läßt sich später übersetzen."}},
      {complaining.string(),
       {"║ ZAHL.C ist geschrieben, aber meckert meldet Fehler:", "║ ZAHL.C:7: error: kaputt", "║ zweite Zeile"}},
      {silent.string(), {"║ ZAHL.C ist geschrieben, aber stumm meldet Fehler:", "║ stumm endete mit Status 4."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cc);
    ScopedEnvironment cc("CC", c.cc.c_str());
    restart();
    fs::remove(directory / "ZAHL.C");
    std::vector<std::string> box;
    f8([&] {
      for (std::size_t i = 0; i < c.lines.size(); ++i) box.push_back(row(11 + static_cast<int>(i), 9, 62));
    });
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(box[i].rfind(c.lines[i], 0), 0u) << box[i];
    EXPECT_TRUE(fs::exists(directory / "ZAHL.C"));
  }
}

TEST_F(ProgramGeneratorScenario, AFileThatCannotBeWrittenGivesAnErrorBoxAndLeavesTheOldOne) {
  const std::string old = "/* ZAHL: written by Quorb's program generator, earlier. */\n";
  std::ofstream(directory / "ZAHL.C") << old;
  // Writes beyond 64 bytes fail, whoever runs the test.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string message;
  // Marked but without its check: F8 asks first.
  host.idle(1).extended(key::F8).until([this] { return row(12).find("Ersetzen (J/N)?") != std::string::npos; }).type("J");
  host.until([this] { return row(1).find("Fehler") != std::string::npos; }).then([&] {
    message = rowTrimmed(2);
    setrlimit(RLIMIT_FSIZE, &before);
  });
  host.type("x").key(key::ESC).type("J");
  // The limit ends with the run, should the run end by an exception.
  const std::unique_ptr<rlimit, void (*)(rlimit*)> restore(&before, [](rlimit* limit) { setrlimit(RLIMIT_FSIZE, limit); });
  EXPECT_EQ(QUORB({"ZAHL"}), 0);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "║ ZAHL.C ist nicht ersetzt: Schreibfehler, Datenträger voll?                   ║");
  EXPECT_EQ(textOf(directory / "ZAHL.C"), old);
  EXPECT_FALSE(fs::exists(directory / "ZAHL"));
}

// F8 replaces without asking only what it wrote itself, unchanged since: the source as its check
// says, the executable by its mark.
TEST_F(ProgramGeneratorScenario, F8WritesOnlyFilesThatAreItsOwnOrThatTheUserGivesUp) {
  const fs::path content = script("zufrieden", "echo neu > \"$out\"\n");
  ScopedEnvironment cc("CC", content.c_str());
  f8([] {});
  const std::string written = textOf(directory / "ZAHL.C");
  const std::string notes = "eigene Notizen\n", edited = written + "/* meine eigene Arbeit */\n";
  // The first line as earlier builds wrote it, without the check.
  const std::string older = std::regex_replace(written, std::regex(" \\(check [0-9a-f]{64}\\)"), "");
  EXPECT_TRUE(older != written) << "the first line holds a check";
  const std::vector<std::string> foreign = {"║ ZAHL.C gibt es schon, nicht vom Programmgenerator.", "║ Ersetzen (J/N)?"},
                                 changed = {"║ ZAHL.C ist seit dem Programmgenerator geändert.", "║ Ersetzen (J/N)?"},
                                 built = {"║ ZAHL.C ist übersetzt: das Programm ZAHL.", "║ Aufruf: ./ZAHL", "║", "║ Weiter mit"};
  struct Case {
    std::string name, text, answer;
    std::vector<std::string> question;
    bool replaced;
  };
  const Case cases[] = {
      {"zahl.c", notes, "n", foreign, false},
      {"Zahl", notes, "N", {"║ ZAHL gibt es schon, nicht vom Programmgenerator.", "║ Ersetzen (J/N)?"}, false},
      {"zahl.c", notes, "j", foreign, true},
      {"ZAHL.C", edited, "N", changed, false},
      {"ZAHL.C", edited, "J", changed, true},
      {"ZAHL.C", older, "n", changed, false},
      {"ZAHL.C", written, "", built, true},
      {"ZAHL", "altes Programm, written by Quorb's program generator\n", "", built, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.answer + " " + c.text.substr(0, 20));
    restart();
    // What an earlier case left, in any case of its letters.
    for (const fs::path& left : programFiles()) fs::remove_all(left);
    std::ofstream(directory / c.name, std::ios::binary) << c.text;
    std::vector<std::string> question;
    std::string after;
    host.idle(1).extended(key::F8).until([this] { return row(12).find("Ersetzen (J/N)?") != std::string::npos || verdictShown(); });
    host.then([&] { question = boxLines(); });
    if (!c.answer.empty()) host.type(c.answer).until([this] { return row(1).find("Fehler") != std::string::npos || verdictShown(); });
    host.then([&] { after = screenText(); }).type("x").key(key::ESC).type("J");
    EXPECT_EQ(QUORB({"ZAHL"}), 0);
    ASSERT_EQ(question.size(), c.question.size());
    for (std::size_t i = 0; i < question.size(); ++i) EXPECT_EQ(question[i].rfind(c.question[i], 0), 0u) << question[i];
    const std::string now = textOf(directory / c.name);
    if (!c.replaced) {
      EXPECT_EQ(now, c.text);
      EXPECT_EQ(programFiles(), std::vector<fs::path>{directory / c.name});
      EXPECT_NE(after.find("Es ist nichts geschrieben."), std::string::npos) << after;
    } else if (c.name == "ZAHL") {
      EXPECT_EQ(now, "neu\n");
      EXPECT_EQ(textOf(directory / "ZAHL.C"), written);
    } else {
      EXPECT_EQ(now, written);
      if (c.name != "ZAHL.C")
        EXPECT_FALSE(fs::exists(directory / "ZAHL.C")) << "the file of the other case was replaced, not a second one made";
    }
  }
}

// Of two files whose names differ only in case, the question names the one it is about as DOS lists
// it (the second by its alias), never by the other's name.
TEST_F(ProgramGeneratorScenario, TheQuestionNamesTheFileAsItIsListed) {
  std::ofstream(directory / "ZAHL.C") << "erste Notizen\n";
  std::ofstream(directory / "Zahl.C") << "zweite Notizen\n";
  std::vector<std::string> question;
  host.idle(1).then([&] { renameSpecies(*state, state->EDITIERE.STAMM, "Zahl"); });
  host.extended(key::F8).until([this] { return row(12).find("Ersetzen (J/N)?") != std::string::npos || verdictShown(); });
  host.then([&] { question = boxLines(); }).type("n").idle(1).type("x").key(key::ESC).type("J");
  EXPECT_EQ(QUORB({"ZAHL"}), 0);
  ASSERT_FALSE(question.empty());
  EXPECT_EQ(question[0].rfind("║ ZAHL~1.C gibt es schon, nicht vom Programmgenerator.", 0), 0u) << question[0];
  EXPECT_EQ(textOf(directory / "ZAHL.C"), "erste Notizen\n");
  EXPECT_EQ(textOf(directory / "Zahl.C"), "zweite Notizen\n");
}

TEST_F(ProgramGeneratorScenario, NamesThatMakeNoFileNameAndNeurodesWithTooManyInputsAreRefused) {
  std::ofstream(directory / "WELT.WLT") << "quorb ZAHL 1 1\n";
  const struct {
    const char* name;
    int inputs;
    std::string message;
  } cases[] = {
      {"WELT.WLT", 0, "Aus WELT.WLT wird kein Dateiname (Punkt, Pfad oder Sonderzeichen)."},
      {"../ZAHL", 0, "Aus ../ZAHL wird kein Dateiname"},
      {"ZAHL", 256, "Neurode auf 5,5: 256 anregende Eingänge (höchstens 255)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    host.idle(1).then([&] {
      QUORBBIB& q = *state;
      renameSpecies(q, q.EDITIERE.STAMM, c.name);
      if (c.inputs == 0) return;
      NEURODZ n = allocate<NEUROD>();
      n->X = n->Y = 5;
      n->WEITER = q.EDITIERE.NEURODEN;
      q.EDITIERE.NEURODEN = n;
      for (int i = 0; i < c.inputs; ++i) {
        PFEILZ arrow = allocate<PFEILT>();
        arrow->XANFANG = static_cast<int16_t>(100 + i);
        arrow->XENDE = arrow->YENDE = 5;
        arrow->ANREGEND = true;
        arrow->WEITER = q.EDITIERE.PFEILE;
        q.EDITIERE.PFEILE = arrow;
      }
      q.VERAND = true;
    });
    std::string shown;
    f8([&] { for (int r = 1; r < 5; ++r) shown += rowTrimmed(r) + "\n"; },
       [this] { return row(1).find("Fehler") != std::string::npos; });
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_EQ(textOf(directory / "WELT.WLT"), "quorb ZAHL 1 1\n");
    EXPECT_FALSE(fs::exists(directory / "ZAHL.C"));
    EXPECT_FALSE(fs::exists(directory / "WELT.WLT.C"));
  }
}

// The compiler has emptied its output when it says it started: the old program stays all the same.
TEST_F(ProgramGeneratorScenario, EscEndsAHangingCompilerWithItsChildrenAndKeepsTheOldProgram) {
  const fs::path hanging = script("haengt", ": > \"$out\"\nsleep 1000 &\necho $! > kind.pid\nwait\n");
  ScopedEnvironment cc("CC", hanging.c_str());
  const std::string old = "altes Programm, written by Quorb's program generator\n";
  std::ofstream(directory / "ZAHL") << old;
  std::vector<std::string> progress, verdict;
  host.idle(1).extended(key::F8).until([this] { return fs::exists(directory / "kind.pid"); });
  host.then([&] { progress = boxLines(); }).key(key::ESC);
  host.until([this] { return verdictShown(); }).then([&] { verdict = boxLines(); }).type("x").key(key::ESC).type("J");
  EXPECT_EQ(QUORB({"ZAHL"}), 0);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress[0].rfind("║ Ich übersetze ZAHL.C mit haengt: ", 0), 0u) << progress[0];
  EXPECT_NE(progress[0].find(" s "), std::string::npos) << progress[0];
  EXPECT_EQ(progress[1].rfind("║ Esc bricht ab.", 0), 0u);
  ASSERT_FALSE(verdict.empty());
  ASSERT_GE(verdict.size(), 3u);
  EXPECT_EQ(verdict[0].rfind("║ ZAHL.C ist geschrieben. ", 0), 0u) << verdict[0];
  // The source is replaced all the same: the box says that only the program stays.
  EXPECT_EQ(verdict[1].rfind("║ Die Übersetzung ist abgebrochen. ", 0), 0u) << verdict[1];
  EXPECT_EQ(verdict[2].rfind("║ Das Programm ZAHL bleibt, wie es war. ", 0), 0u) << verdict[2];
  EXPECT_EQ(textOf(directory / "ZAHL"), old);
  for (const fs::directory_entry& e : fs::directory_iterator(directory))
    EXPECT_FALSE(e.path().filename().string().starts_with(".ZAHL")) << e.path() << " is left";
  std::string pid;
  std::ifstream(directory / "kind.pid") >> pid;
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  for (int look = 0; look < 100000 && std::getline(stat, line) && line[line.rfind(')') + 2] != 'Z'; ++look) {
    stat = std::ifstream("/proc/" + pid + "/stat");
    std::this_thread::yield();
  }
  EXPECT_TRUE(line.empty() || line[line.rfind(')') + 2] == 'Z') << "the compiler's child runs on: " << line;
}

TEST_F(ProgramGeneratorScenario, TheCallIsQuotedForTheShellWhenTheNameNeedsIt) {
  const fs::path content = script("zufrieden", "echo neu > \"$out\"\n");
  ScopedEnvironment cc("CC", content.c_str());
  host.idle(1).then([&] { renameSpecies(*state, state->EDITIERE.STAMM, "ZAHL 'X"); });
  std::vector<std::string> box;
  f8([&] { box = boxLines(); });
  ASSERT_GE(box.size(), 2u);
  EXPECT_EQ(box[1].rfind("║ Aufruf: './ZAHL '\\''X' (Esc zweimal beendet es)", 0), 0u) << box[1];
}

}  // namespace
}  // namespace quorb::test
