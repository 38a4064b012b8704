// The simulation screens of QUORB.OVR, driven through the whole program with the real module.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "model/creature_file.h"
#include "toolkit/status_line.h"
#include "platform/cp437.h"
#include "platform/run_time.h"
#include "shell/quorb.h"
#include "species/species_library.h"
#include "support/machine_fixture.h"
#include "support/simulation_screen_fixture.h"
#include "support/simulation_fixture.h"
#include "toolkit/keys.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// The world view at the start: ZOOMFAKTOR 5 (5 pixels for 16 units) from the world point (0, 0),
// below pixel row 77; the cursor stands at the middle of the world, (1000, 500).
constexpr int WORLD_TOP = 77;
int pixelX(int x) { return x * 5 / 16; }
int pixelY(int y) { return WORLD_TOP + y * 5 / 16; }


// A neurode that fires on every tick, with an arrow to a second neurode.
Net ant() {
  Net net;
  net.name = "ANT";
  net.neurodes = {{0, 0, 0}, {1, 1, 0}};
  net.arrows = {{0, 0, 1, 0}};
  return net;
}

// A program: bit 0 of the key shows HALLO and sounds 440 Hz; bit 0 of the input byte ZAHL is
// copied to the output byte ERG.
std::vector<uint8_t> greeterFile() {
  QUORBBIB scratch;
  Net net;
  net.name = "GRUSS";
  net.creature = false;
  net.items = {{ARTEN::TASTE, "0TASTE", 0, 0}, {ARTEN::BILD, "HALLO", 1, 0},
               {ARTEN::LAUT, "TON", 1, 1, 0, 359, 440}, {ARTEN::BYT, "0ZAHL", 0, 2},
               {ARTEN::BYTAUS, "0ERG", 1, 2}};
  net.arrows = {{0, 0, 1, 0}, {0, 0, 1, 1}, {0, 2, 1, 2}};
  STAMMZ s = buildSpecies(net);
  for (IOZ i = s->SENSOREN; i != nullptr; i = i->WEITER)
    if (i->ART == ARTEN::BILD) {
      i->TEXT = "HALLO";
      i->XPOS = 10;
      i->YPOS = 5;
      i->ATR = 14;
    }
  return creatureFileBytes();
}

class SimulationScreenTest : public SimulationScreenFixture {
 protected:
  SimulationScreenTest() {
    writeFile("ANT.QRB", creatureFileOf(ant()));
    writeFile("GRUSS.QRB", greeterFile());
  }

  std::vector<POSITZ> creatures() const {
    std::vector<POSITZ> out;
    for (POSITZ p = state->POSITION; p != nullptr; p = p->WEITER) out.push_back(p);
    return out;
  }
  int lamps() const {
    int n = 0;
    for (LAMPZ l = state->LICHT.UNBEWEGT; l != nullptr; l = l->WEITER) ++n;
    return n;
  }
  uint8_t pixel(int x, int y) const { return machine->graphics.pagePixels(0)[static_cast<std::size_t>(y * 640 + x)]; }
  std::vector<std::string> texts() const { return graphicsTexts(); }
};

TEST_F(SimulationScreenTest, F5ShowsTheWorldWithItsBarAndStatusLine) {
  std::vector<std::string> rows;
  bool graphics = false, bounds = false, cursor = false;
  std::vector<std::string> shown;
  host.extended(key::F5);
  then([&] {
    for (int r : {0, 1, 2, 3, 24}) rows.push_back(rowTrimmed(r));
    rows[0] = row(0, 0, 41);
    graphics = machine->graphics.active();
    bounds = pixel(pixelX(2000), pixelY(300)) == 7 && pixel(pixelX(700), pixelY(0)) == 7;
    cursor = pixel(pixelX(1000) - 5, pixelY(500)) == 15 && pixel(pixelX(1000), pixelY(500) - 5) == 15;
    shown = texts();
  });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(rows[0], "ESC <── zurück            Simulation     ");
  EXPECT_EQ(rows[1], "F1 Hilfe        F3 Schritt      F5 Art                          F9 Welt sichern");
  EXPECT_EQ(rows[2], "F2 Start        F4 Takte        F6 Netz         F8 Welt laden   F0 Evolution");
  EXPECT_EQ(rows[3], " Takt      0  Quorbs     0  Arten     0  1000,500 FAHRER 0°  25 T/s   angehalten");
  EXPECT_EQ(rows[4], " Enter Setzen   Entf Weg   L Lampe   W Winkel   +- Zoom   G Gitter   P Pause");
  EXPECT_TRUE(graphics);
  EXPECT_TRUE(bounds);
  EXPECT_TRUE(cursor);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "F9"), shown.end());
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) { return t.find("Simulation") != std::string::npos; }));
}

TEST_F(SimulationScreenTest, TheCursorPlacesAndRemovesCreaturesAndLamps) {
  std::vector<std::string> placed;
  uint8_t disc = 0, lamp = 0;
  int lampsPlaced = 0;
  std::string status;
  host.extended(key::F5).key(key::ENTER);
  press(key::RIGHT, 20);  // 20 dots of 12 units
  host.type("l");
  then([&] {
    for (POSITZ p : creatures()) placed.push_back(p->NAME.str() + "@" + std::to_string(p->X) + "," + std::to_string(p->Y));
    lampsPlaced = lamps();
    disc = pixel(pixelX(1000), pixelY(500) + 4);
    lamp = pixel(pixelX(1240) + 2, pixelY(500) + 2);
  });
  press(key::LEFT, 20);
  then([&] { status = row(3); });
  press(key::DEL);
  press(key::RIGHT, 20);
  press(key::DEL);
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(placed, (std::vector<std::string>{"FAHRER@1000,500"}));
  EXPECT_EQ(lampsPlaced, 1);
  EXPECT_EQ(disc, 2);  // FARBE
  EXPECT_EQ(lamp, 14);
  EXPECT_EQ(status, " Takt      0  Quorbs     1  Arten     1  Nr. 1 Energie 20000 25 T/s   angehalten");
}

// Of two creatures on one point the one drawn on top, the later, is the one the cursor selects and
// the one Entf takes away.
TEST_F(SimulationScreenTest, OfTwoCreaturesOnOnePointEntfTakesTheSelectedOne) {
  std::string selected, left;
  std::vector<int> numbers;
  host.extended(key::F5).key(key::ENTER).key(key::ENTER);
  press(key::RIGHT);
  press(key::LEFT);
  then([&] { selected = row(3, 41, 8); });
  press(key::DEL);
  then([&] {
    for (POSITZ p : creatures()) numbers.push_back(p->QUORBNUMMER);
    left = row(3, 41, 8);
  });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(selected, "Nr. 2 En");
  EXPECT_EQ(numbers, (std::vector<int>{1}));
  EXPECT_EQ(left, "Nr. 1 En");
}

// The status line cuts a name, never a figure, and keeps a blank before the run's state.
TEST_F(SimulationScreenTest, TheStatusLineCutsANameButNoFigure) {
  std::string chosen, selected, fast;
  host.extended(key::F5).type("w").type("180").key(key::ENTER);
  then([&] { chosen = row(3, 41, 20); });
  host.key(key::ENTER);
  then([&] { state->POSITION->ENERGIE = 162444; });
  press(key::RIGHT);
  press(key::LEFT);
  then([&] { selected = row(3, 41, 20); });
  host.type(">>>>>");
  then([&] { fast = row(3, 61); });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(chosen, "1000,500 FAHRE 180° ");
  EXPECT_EQ(selected, "Nr.1 Energie 162444 ");
  EXPECT_EQ(fast, "1000 T/s angehalten");
}

// The mouse in the world view: a click puts the cursor on the world point under it (shown in the
// status line), a double click places there, the wheel zooms; Ctrl+arrows go ten steps.
TEST_F(SimulationScreenTest, TheMouseMovesTheCursorPlacesAndZooms) {
  using Kind = MouseEvent::Kind;
  std::string clicked, leapt;
  std::vector<std::string> placed;
  int zoomedIn = 0, zoomedOut = 0;
  host.extended(key::F5);
  host.mouse({Kind::CLICK, 0, 0, pixelX(640), pixelY(320)});
  then([&] { clicked = row(3, 41, 20); });
  press(key::CTRL_RIGHT);
  press(key::CTRL_DOWN);
  then([&] { leapt = row(3, 41, 20); });
  host.mouse({Kind::CLICK, 0, 0, pixelX(320), 20});  // the key bar: not the world
  host.mouse({Kind::DOUBLE_CLICK, 0, 0, pixelX(320), pixelY(160)});
  then([&] {
    for (POSITZ p : creatures()) placed.push_back(p->NAME.str() + "@" + std::to_string(p->X) + "," + std::to_string(p->Y));
  });
  host.mouse({Kind::WHEEL_UP, 0, 0, 300, 300});
  then([&] { zoomedIn = state->PICKVA.ZOOMFAKTOR; });
  host.mouse({Kind::WHEEL_DOWN, 0, 0, 300, 300});
  host.mouse({Kind::WHEEL_DOWN, 0, 0, 300, 300});
  then([&] { zoomedOut = state->PICKVA.ZOOMFAKTOR; });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(clicked, "640,320 FAHRER 0°   ");
  EXPECT_EQ(leapt, "760,440 FAHRER 0°   ");  // ten dots of 12 units
  EXPECT_EQ(placed, (std::vector<std::string>{"FAHRER@320,160"}));
  EXPECT_EQ(zoomedIn, 6);
  EXPECT_EQ(zoomedOut, 4);
}

TEST_F(SimulationScreenTest, AStepMovesTheCreatureByItsWheelsAlongItsHeading) {
  const struct {
    const char* heading;
    int x, y;
  } cases[] = {{"0", 1012, 500}, {"90", 1000, 488}, {"180", 988, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    fs::remove(directory / "QUORB.WLT");  // each case starts with an empty world
    std::vector<int> xs, ys;
    std::string status;
    host.extended(key::F5).type("w").type(c.heading).key(key::ENTER).key(key::ENTER);
    for (int tick = 0; tick < 3; ++tick) {
      press(key::F3);
      then([&] {
        xs.push_back(state->POSITION->X);
        ys.push_back(state->POSITION->Y);
      });
    }
    then([&] { status = row(3, 0, 14); });
    leave();
    EXPECT_EQ(run("FAHRER"), 0);
    EXPECT_EQ(xs.back(), c.x);
    EXPECT_EQ(ys.back(), c.y);
    EXPECT_EQ(xs.front() - 1000, (c.x - 1000) / 3);
    EXPECT_EQ(status, " Takt      3  ");
  }
}

// A light seeker whose eyes drive its motors straight: with both arrows deleted in the editor it
// no longer moves towards the lamp, nor does the driver without its arrows.
TEST_F(SimulationScreenTest, AnEditReachesTheWorldDeletedArrowsIncluded) {
  Net seeker = vehicle(false, true);
  seeker.name = "SUCHER";
  writeFile("SUCHER.QRB", creatureFileOf(seeker));
  const struct {
    const char* creature;
    int distance;  // from the first arrow's start to its end, and from one arrow to the next
  } cases[] = {{"SUCHER", 4}, {"FAHRER", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.creature);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    int before = 0, x = 0;
    host.extended(key::F5).key(key::ESC);  // a world of it was made before the edit
    host.extended(key::F3).extended(key::F6).extended(key::F2);
    host.key(key::ENTER);
    press(key::RIGHT, c.distance);
    host.key(key::ENTER);
    press(key::DOWN, c.distance);
    press(key::LEFT, c.distance);
    host.key(key::ENTER);
    press(key::RIGHT, c.distance);
    host.key(key::ENTER).key(key::ESC);
    host.extended(key::F5).type("l");
    press(key::LEFT, 10);
    host.key(key::ENTER);
    then([&] { before = state->POSITION->X; });
    press(key::F3, 3);
    then([&] { x = state->POSITION->X; });
    leave();
    EXPECT_EQ(run(c.creature), 0);
    EXPECT_EQ(state->EDITIERE.PFEILE, nullptr);
    EXPECT_EQ(x, before);
  }
}

// The status line of the world view keeps its fields apart at any figure: the largest tick, 65,535
// creatures and species, the widest creature and cursor, every pace; the state follows at column 70.
TEST(WorldStatusLine, TheFieldsKeepApartAtAnyFigure) {
  STAMMBIBLIOTHEK species;
  species.NAME = "ABCDEFGHIJKLMNOPQRST";
  POSITIONSBIBLIOTHEK widest, plain;
  widest.NAME = species.NAME;
  widest.QUORBNUMMER = 65535;
  widest.ENERGIE = INT32_MIN;
  plain.NAME = "AMEISE ";
  plain.QUORBNUMMER = 7;
  plain.ENERGIE = 20000;
  const struct {
    uint16_t ms;
    const char* pace;
  } paces[] = {{0, "max T/s"}, {1, "1000 T/s"}, {40, "25 T/s"}, {10240, "0,1 T/s"}};
  for (const uint32_t tick : {0u, 999999u, 10000000u, UINT32_MAX})
    for (const std::size_t count : {std::size_t{0}, std::size_t{65535}})
      for (const POSITIONSBIBLIOTHEK* selected : std::initializer_list<const POSITIONSBIBLIOTHEK*>{nullptr, &widest, &plain})
        for (const auto& p : paces) {
          const std::string counts = countsText(tick, count, count);
          const std::string line = worldStatusText({counts, selected, -32768, -32768, 359, &species, p.ms});
          SCOPED_TRACE(line);
          ASSERT_EQ(line.size(), STATUS_WIDTH);
          EXPECT_TRUE(line.starts_with(counts + "  "));
          EXPECT_EQ(line.substr(line.size() - 10), " " + std::string(p.pace) + std::string(8 - std::strlen(p.pace), ' ') + " ");
          EXPECT_NE(counts.find(" " + std::to_string(tick)), std::string::npos);
          EXPECT_NE(counts.find(" " + std::to_string(count) + "  Arten"), std::string::npos);
          const std::string figure = selected == nullptr ? "-32768,-32768" : std::to_string(selected->ENERGIE);
          EXPECT_NE(line.find(" " + figure + " "), std::string::npos);
        }
}

TEST_F(SimulationScreenTest, NTicksRunAndThenTheWorldHalts) {
  uint32_t tick = 0;
  int x = 0;
  std::string status, label;
  host.extended(key::F5).key(key::ENTER);
  press(key::F4);
  host.type("25").key(key::ENTER);
  host.idle(200);
  then([&] {
    tick = static_cast<uint32_t>(state->MUTATIONVAR.TIMER);
    x = state->POSITION->X;
    status = row(3);
    label = row(2, 0, 16);
  });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(tick, 25u);
  EXPECT_EQ(x, 1100);
  EXPECT_EQ(status.substr(0, 14), " Takt     25  ");
  EXPECT_EQ(status.substr(70), "angehalten");
  EXPECT_EQ(label, "F2 Start        ");
}

// With PAUSE 0 a run goes at 25 ticks a second of the host's clock; < halves the pace, > doubles it
// up to full speed; N ticks run at full speed whatever the pace.
TEST_F(SimulationScreenTest, ARunStartsAtAWatchablePaceThatTwoKeysHalveAndDouble) {
  struct Rate {
    uint64_t ms = 0;
    uint32_t tick = 0;
  };
  const auto now = [&] { return Rate{host.millis, static_cast<uint32_t>(state->MUTATIONVAR.TIMER)}; };
  std::vector<std::string> paces;
  const auto pace = [&] { then([&] { paces.push_back(row(3, 61, 8)); }); };
  Rate runStart, runEnd, slowStart, slowEnd, fullStart, fullEnd, ticksStart, ticksEnd;
  host.extended(key::F5).key(key::ENTER);
  pace();
  press(key::F2);
  then([&] { runStart = now(); });
  host.idle(200);
  then([&] { runEnd = now(); });
  host.type(">");
  pace();
  host.type("<<");
  pace();
  then([&] { slowStart = now(); });
  host.idle(200);
  then([&] { slowEnd = now(); });
  host.type(">>>>>>>>>>");
  pace();
  then([&] { fullStart = now(); });
  host.idle(20);
  then([&] { fullEnd = now(); });
  host.type(std::string(15, '<'));
  press(key::F2);
  pace();
  then([&] { ticksStart = now(); });
  press(key::F4);
  host.type("100").key(key::ENTER);
  host.idle(150);
  then([&] { ticksEnd = now(); });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(paces, (std::vector<std::string>{"25 T/s  ", "50 T/s  ", "12,5 T/s", "max T/s ", "0,1 T/s "}));
  EXPECT_NEAR(runEnd.tick - runStart.tick, (runEnd.ms - runStart.ms) / 40.0, 1.5);
  EXPECT_NEAR(slowEnd.tick - slowStart.tick, (slowEnd.ms - slowStart.ms) / 80.0, 1.5);
  EXPECT_GE(fullEnd.tick - fullStart.tick, (fullEnd.ms - fullStart.ms) / 10);
  EXPECT_EQ(ticksEnd.tick - ticksStart.tick, 100u);  // at a pace of one tick in 10 s
}

TEST_F(SimulationScreenTest, RunAndHaltWithF2) {
  uint32_t whileRunning = 0, halted = 0, later = 0;
  std::string label;
  host.extended(key::F5).key(key::ENTER);
  press(key::F2);
  host.idle(60);  // at 25 ticks a second
  then([&] {
    whileRunning = static_cast<uint32_t>(state->MUTATIONVAR.TIMER);
    label = row(2, 0, 16);
  });
  press(key::F2);
  then([&] { halted = static_cast<uint32_t>(state->MUTATIONVAR.TIMER); });
  host.idle(30);
  then([&] { later = static_cast<uint32_t>(state->MUTATIONVAR.TIMER); });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_GT(whileRunning, 10u);
  EXPECT_EQ(label, "F2 Halt         ");
  EXPECT_EQ(halted, later);
}

class WorldRefusalTest : public SimulationScreenTest {
 protected:
  // F8 on the world view loads NAME.WLT holding `text`: an error box names the file, the line and
  // `message`, in text mode, and the world stays as it was.
  void refused(const std::string& name, const std::string& text, const std::string& message) {
    writeFile(name + ".WLT", std::vector<uint8_t>(text.begin(), text.end()));
    std::string top, shown;
    bool textMode = false;
    std::size_t before = 0, kept = 0;
    host.extended(key::F5).key(key::ENTER);
    then([&] { before = creatures().size(); });
    press(key::F8);
    host.type(name).key(key::ENTER);
    then([&] {
      top = row(1);
      shown = rowTrimmed(2);
      textMode = !machine->graphics.active();
      kept = creatures().size();
    });
    host.key(key::ENTER);
    leave();
    EXPECT_EQ(run("FAHRER"), 0);
    EXPECT_NE(top.find(" Fehler "), std::string::npos);
    EXPECT_NE(shown.find(message), std::string::npos) << shown;
    EXPECT_TRUE(textMode);
    EXPECT_EQ(before, 1u);
    EXPECT_EQ(kept, before);
  }
};

TEST_F(WorldRefusalTest, AWrongWorldFileIsRefusedWithItsLineAndTheWorldStays) {
  refused("BAD", "zufall 3\nlampe 10 zehn\n", "BAD.WLT, Zeile 2: ");
}

// As qrbtool sim does: the species that cannot run refuses its line, and nothing of the file runs.
TEST_F(WorldRefusalTest, ASpeciesWhoseProgramCannotRunRefusesItsLine) {
  // VIEL: a neurode with 256 exciting inputs, which its record cannot count.
  Net crowded;
  crowded.name = "VIEL";
  crowded.neurodes = {{1, 2, 0}};
  for (int16_t i = 0; i < 256; ++i) crowded.arrows.push_back({static_cast<int16_t>(10 + i), 50, 2, 0});
  host.key(key::ESC);  // closes the error box of its translation
  writeFile("VIEL.QRB", creatureFileOf(crowded));
  refused("VIEL", "lampe 5 5\nquorb VIEL 10 10\n", "VIEL.WLT, Zeile 2: Die Art VIEL: Neurode auf 2,0: 256 anregende");
}

// Every creature the records can number, of a species without neurodes, loads into the world view on
// a machine with some memory and runs; the status line keeps its figures apart.
TEST_F(SimulationScreenTest, EveryCreatureTheRecordsCanNumberLoadsAndRuns) {
  machine.reset();
  machine = std::make_unique<Machine>(host, 256u << 20);
  machine->installation.directories.clear();
  machine->overlay = OverlayManager({QUORB_BUILD_DIR});
  machine->graphics.hostShowsGraphics = true;
  test::Net blind;
  blind.name = "BLIND";
  blind.items = {{ARTEN::MOTOR, "LINKS", 1, 0}};
  writeFile("BLIND.QRB", test::creatureFileOf(blind));
  std::string world;
  for (int i = 0; i < 65535; ++i)
    world += "quorb BLIND " + std::to_string(i % 2000) + " " + std::to_string(i / 2000 * 30) + "\n";
  writeFile("VOLL.WLT", std::vector<uint8_t>(world.begin(), world.end()));
  std::size_t loaded = 0;
  std::string status;
  host.extended(key::F5);
  press(key::F8);
  host.type("VOLL").key(key::ENTER);
  then([&] { loaded = creatures().size(); });
  press(key::F3);
  then([&] { status = row(3); });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(loaded, 65535u);
  EXPECT_EQ(status.substr(0, 41), " Takt      1  Quorbs 65535  Arten     1  ");
}

TEST_F(SimulationScreenTest, AWorldIsSavedAndLoadedAgain) {
  std::size_t loaded = 0;
  std::string text;
  host.extended(key::F5).key(key::ENTER);
  press(key::RIGHT, 10);
  host.key(key::ENTER);
  press(key::F9);
  host.type("ZWEI").key(key::ENTER);
  press(key::DEL);
  then([&] {
    const auto bytes = fileBytes("ZWEI.WLT");
    text.assign(bytes.begin(), bytes.end());
  });
  press(key::F8);
  host.type("ZWEI").key(key::ENTER);
  then([&] { loaded = creatures().size(); });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_NE(text.find("quorb FAHRER 1000 500 0 20000\nquorb FAHRER 1120 500 0 20000\n"), std::string::npos) << text;
  EXPECT_EQ(loaded, 2u);
}

// F9 onto a world file that is there asks before replacing it: N keeps its bytes, J replaces them;
// one that cannot be written names the reason.
TEST_F(SimulationScreenTest, F9AsksBeforeReplacingAWorldFile) {
  const std::string old = "lampe 10 10\n";
  const struct {
    const char* answer;
    bool replaced;
  } cases[] = {{"N", false}, {"n", false}, {"J", true}, {"j", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    writeFile("EINELAMP.WLT", std::vector<uint8_t>(old.begin(), old.end()));
    std::string box;
    std::vector<uint8_t> asked;
    host.extended(key::F5).key(key::ENTER);
    press(key::F9);
    host.type("EINELAMP").key(key::ENTER);
    then([&] {
      for (int r = 10; r <= 13; ++r) box += rowTrimmed(r) + "\n";
      asked = fileBytes("EINELAMP.WLT");
    });
    host.type(c.answer);
    leave();
    EXPECT_EQ(run("FAHRER"), 0);
    EXPECT_NE(box.find("EINELAMP.WLT gibt es schon."), std::string::npos) << box;
    EXPECT_NE(box.find("Ersetzen (J/N)?"), std::string::npos) << box;
    EXPECT_EQ(asked, std::vector<uint8_t>(old.begin(), old.end()));
    const auto bytes = fileBytes("EINELAMP.WLT");
    const std::string after(bytes.begin(), bytes.end());
    EXPECT_EQ(after == old, !c.replaced) << after;
    EXPECT_EQ(after.find("quorb FAHRER 1000 500 0 20000\n") != std::string::npos, c.replaced) << after;
  }

  state.reset();
  state = std::make_unique<QUORBBIB>();
  fs::create_directory(directory / "ORDNER.WLT");
  std::string shown;
  host.extended(key::F5).key(key::ENTER);
  press(key::F9);
  host.type("ORDNER").key(key::ENTER).type("J");
  then([&] { shown = rowTrimmed(2); });
  host.key(key::ENTER);
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_NE(shown.find("ORDNER.WLT ist nicht zu schreiben: Zugriff verweigert"), std::string::npos) << shown;
  EXPECT_TRUE(fs::is_directory(directory / "ORDNER.WLT"));
}

// A file whose host name is as long as a name may be is listed by its alias; F9 onto the alias asks
// by that name and replaces the file, through a new file whose name fits beside it.
TEST_F(SimulationScreenTest, F9ReplacesAFileOfTheLongestHostNameByItsAlias) {
  const std::string longName = std::string(251, 'W') + ".wlt";
  const std::string old = "lampe 10 10\n";
  writeFile(longName, std::vector<uint8_t>(old.begin(), old.end()));
  std::string box, shown;
  host.extended(key::F5).key(key::ENTER);
  press(key::F9);
  host.type("WWWWWW~1").key(key::ENTER);
  then([&] {
    for (int r = 10; r <= 13; ++r) box += rowTrimmed(r) + "\n";
  });
  host.type("j");
  then([&] { shown = rowTrimmed(2); });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_NE(box.find("WWWWWW~1.WLT gibt es schon."), std::string::npos) << box;
  EXPECT_EQ(shown.find("nicht zu schreiben"), std::string::npos) << shown;
  const auto bytes = fileBytes(longName);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("quorb FAHRER 1000 500 0 20000\n"), std::string::npos);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(directory))
    if (e.path().filename().string().starts_with(".")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

// Ctrl with a letter (Ctrl-U, Ctrl-A) and Tab typed into the F9 name are no characters of it.
TEST_F(SimulationScreenTest, ControlKeysTypedIntoTheF9NameAreNoPartOfIt) {
  host.extended(key::F5).key(key::ENTER);
  press(key::F9);
  host.type("X").key(0x15).key(0x01).key(0x09).type("ABC").key(key::ENTER);
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  std::vector<std::string> named;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().find("ABC") != std::string::npos) named.push_back(entry.path().filename().string());
  EXPECT_EQ(named, std::vector<std::string>{"XABC.WLT"});
  const auto saved = fileBytes("XABC.WLT");
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("quorb FAHRER 1000 500 0 20000\n"), std::string::npos);
}

// F9 refuses the names of the files the program writes at the end or keeps an old world in, names
// that would hide the file (a blank one makes ".WLT") and names with a character no DOS file name
// holds, with a box saying why, and asks again;
// a world kept aside there stays as it was.
TEST_F(SimulationScreenTest, F9RefusesTheNamesOfTheKeptFilesAndAsksAgain) {
  const std::string aside = "lampe 1 1\n";
  const struct {
    const char* typed;
    const char* said;
  } cases[] = {{"QUORB", "Unter QUORB.WLT bewahrt das Programm die letzte Welt der Simulation auf: bitte einen anderen Namen wählen."},
               {"quorb.wlt", "Unter QUORB.WLT bewahrt das Programm die letzte Welt"},
               {"QUORBALT", "Unter QUORBALT.WLT bewahrt das Programm eine alte Welt auf"},
               {"QUORBAL9.WLT", "Unter QUORBAL9.WLT bewahrt das Programm eine alte Welt auf"},
               {"ALT.D\\quorbal1", "Unter QUORBAL1.WLT bewahrt das Programm eine alte Welt auf"},
               {"QUORB.PCK", "Unter QUORB.PCK bewahrt das Programm die Einstellungen auf"},
               {" ", "Aus .WLT wird kein Dateiname (ein Punkt am Anfang)"},
               {".ANDERS", "Aus .ANDERS wird kein Dateiname (ein Punkt am Anfang)"},
               {"WE*LT", "Aus WE*LT.WLT wird kein Dateiname (das Zeichen * geht nicht)"},
               {"WAS?", "Aus WAS?.WLT wird kein Dateiname (das Zeichen ? geht nicht)"},
               {"A<B>", "Aus A<B>.WLT wird kein Dateiname (das Zeichen < geht nicht)"},
               {"X|Y.WLT", "Aus X|Y.WLT wird kein Dateiname (das Zeichen | geht nicht)"},
               {"EINS;ZWEI", "Aus EINS;ZWEI.WLT wird kein Dateiname (das Zeichen ; geht nicht)"},
               {"ALT.D\\A+B", "Aus A+B.WLT wird kein Dateiname (das Zeichen + geht nicht)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    for (const char* file : {"QUORB.WLT", "QUORB.PCK", "ANDERS.WLT"}) fs::remove(directory / file);
    writeFile("QUORBALT.WLT", std::vector<uint8_t>(aside.begin(), aside.end()));
    std::string box;
    host.extended(key::F5).key(key::ENTER);
    press(key::F9);
    host.type(c.typed).key(key::ENTER);
    then([&] {
      // The message's lines without the frame, joined again.
      for (int r = 2; r <= 3; ++r) {
        std::string line = rowTrimmed(r);
        line = line.substr(line.find(' ') + 1);
        line = line.substr(0, line.find_last_not_of(" ║") + 1);
        box += (box.empty() ? "" : " ") + line;
      }
    });
    host.key(key::ENTER);  // closes the box: the name is asked again
    host.type("ANDERS").key(key::ENTER);
    press(key::RIGHT, 10);
    host.key(key::ENTER);
    leave();
    EXPECT_EQ(run("FAHRER"), 0);
    EXPECT_NE(box.find(c.said), std::string::npos) << box;
    EXPECT_NE(box.find(": bitte einen anderen Namen wählen."), std::string::npos) << box;
    ASSERT_TRUE(fs::exists(directory / "ANDERS.WLT"));
    const auto saved = fileBytes("ANDERS.WLT");
    const std::string savedText(saved.begin(), saved.end());
    EXPECT_NE(savedText.find("quorb FAHRER 1000 500 0 20000\n"), std::string::npos) << savedText;
    EXPECT_EQ(savedText.find("quorb FAHRER 1120 "), std::string::npos) << savedText;  // saved before the second
    const auto kept = fileBytes("QUORB.WLT");
    const std::string keptText(kept.begin(), kept.end());
    EXPECT_NE(keptText.find("quorb FAHRER 1000 500 0 20000\nquorb FAHRER 1120 500 0 20000\n"), std::string::npos) << keptText;
    EXPECT_EQ(fileBytes("QUORBALT.WLT"), std::vector<uint8_t>(aside.begin(), aside.end()));
    EXPECT_EQ(fileBytes("QUORB.PCK").size(), 108u);
    for (const auto& e : fs::recursive_directory_iterator(directory)) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(name.find_first_of("*?<>|;+"), std::string::npos) << "written: " << name;
    }
  }
}

// F8 with a path: .WLT goes to the file's name whatever the directories are called, and the
// world's species are read from beside it.
TEST_F(SimulationScreenTest, AWorldInAnotherDirectoryTakesTheSpeciesBesideIt) {
  fs::create_directory(directory / "WELTEN.ALT");
  Net kaefer = ant();
  kaefer.name = "KAEFER";
  writeFile("WELTEN.ALT/KAEFER.QRB", creatureFileOf(kaefer));
  const std::string world = "quorb KAEFER 100 100 0 20000\nquorb KAEFER 300 100 0 20000\n";
  writeFile("WELTEN.ALT/ZOO.WLT", std::vector<uint8_t>(world.begin(), world.end()));
  std::string status, top;
  host.extended(key::F5);
  press(key::F8);
  host.type("WELTEN.ALT\\ZOO").key(key::ENTER);
  then([&] { top = row(1); });
  press(key::F3);
  then([&] { status = row(3, 0, 41); });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(top.find(" Fehler "), std::string::npos) << top;
  EXPECT_EQ(status, " Takt      1  Quorbs     2  Arten     1  ");
}

// The mutants' name typed on the mutation values page goes into the world file whole (a # in it
// would begin a comment): F9 saves the world, and F8 loads the name back.
TEST_F(SimulationScreenTest, TheMutantsNameOfItsPageIsSavedWithTheWorldAndLoadedBack) {
  std::string text, loaded;
  host.extended(key::F2).extended(key::F7);
  press(key::DOWN, 21);
  host.key(key::ENTER).type("EV#Q").key(key::ENTER);
  host.key(key::ESC).key(key::ESC);
  host.extended(key::F5).key(key::ENTER);
  press(key::F9);
  host.type("NAME").key(key::ENTER);
  then([&] {
    const auto bytes = fileBytes("NAME.WLT");
    text.assign(bytes.begin(), bytes.end());
    state->MUTATIONVAR.EVQRBNAME = "ANDERS";
  });
  press(key::F8);
  host.type("NAME").key(key::ENTER);
  then([&] { loaded = state->MUTATIONVAR.EVQRBNAME.str(); });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_NE(text.find("wert EVQRBNAME \"EV#Q\"\n"), std::string::npos) << text;
  EXPECT_EQ(loaded, "EV#Q");
}

// BEWERTUNG counts births: F5 entered again brings the world back without counting its creatures
// again, and a file refused at a later line counts none of its placings.
TEST_F(SimulationScreenTest, AWorldBroughtBackOrRefusedCountsNoBirths) {
  const std::string wrong = "quorb FAHRER 10 10\nquorb FAHRER 5000 10\n";
  writeFile("FALSCH.WLT", std::vector<uint8_t>(wrong.begin(), wrong.end()));
  std::vector<int> counts;
  const auto count = [&] { then([&] { counts.push_back(librarySpecies(*state, "FAHRER")->BEWERTUNG); }); };
  host.extended(key::F5).key(key::ENTER);
  count();
  host.key(key::ESC);
  host.extended(key::F5);
  count();
  press(key::F8);
  host.type("FALSCH").key(key::ENTER);
  host.key(key::ENTER);  // closes the error box
  count();
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));
}

// A world file names the settings that differ from their start values, as F9 writes them: a world
// loaded after an evolving one neither evolves nor keeps the other's bounds, alarm or tick count.
TEST_F(SimulationScreenTest, AWorldLoadedAfterAnotherKeepsNoneOfItsSettings) {
  const std::string evolving = "grenzen 0 0 500 400\nwert EVOLUTIONSART 1\nwert ALARM 50\nquorb FAHRER 100 100 0 20000\n";
  const std::string plain = "quorb FAHRER 100 100 0 20000\n";
  writeFile("EVO.WLT", std::vector<uint8_t>(evolving.begin(), evolving.end()));
  writeFile("RUHIG.WLT", std::vector<uint8_t>(plain.begin(), plain.end()));
  MUTATIONSTYP first{}, second{};
  std::string text;
  host.extended(key::F5);
  press(key::F8);
  host.type("EVO").key(key::ENTER);
  press(key::F3, 3);
  then([&] { first = state->MUTATIONVAR; });
  press(key::F8);
  host.type("RUHIG").key(key::ENTER);
  then([&] { second = state->MUTATIONVAR; });
  press(key::F9);
  host.type("WIEDER").key(key::ENTER);
  then([&] {
    const auto bytes = fileBytes("WIEDER.WLT");
    text.assign(bytes.begin(), bytes.end());
  });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(first.EVOLUTIONSART, 1);
  EXPECT_EQ(first.TIMER, 3);
  EXPECT_EQ(first.GRENZERECHTS, 500);
  EXPECT_EQ(second.EVOLUTIONSART, 0);
  EXPECT_EQ(second.TIMER, 0);
  EXPECT_NE(second.ALARM, 50);
  EXPECT_EQ(second.GRENZERECHTS, 2000);
  EXPECT_EQ(second.GRENZEUNTEN, 1000);
  EXPECT_EQ(text.find("wert "), std::string::npos) << text;
  EXPECT_EQ(text.rfind("grenzen 0 0 2000 1000\n", 0), 0u) << text;
}

// Names in world files: the edited creature placed, the world saved with F9, F5 left and entered
// again, the world loaded with F8; the world file's text and what the world held each time.
class WorldNameTest : public SimulationScreenTest {
 protected:
  struct RoundTrip {
    std::string text;
    std::size_t again = 0, loaded = 0;
    int species = 0;
  };
  RoundTrip roundTrip(const std::string& creature) {
    RoundTrip r;
    host.extended(key::F5).key(key::ENTER);
    press(key::F9);
    host.type("W").key(key::ENTER);
    host.key(key::ESC);
    host.extended(key::F5);
    then([&] { r.again = creatures().size(); });
    press(key::F8);
    host.type("W").key(key::ENTER);
    then([&] {
      r.loaded = creatures().size();
      r.species = countList(state->STAMM);
      const auto bytes = fileBytes("W.WLT");
      r.text.assign(bytes.begin(), bytes.end());
    });
    leave();
    EXPECT_EQ(run(creature), 0);
    EXPECT_EQ(r.again, 1u);
    EXPECT_EQ(r.loaded, 1u);
    return r;
  }
};

// A name typed for a new creature ends in a blank; the world file holds it plain and reads back to
// the same species.
TEST_F(WorldNameTest, ATypedNameIsWrittenPlainAndReadsBackToTheSameSpecies) {
  host.extended(key::F7).type("VEHIKEL").key(key::ENTER).key(key::ENTER);
  const RoundTrip r = roundTrip("FAHRER");
  EXPECT_NE(r.text.find("quorb VEHIKEL 1000 500 0 20000\n"), std::string::npos) << r.text;
  EXPECT_EQ(r.species, 2);  // FAHRER and VEHIKEL
}

// A name with an inner blank (as a creature file may store it) is written quoted.
TEST_F(WorldNameTest, ANameWithABlankIsWrittenQuotedAndReadsBack) {
  Net net = driver();
  net.name = "MY BUG";
  writeFile("MYBUG.QRB", creatureFileOf(net));
  const RoundTrip r = roundTrip("MYBUG");
  EXPECT_NE(r.text.find("quorb \"MY BUG\" 1000 500 0 20000\n"), std::string::npos) << r.text;
  EXPECT_EQ(r.species, 1);
}

// The world's records fill the heap: the evolution menu's entries, saving the world and the
// species, and the info box still work, a creature that finds no room is refused with a box whose
// Enter places nothing, and the program ends as it should.
TEST_F(SimulationScreenTest, AFullHeapEndsNoScreenAndNoBox) {
  std::vector<HeapBlock> records;
  std::size_t placed = 0;
  std::string refusal, world;
  host.extended(key::F5).key(key::ENTER);
  then([&] { records = fillHeap(machine->heap); });
  press(key::RIGHT, 5);
  host.key(key::ENTER);
  then([&] { refusal = rowTrimmed(2); });
  host.key(key::ENTER);
  press(key::F10);
  host.type("s").key(key::ESC);
  press(key::F10);
  host.type("a").key(key::ENTER);
  press(key::F10);
  host.type("m").key(key::ESC);
  press(key::F9);
  host.type("VOLL").key(key::ENTER);
  then([&] {
    placed = creatures().size();
    const auto bytes = fileBytes("VOLL.WLT");
    world.assign(bytes.begin(), bytes.end());
  });
  host.key(key::ESC);
  press(key::F10);
  host.key(key::ESC);
  host.key(key::ESC).type("J");
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(machine->runTime.error(), nullptr);
  EXPECT_NE(refusal.find("Der Speicher ist voll"), std::string::npos) << refusal;
  EXPECT_EQ(placed, 1u);
  EXPECT_NE(world.find("quorb FAHRER 1000 500 0 20000\n"), std::string::npos) << world;
  EXPECT_TRUE(fs::exists(directory / "FAHRER.QRB"));
}

TEST_F(SimulationScreenTest, TheProgramScreenTakesKeysShowsItsPictureAndSounds) {
  std::string status, keyLine, picture, outputs, hints;
  uint8_t pictureAttribute = 0, hintKeyAttribute = 0;
  int bellsAfterTick = 0, bellsLater = 0;
  host.extended(key::F5).key(key::ENTER);
  press(key::F7);
  host.type("A");
  press(key::F5);
  host.type("1").key(key::ENTER);
  press(key::F3);
  then([&] {
    status = row(3);
    keyLine = row(5, 0, 40);
    outputs = row(5, 40, 40) + "|" + row(6, 40, 40);
    hints = rowTrimmed(24);
    hintKeyAttribute = attributeAt(1, 24);
    bellsAfterTick = host.bells;
  });
  press(key::F6);
  then([&] {
    picture = row(5, 10, 5);
    pictureAttribute = attributeAt(10, 5);
  });
  host.key(key::ESC);
  press(key::F3);
  then([&] { bellsLater = host.bells; });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(run("GRUSS"), 0);
  EXPECT_EQ(status.substr(0, 40), " Takt      1  GRUSS  Nr. 1  Taste  65   ");
  EXPECT_NE(status.find("♪ 440 Hz"), std::string::npos) << status;
  EXPECT_EQ(keyLine, "║ Taste                 65  01000001   ║");
  EXPECT_EQ(hints, " ↑↓ Eingabe   F5 Wert setzen   F6 Bild   Tasten gehen an das Programm");
  EXPECT_EQ(hintKeyAttribute, state->PICKVA.TEXT[1]);
  EXPECT_NE(outputs.find("Byte ERG               1  00000001"), std::string::npos) << outputs;
  EXPECT_NE(outputs.find("Laut TON               440 Hz klingt"), std::string::npos) << outputs;
  EXPECT_EQ(bellsAfterTick, 1);
  EXPECT_EQ(bellsLater, 1);  // no key in the next tick: the sound stops, no new bell
  EXPECT_EQ(picture, "HALLO");
  EXPECT_EQ(pictureAttribute, 14);
}

TEST_F(SimulationScreenTest, TheNetworkShowsTheArrowsThatAreActive) {
  std::vector<int> before, after;
  std::string status;
  host.extended(key::F5).key(key::ENTER);
  press(key::F6);
  then([&] { before = {attributeAt(6, 4), attributeAt(7, 4)}; });
  press(key::F3);
  then([&] {
    after = {attributeAt(6, 4), attributeAt(7, 4)};
    status = row(3, 0, 40);
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(run("ANT"), 0);
  EXPECT_EQ(before, (std::vector<int>{2, 2}));
  EXPECT_EQ(after, (std::vector<int>{112, 112}));
  EXPECT_EQ(status, " Takt      1  ANT  Nr. 1  Energie 20000 ");
}

TEST_F(SimulationScreenTest, EscTakesEveryCreatureDownAndTheNextStartBringsTheWorldBack) {
  std::size_t inTheWorld = 0, afterEsc = 1, again = 0;
  int lampsAfterEsc = 1;
  std::string network;
  host.extended(key::F5).key(key::ENTER).type("l");
  press(key::RIGHT, 5);
  host.key(key::ENTER);
  then([&] { inTheWorld = creatures().size(); });
  host.key(key::ESC);
  then([&] {
    afterEsc = creatures().size();
    lampsAfterEsc = lamps();
    network = row(4, 0, 6);
  });
  host.extended(key::F5);
  then([&] { again = creatures().size(); });
  leave();
  EXPECT_EQ(run("ANT"), 0);
  EXPECT_EQ(inTheWorld, 2u);
  EXPECT_EQ(afterEsc, 0u);
  EXPECT_EQ(lampsAfterEsc, 0);
  EXPECT_EQ(network, "«   0»");
  EXPECT_EQ(again, 2u);
  EXPECT_EQ(state->POSITION, nullptr);
}

// A world written back keeps what makes it go on as it was: each creature's age and divisions, and
// its species' BEWERTUNG, in F9's file and in the kept world, which the next start reads back.
TEST_F(SimulationScreenTest, AWorldWrittenBackKeepsAgesDivisionsAndBirthCounts) {
  const std::string evolving = "wert EVOLUTIONSART 1\nquorb FAHRER 100 100 0 20000 0 2\n";
  writeFile("EVO.WLT", std::vector<uint8_t>(evolving.begin(), evolving.end()));
  int born = 0, bornAgain = 0;
  const auto saveAs = [&](const char* name) {
    press(key::F9);
    host.type(name).key(key::ENTER);
  };
  host.extended(key::F5);
  press(key::F8);
  host.type("EVO").key(key::ENTER);
  host.key(key::ENTER);  // a second FAHRER at the cursor
  press(key::F3, 3);
  then([&] { born = librarySpecies(*state, "FAHRER")->BEWERTUNG; });
  saveAs("WIEDER");
  leave();
  EXPECT_EQ(run("FAHRER"), 0);

  state.reset();
  state = std::make_unique<QUORBBIB>();
  host.extended(key::F5);
  then([&] { bornAgain = librarySpecies(*state, "FAHRER")->BEWERTUNG; });
  saveAs("NOCHMAL");
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(born, 2);
  EXPECT_EQ(bornAgain, 2);
  for (const char* file : {"WIEDER.WLT", "QUORB.WLT", "NOCHMAL.WLT"}) {
    SCOPED_TRACE(file);
    const auto bytes = fileBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_TRUE(std::regex_search(text, std::regex("\nquorb FAHRER( -?\\d+){4} 3 2\nquorb FAHRER( -?\\d+){4} 3 0\n")))
        << text;
    EXPECT_NE(text.find("\nbewertung FAHRER 2\n"), std::string::npos) << text;
  }
}

// The world as F5 was left is kept in QUORB.WLT beside QUORB.PCK and is there at the next start;
// one that cannot be made again says so.
TEST_F(SimulationScreenTest, TheLastWorldIsThereAtTheNextStart) {
  host.extended(key::F5).key(key::ENTER);
  press(key::RIGHT, 10);
  host.type("l");
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  const auto bytes = fileBytes("QUORB.WLT");
  const std::string kept(bytes.begin(), bytes.end());
  EXPECT_NE(kept.find("quorb FAHRER 1000 500 0 20000\n"), std::string::npos) << kept;

  state.reset();
  state = std::make_unique<QUORBBIB>();
  std::size_t again = 0;
  int lampsAgain = 0;
  host.extended(key::F5);
  then([&] {
    again = creatures().size();
    lampsAgain = lamps();
  });
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_EQ(again, 1u);
  EXPECT_EQ(lampsAgain, 1);

  state.reset();
  state = std::make_unique<QUORBBIB>();
  const std::string lost = "quorb SPINNE 10 10\n";
  writeFile("QUORB.WLT", std::vector<uint8_t>(lost.begin(), lost.end()));
  std::string message;
  host.extended(key::F5);
  then([&] { message = rowTrimmed(2); });
  host.key(key::ENTER).key(key::ENTER);  // the box, then the note where the old world is kept
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_NE(message.find("Die letzte Welt ist nicht wieder herzustellen: Zeile 1: "), std::string::npos) << message;
}

// A rescue copy in the home directory of the test, as text; empty when there is none.
std::string rescued(const fs::path& home, const char* file) {
  std::ifstream in(home / file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A kept world that cannot be written at the end (QUORB.WLT without write permission) goes to a
// rescue copy in the home directory, named on standard error, with exit code 2, when it holds what
// the user made; the world restored unchanged needs none. A terminating signal does the same.
TEST_F(SimulationScreenTest, AKeptWorldThatCannotBeWrittenGoesToARescueCopy) {
  const std::string old = "quorb FAHRER 100 100 0 20000\n";
  const struct {
    const char* name;
    bool placed;  // a creature placed by hand
    int signal;
    int code;
  } cases[] = {{"a creature placed", true, 0, EXIT_CREATURE_NOT_SAVED},
               {"a creature placed, then SIGTERM", true, SIGTERM, EXIT_CREATURE_NOT_SAVED},
               {"the restored world unchanged", false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(homeDirectory / "QUORB-gerettet");
    fs::remove(directory / "QUORB.WLT");
    fs::remove(directory / "QUORB.PCK");
    writeFile("QUORB.WLT", std::vector<uint8_t>(old.begin(), old.end()));
    fs::permissions(directory / "QUORB.WLT", fs::perms::owner_read);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    const std::size_t noticesBefore = machine->runTime.notices().size();
    host.extended(key::F5);
    if (c.placed) host.key(key::ENTER);
    if (c.signal != 0) {
      const int signal = c.signal;
      host.idle(2).then([signal] { RunTime::noteSignal(signal); });
    } else {
      leave();
    }
    const int code = run("FAHRER");
    RunTime::noteSignal(0);
    EXPECT_EQ(code, c.code);
    const auto kept = fileBytes("QUORB.WLT");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), old);
    const std::string copy = rescued(homeDirectory, "QUORB-gerettet/QUORB.WLT");
    std::string said;
    for (std::size_t i = noticesBefore; i < machine->runTime.notices().size(); ++i) said += machine->runTime.notices()[i] + "\n";
    if (c.placed) {
      EXPECT_NE(copy.find("quorb FAHRER 100 100 0 20000\nquorb FAHRER 1000 500 "), std::string::npos) << copy;
      EXPECT_NE(said.find("QUORB.WLT (die Welt der Simulation) wurde nicht geschrieben: "), std::string::npos) << said;
      EXPECT_NE(said.find((homeDirectory / "QUORB-gerettet/QUORB.WLT").string()), std::string::npos) << said;
    } else {
      EXPECT_FALSE(fs::exists(homeDirectory / "QUORB-gerettet/QUORB.WLT"));
    }
    fs::permissions(directory / "QUORB.WLT", fs::perms::owner_all);
  }
}

// A QUORB.WLT that is there but cannot be read (too large, a directory) is named when F5 opens and
// is never replaced: a world made then goes to a rescue copy at the end; an empty one needs none, nor
// one that F9 saved as it is.
TEST_F(SimulationScreenTest, AKeptWorldThatCannotBeReadIsNamedAndLeftAlone) {
  const struct {
    const char* name;
    bool directoryOfTheName;
    const char* reason;
    bool placed, saved;
    int code;
  } cases[] = {{"too large, a creature placed", false, "die Datei ist zu groß (mehr als 67108864 Bytes)", true, false, EXIT_CREATURE_NOT_SAVED},
               {"too large, nothing made", false, "die Datei ist zu groß (mehr als 67108864 Bytes)", false, false, 0},
               {"a directory, a creature placed", true, "die Datei ist nicht lesbar: Zugriff verweigert", true, false, EXIT_CREATURE_NOT_SAVED},
               {"a directory, a creature placed and saved", true, "die Datei ist nicht lesbar: Zugriff verweigert", true, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(homeDirectory / "QUORB-gerettet");
    fs::remove_all(directory / "QUORB.WLT");
    fs::remove(directory / "QUORB.PCK");
    const uintmax_t large = (uintmax_t{64} << 20) + 1;
    if (c.directoryOfTheName) {
      fs::create_directory(directory / "QUORB.WLT");
    } else {
      writeFile("QUORB.WLT", std::vector<uint8_t>{'#'});
      fs::resize_file(directory / "QUORB.WLT", large);
    }
    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string message;
    host.extended(key::F5);
    then([&] {  // the lines of the box, without its frame
      for (const int r : {2, 3}) {
        std::string line = rowTrimmed(r);
        line = line.substr(std::string("║ ").size(), line.size() - 2 * std::string("║ ").size());
        message += (message.empty() ? "" : " ") + line.substr(0, line.find_last_not_of(' ') + 1);
      }
    });
    host.key(key::ENTER);  // the box
    if (c.placed) host.key(key::ENTER);
    if (c.saved) {
      press(key::F9);
      host.type("MEINE").key(key::ENTER);
    }
    leave();
    EXPECT_EQ(run("FAHRER"), c.code);
    EXPECT_NE(message.find(std::string("Die letzte Welt ist nicht zu lesen: ") + c.reason), std::string::npos) << message;
    if (c.directoryOfTheName) EXPECT_TRUE(fs::is_directory(directory / "QUORB.WLT"));
    else EXPECT_EQ(fs::file_size(directory / "QUORB.WLT"), large);
    EXPECT_FALSE(fs::exists(directory / "QUORBALT.WLT"));
    const std::string copy = rescued(homeDirectory, "QUORB-gerettet/QUORB.WLT");
    if (c.placed && !c.saved) EXPECT_NE(copy.find("quorb FAHRER 1000 500 "), std::string::npos) << copy;
    else EXPECT_FALSE(fs::exists(homeDirectory / "QUORB-gerettet"));
    if (c.saved) {
      const auto saved = fileBytes("MEINE.WLT");
      EXPECT_NE(std::string(saved.begin(), saved.end()).find("quorb FAHRER 1000 500 "), std::string::npos);
      fs::remove(directory / "MEINE.WLT");
    }
  }
  fs::remove_all(directory / "QUORB.WLT");
}

// A terminating signal in F5, halted or running, keeps the world in QUORB.WLT as leaving F5 does.
TEST_F(SimulationScreenTest, ATerminatingSignalInF5KeepsTheWorld) {
  const struct {
    int signal;
    bool running;
  } cases[] = {{SIGHUP, false}, {SIGTERM, false}, {SIGHUP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.signal << (c.running ? " running" : " halted"));
    state.reset();
    state = std::make_unique<QUORBBIB>();
    fs::remove(directory / "QUORB.WLT");
    host.extended(key::F5).key(key::ENTER);
    press(key::RIGHT, 10);
    host.type("l");
    if (c.running) press(key::F2);
    const int signal = c.signal;
    host.idle(2).then([signal] { RunTime::noteSignal(signal); });
    const int code = run("FAHRER");
    RunTime::noteSignal(0);
    EXPECT_EQ(code, 128 + c.signal);
    ASSERT_TRUE(fs::exists(directory / "QUORB.WLT"));
    const auto bytes = fileBytes("QUORB.WLT");
    const std::string kept(bytes.begin(), bytes.end());
    EXPECT_NE(kept.find("quorb FAHRER "), std::string::npos) << kept;
    EXPECT_NE(kept.find("lampe "), std::string::npos) << kept;
  }
}

// A kept world that cannot be made again is kept aside before the empty world takes its place: the
// box says where; a file of such a name that is there already, with other text, stays as it was.
// Where no name is free, the old world stays the kept one.
TEST_F(SimulationScreenTest, AKeptWorldThatCannotBeMadeAgainIsKeptAside) {
  const std::string users = "quorb GRUSS 5 5\n";
  const std::vector<uint8_t> usersBytes(users.begin(), users.end());
  std::vector<std::string> names = {"QUORBALT.WLT"};
  for (char n = '1'; n <= '9'; ++n) names.push_back(std::string("QUORBAL") + n + ".WLT");
  const struct {
    const char* name;
    std::size_t usersFiles;  // the first names that hold the user's text
    const char* aside;       // none: no name free
  } cases[] = {{"no file of the name", 0, "QUORBALT.WLT"},
               {"the user's file of the name", 1, "QUORBAL1.WLT"},
               {"every name taken", 10, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* file : {"QUORB.PCK", "QUORB.WLT"}) fs::remove(directory / file);
    for (std::size_t i = 0; i < names.size(); ++i) {
      fs::remove(directory / names[i]);
      if (i < c.usersFiles) writeFile(names[i], usersBytes);
    }
    writeFile("ANT.QRB", creatureFileOf(ant()));
    state.reset();
    state = std::make_unique<QUORBBIB>();
    host.extended(key::F5).key(key::ENTER);
    leave();
    EXPECT_EQ(run("ANT"), 0);
    const std::vector<uint8_t> kept = fileBytes("QUORB.WLT");
    ASSERT_NE(std::string(kept.begin(), kept.end()).find("quorb ANT "), std::string::npos);
    fs::remove(directory / "ANT.QRB");
    fs::remove(directory / "QUORB.PCK");  // the edited creature was ANT too

    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string message, note;
    host.extended(key::F5);
    then([&] { message = rowTrimmed(2); });
    host.key(key::ENTER);
    then([&] { note = rowTrimmed(11); });
    host.key(key::ENTER);
    leave();
    EXPECT_EQ(run("FAHRER"), 0);
    EXPECT_NE(message.find("Die letzte Welt ist nicht wieder herzustellen: Zeile "), std::string::npos) << message;
    const std::string said = c.aside ? std::string("Die alte Welt ist in ") + c.aside + " aufbewahrt."
                                     : "Die alte Welt bleibt die letzte Welt; diese Welt wird nicht aufbewahrt.";
    EXPECT_NE(note.find(said), std::string::npos) << note;
    const std::string where = c.aside ? c.aside : "QUORB.WLT";
    ASSERT_TRUE(fs::exists(directory / where));
    EXPECT_EQ(fileBytes(where), kept);
    for (std::size_t i = 0; i < c.usersFiles; ++i) EXPECT_EQ(fileBytes(names[i]), usersBytes) << names[i];
  }
}

TEST_F(SimulationScreenTest, F1OpensThePageOfEachScreen) {
  fs::copy_file(fs::path(QUORB_BUILD_DIR) / "quorb.hlp", directory / "quorb.hlp");
  const struct {
    const char* screen;
    std::vector<uint8_t> keys;
    const char* title;
  } cases[] = {{"world", {}, "Die Simulation (F5 im Hauptmenü)"},
               {"network", {key::F6}, "Das Netz in der Simulation (F6)"},
               {"program", {key::F7}, "Der Programmbildschirm (F7)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    state.reset();
    state = std::make_unique<QUORBBIB>();
    std::string screen;
    host.extended(key::F5).key(key::ENTER);
    for (uint8_t k : c.keys) press(k);
    press(key::F1);
    then([&] {
      for (int r = 0; r < 25; ++r) screen += row(r) + "\n";
    });
    host.key(key::ESC);
    if (!c.keys.empty()) host.key(key::ESC);
    leave();
    EXPECT_EQ(run("GRUSS"), 0);
    EXPECT_NE(screen.find(c.title), std::string::npos) << screen;
  }
}

// The rules of the world lead on to the page of energy, which says how the lamps of one carrier share
// out its energy.
TEST_F(SimulationScreenTest, TheHelpOnLampsSaysHowACarriersLampsShareItsEnergy) {
  fs::copy_file(fs::path(QUORB_BUILD_DIR) / "quorb.hlp", directory / "quorb.hlp");
  std::string page;
  host.extended(key::F5);
  press(key::F1);
  host.key(key::ENTER);  // the link to the rules
  press(key::DOWN);      // past the link back to the simulation
  host.key(key::ENTER);
  then([&] {
    for (int r = 0; r < 25; ++r) page += rowTrimmed(r) + "\n";
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(run("FAHRER"), 0);
  EXPECT_NE(page.find("Energie und Lampen"), std::string::npos) << page;
  EXPECT_NE(page.find("alle Lampen eines Trägers zusammen teilen sich"), std::string::npos) << page;
  EXPECT_NE(page.find("Kraft/Summe"), std::string::npos) << page;
}

TEST_F(SimulationScreenTest, TheEndOfTheProgramWhileItRunsTakesTheWorldDown) {
  host.extended(key::F5).key(key::ENTER);
  press(key::F2);
  host.idle(5).then([] { RunTime::noteSignal(SIGTERM); });
  const int code = run("FAHRER");
  RunTime::noteSignal(0);
  EXPECT_EQ(code, 128 + SIGTERM);
  EXPECT_EQ(state->POSITION, nullptr);
  EXPECT_EQ(state->LICHT.BEWEGT, nullptr);
  EXPECT_EQ(machine->runTime.EXITPROC, nullptr);
}

}  // namespace
}  // namespace quorb::test
