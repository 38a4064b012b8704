/*
 * Checks the info box, the start of graphics mode and the drawing calls against a scripted host.
 * The procedures under test block while they wait for a key, so a test first queues its script
 * (idle steps, callbacks, keys) and then makes the call. A callback reads the screen while the box
 * or message is still up, and the assertions run after the call has returned. The drawing tests
 * use a machine of their own, without the editor's state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "species/species_library.h"
#include "toolkit/info.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

class InfoTest : public EditorFixture {
 protected:
  // INFOH returns only after the queued F1 has closed the box, so the rows must be captured by the
  // callback during the wait. The callback holds `seen` by reference, which works because INFOH
  // runs it before this method returns.
  std::vector<std::string> infoBox(int rows) {
    std::vector<std::string> seen;
    host.idle(1).then([&, rows] {
      for (int r = 6; r < 6 + rows; ++r) seen.push_back(row(r, 17, 44));
    }).extended(key::F1);
    INFOH();
    return seen;
  }
};

TEST_F(InfoTest, TheBoxCountsTheSpeciesAndShowsTheFreeHeap) {
  // Read before the box opens, because the open box itself takes heap.
  const uint32_t free = machine->heap.memAvail();
  const auto box = infoBox(5);
  EXPECT_EQ(box[0], "┌───────────────── Info ───────────────────┐");
  EXPECT_EQ(box[1], "│ Quorbname : ANT                          │");
  EXPECT_EQ(box[2], "│ Es ist 1 Quorb geladen !                 │");
  const uint32_t shown = (free - 6 * FENSTE::GROESSE) / 1024;  // the box's rows are saved first
  EXPECT_EQ(box[3], "│ Speicherplatz       : " + std::to_string(shown) + "K             │");
  EXPECT_EQ(box[4], "└──────────────────────────────────────────┘");
  EXPECT_EQ(state->AKTSZ, nullptr);
  EXPECT_TRUE(machine->keyboard.empty());  // both codes of the key were read
  EXPECT_EQ(state->FENST, nullptr);
}

TEST_F(InfoTest, CountLinesAndTheFragmentedHeap) {
  state->PICKVA.QUORB = "ZWEI";
  EDITINST();
  state->PICKVA.QUORB = "DREI";
  EDITINST();
  NEURODZ hole = allocate<NEUROD>();  // freed below others: a hole
  // This block must stay allocated until the box has been read: it keeps the hole apart from the
  // free memory beyond, so the largest fragment gets its own line and the box has six rows instead
  // of five.
  NEURODZ above = allocate<NEUROD>();
  release(hole);
  const auto box = infoBox(6);
  EXPECT_EQ(box[2], "│ Es sind 3 Quorb geladen !                │");
  EXPECT_EQ(box[4].find("│ größtes Fragment    : "), 0u);
  EXPECT_EQ(box[5], "└──────────────────────────────────────────┘");
  release(above);
}

TEST_F(InfoTest, WhileTheBoxWaitsOnlyTheClockWakesTheHostOnceASecond) {
  const long pumps = host.pumps(), secondWaits = host.secondWaits();
  // Queued ahead of the idle step in infoBox, so the box waits through more than five pumps. The
  // counters run on from earlier work, hence the differences.
  host.idle(5);
  infoBox(5);
  EXPECT_GT(host.pumps() - pumps, 5);
  EXPECT_EQ(host.secondWaits() - secondWaits, host.pumps() - pumps);
}

TEST(HeapFigure, EveryFigureFitsItsSixCharacters) {
  // Figures are right-aligned and rounded down. Bytes are shown up to six digits; 1000000 / 1024
  // gives 976K. 102399999 is still 99999K, but 102400000 would be 100000K, seven characters, so it
  // changes to 97M.
  const struct {
    uint32_t bytes;
    const char* shown;
  } cases[] = {
      {0, "     0"},         {655360, "655360"},     {999999, "999999"},   {1000000, "  976K"},
      {16777216, "16384K"},  {102399999, "99999K"},  {102400000, "   97M"}, {4294967295u, " 4095M"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(heapFigure(c.bytes), c.shown) << c.bytes;
    // 19 cells fill the row of the 44-column box: 24 for the border and label, 19 here, 1 for the
    // right border.
    EXPECT_EQ(heapFigureCells(c.bytes).size(), 19u);
  }
}

TEST_F(InfoTest, NoSpeciesLoaded) {
  DELQUORBSTAMM(state->STAMM, false, true);
  const auto box = infoBox(5);
  EXPECT_EQ(box[2], "│ Es ist 0 Quorb geladen !                 │");
}

// The figure comes from the library's count, whatever removed the species before.
TEST_F(InfoTest, ALargeLibraryIsCountedAfterRemovals) {
  // The fixture's own species counts too: 1 + 3000 - 1000 = 2001, and 1 + 20000 - 19999 = 2.
  const struct {
    int linked, removed;
    const char* shown;
  } cases[] = {
      {1, 0, "│ Es sind 2 Quorb geladen !                │"},
      {3000, 1000, "│ Es sind 2001 Quorb geladen !             │"},
      {20000, 19999, "│ Es sind 2 Quorb geladen !                │"},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < c.linked; ++i) linkSpecies(*state, newSpeciesRecord("EVQRB" + std::to_string(i)));
    for (int i = 0; i < c.removed; ++i) DELQUORBSTAMM(*state, state->STAMM->WEITER, false, false);
    EXPECT_EQ(infoBox(5)[2], c.shown);
    // Deletes until the edited species stands alone, stepping around it when it is the head, so
    // the next case starts from a count of one again.
    while (state->STAMM != state->EDITIERE.STAMM || state->STAMM->WEITER != nullptr)
      DELQUORBSTAMM(*state, state->STAMM == state->EDITIERE.STAMM ? state->STAMM->WEITER : state->STAMM, false, false);
  }
}

class GraphicsStartTest : public EditorFixture {};

TEST_F(GraphicsStartTest, AHostThatShowsGraphicsStartsAtOnceAndRemembersTheDirectory) {
  machine->graphics.hostShowsGraphics = true;
  state->PICKVA.GRAPHDRIVERPFAD = "";
  // Starts as the opposite of the expected result, so the test passes only if GRA sets it.
  bool cancelled = true;
  GRA(cancelled);
  EXPECT_FALSE(cancelled);
  EXPECT_TRUE(machine->graphics.active());
  EXPECT_EQ(state->MAXX, 639);
  EXPECT_EQ(state->MAXY, 479);
  EXPECT_EQ(state->MAXCOLOR, 15);
  EXPECT_FALSE(state->KEINEGRAFIK);
}

TEST_F(GraphicsStartTest, AMissingDriverAsksForTheDirectoryUntilItStarts) {
  machine->graphics.hostShowsGraphics = true;
  // Only the next start fails; the one after the prompt succeeds.
  machine->graphics.forceNextStartResult(graph::grFileNotFound);
  std::string message, prompt;
  host.idle(1).then([&] {
    message = row(2, 2, 40);
    prompt = row(12, 20, 37);
  });
  host.type("treiber").key(key::ENTER);
  bool cancelled = true;
  GRA(cancelled);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(message.substr(0, 37), "Device driver file not found (VGA.GRF");
  EXPECT_NE(prompt.find(" Pfad "), std::string::npos);
  // The typed directory comes back in capitals with a blank at its end.
  EXPECT_EQ(state->PICKVA.GRAPHDRIVERPFAD.str(), "TREIBER ");
  EXPECT_EQ(host.bells, 1);
}

TEST_F(GraphicsStartTest, EscAtThePromptAndOtherErrorsLeaveTextMode) {
  const struct {
    int16_t code;
    // A plain function pointer takes lambdas without captures only, so the host is passed in.
    void (*keys)(ScriptedHost&);
    const char* message;
  } cases[] = {
      {graph::grInvalidDriver, [](ScriptedHost& h) { h.key(key::ESC); }, "Invalid device driver file (VGA.GRF)"},
      {graph::grNotDetected, [](ScriptedHost& h) { h.type("x"); }, "Graphics hardware not detected"},
      {graph::grNoLoadMem, [](ScriptedHost& h) { h.extended(key::F1); }, "Not enough memory to load driver"},
  };
  const auto before = belowClock();
  for (const auto& c : cases) {
    machine->graphics.forceNextStartResult(c.code);
    std::string message;
    // Must be queued before the keys, or the message would be gone when it is read.
    host.idle(1).then([&] { message = row(2, 2, 50); });
    c.keys(host);
    bool cancelled = false;
    GRA(cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(machine->graphics.active());
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(belowClock(), before);
    machine->keyboard.clear();  // other errors leave their key waiting
  }
}

TEST_F(GraphicsStartTest, WithoutGraphicsOnTheHostTheStartFails) {
  machine->graphics.hostShowsGraphics = false;
  // The error message waits for a key; without one the script would run out.
  host.type("x");
  bool cancelled = false;
  GRA(cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(state->ERRORCODE, graph::grNotDetected);
}

// The graphics library on its own machine, started.
class GraphicsLibrary : public ::testing::Test {
 protected:
  GraphicsLibrary() {
    g.hostShowsGraphics = true;
    int16_t driver = graph::DETECT, mode = 0;
    g.initGraph(driver, mode, "");
  }
  ScriptedHost host;
  // Declaration order matters: the machine is built on the host and `g` refers into the machine,
  // all before the constructor's body runs.
  Machine machine{host};
  Graphics& g = machine.graphics;
};

TEST_F(GraphicsLibrary, DrawsIntoThePagesAndPutsImagesWithExclusiveOr) {
  ASSERT_EQ(g.graphResult(), graph::grOk);
  g.setColor(14);
  g.line(0, 0, 9, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(g.getPixel(x, 0), 14);
  EXPECT_EQ(g.getPixel(10, 0), 0);
  // Coordinates now count from the viewport's corner: (5, 5) lands on (105, 105), while -1 and 150
  // would be 99 and 250, outside 100 to 199. The full viewport is set again before reading, so
  // that getPixel takes screen coordinates.
  g.setViewPort(100, 100, 199, 199, true);
  g.putPixel(-1, 5, 3);   // clipped
  g.putPixel(150, 5, 3);  // clipped: past the viewport
  g.putPixel(5, 5, 3);
  g.setViewPort(0, 0, 639, 479, true);
  EXPECT_EQ(g.getPixel(105, 105), 3);
  EXPECT_EQ(g.getPixel(99, 105), 0);
  EXPECT_EQ(g.getPixel(250, 105), 0);
  const graph::Image box = [&] {
    g.setViewPort(0, 0, 639, 479, true);
    g.setColor(15);
    g.line(300, 300, 309, 300);
    // Both corners belong to the image: 300 to 309 is 10 wide, 300 to 305 is 6 high.
    return g.getImage(300, 300, 309, 305);
  }();
  EXPECT_EQ(box.width, 10);
  EXPECT_EQ(box.height, 6);
  g.putImage(400, 400, box, graph::XORPut);
  EXPECT_EQ(g.getPixel(405, 400), 15);
  g.putImage(400, 400, box, graph::XORPut);  // a second time removes it
  EXPECT_EQ(g.getPixel(405, 400), 0);
  g.outTextXY(16, 40, "ABC");
  ASSERT_EQ(g.pageTexts(0).size(), 1u);
  EXPECT_EQ(g.textWidth("ABC"), 24);
  g.setFillStyle(graph::SolidFill, 0);
  // The text spans x 16 to 39 and the bar ends at 30; a partial overlap already drops the whole
  // entry.
  g.bar(0, 40, 30, 50);  // covers the text
  EXPECT_TRUE(g.pageTexts(0).empty());
  g.closeGraph();
  EXPECT_FALSE(g.active());
}

TEST_F(GraphicsLibrary, APieSliceFromAboveItsEndGoesThroughZero) {
  g.setFillStyle(graph::SolidFill, 4);
  g.setColor(4);
  // Angles run counterclockwise from the right, so 300 to 60 sweeps 120 degrees through zero. As y
  // grows downwards, 90 degrees lies at y = 210.
  g.pieSlice(320, 240, 300, 60, 50);
  EXPECT_EQ(g.getPixel(350, 240), 4);  // 0 degrees: inside
  EXPECT_EQ(g.getPixel(290, 240), 0);  // 180 degrees: outside
  EXPECT_EQ(g.getPixel(320, 210), 0);  // 90 degrees: outside
  g.pieSlice(100, 100, 60, 300, 30);   // the other way round: the left side
  EXPECT_EQ(g.getPixel(80, 100), 4);
  EXPECT_EQ(g.getPixel(125, 100), 0);
}

}  // namespace
}  // namespace quorb::test
