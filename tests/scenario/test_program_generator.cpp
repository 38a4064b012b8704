// F8, the program generator of QUORB.OVR, on the scripted machine with the real module: NAME.C is
// written, built with the compiler of the environment, and the verdict shown in a box.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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
  // F8 at the main menu; `check` runs while the verdict box waits for its key.
  void f8(std::function<void()> check) {
    host.idle(1).extended(key::F8).idle(1).then(std::move(check)).type("x");
    host.key(key::ESC).type("J");
    EXPECT_EQ(QUORB({"ZAHL"}), 0);
  }
  fs::path script(const std::string& name, const std::string& body) const {
    const fs::path p = directory / name;
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all);
    return p;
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
    text->WEITER = q.EDITIERE.STAMM->SENSOREN;
    q.EDITIERE.STAMM->SENSOREN = text;
    PFEILZ arrow = allocate<PFEILT>();
    arrow->XENDE = 2;
    arrow->YENDE = 1;
    arrow->ANREGEND = true;
    arrow->WEITER = q.EDITIERE.PFEILE;
    q.EDITIERE.PFEILE = arrow;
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

TEST_F(ProgramGeneratorScenario, WithoutACompilerTheSourceStaysAndABrokenOneShowsItsMessages) {
  const fs::path complaining = script("meckert", "echo 'ZAHL.C:7: error: kaputt' >&2\necho 'zweite Zeile' >&2\nexit 1\n");
  const fs::path silent = script("stumm", "exit 4\n");
  const struct {
    std::string cc;
    std::vector<std::string> lines;
  } cases[] = {
      {(directory / "fehlt" / "cc").string(),
       {"║ ZAHL.C ist geschrieben.", "║ Kein C-Compiler gefunden (cc);",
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
  std::ofstream(directory / "ZAHL.C") << "/* alt */\n";
  // Writes beyond 64 bytes fail, whoever runs the test.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string message;
  f8([&] {
    message = rowTrimmed(2);
    setrlimit(RLIMIT_FSIZE, &before);
  });
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "║ ZAHL.C kann nicht geschrieben werden (E/A-Fehler 101); die alte bleibt.      ║");
  EXPECT_EQ(textOf(directory / "ZAHL.C"), "/* alt */\n");
  EXPECT_FALSE(fs::exists(directory / "ZAHL"));
}

}  // namespace
}  // namespace quorb::test
