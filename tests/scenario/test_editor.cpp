#include <gtest/gtest.h>

#include <map>

#include "model/network.h"
#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

class EditorTest : public EditorFixture {
 protected:
  void clearNetwork() {
    releaseList(state->EDITIERE.NEURODEN);
    releaseList(state->EDITIERE.PFEILE);
  }
  // At this point of the script: the grid area is what a full repaint of the view gives.
  void expectTheRepaintedView(const std::string& what) {
    host.then([&, what] {
      std::vector<uint8_t> scrolled = belowClock();
      Editor fresh;
      fresh.EDITKOPF();
      state->AUFGABE = 1;
      fresh.QUORBANZEIGEN();
      state->AUFGABE = 2;
      std::vector<uint8_t> repainted = belowClock();
      // The cursor cell may blink; the status line is the same.
      for (int r = 4; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
          const std::size_t at = TextMemory::offsetOf(c, r) - ROW_BYTES;
          EXPECT_EQ(scrolled[at], repainted[at]) << what << " at " << c << "," << r;
          EXPECT_EQ(scrolled[at + 1], repainted[at + 1]) << what << " at " << c << "," << r;
        }
    });
  }
};

TEST_F(EditorTest, TheDisplayCallPaintsTheGridTheElementsAndTheStatusLine) {
  addNeurode(0, 0, 5);
  addNeurode(9, 5, 255);
  addItem(ARTEN::DIODE, "AUGE", 2, 1);
  addItem(ARTEN::MOTOR, "LINKS", 3, 1);
  addItem(ARTEN::TASTE, "AB", 4, 1);
  addRemark(9, 2, "EINE LANGE BEMERKUNG");
  paint();
  EXPECT_EQ(row(3), " Zeile    0 Spalte    0 Neuroden                    ANT" + std::string(25, ' '));
  EXPECT_EQ(row(4), "«   5»     .       .       .       .       .       .       .       .       .    ");
  EXPECT_EQ(row(8, 16, 28), "[AUGE]  {LINK}  [AB]       .");  // a short name covers the dot
  EXPECT_EQ(row(12, 72, 8), "   .EINE");  // a remark is cut at the right edge
  EXPECT_EQ(row(13, 0, 4), "    ");
  EXPECT_EQ(row(24, 72, 6), "« 255»");
  EXPECT_EQ(attributeAt(0, 4), 6);
  EXPECT_EQ(attributeAt(3, 3), 6);
  for (int r : {5, 6, 7, 9, 23}) EXPECT_EQ(rowTrimmed(r), "") << r;
}

// Each arrow case, drawn alone between two neurodes: exactly these cells change.
TEST_F(EditorTest, EveryArrowCaseDrawsItsRoute) {
  struct Case {
    const char* name;
    int16_t x, y, xe, ye;
    std::vector<std::tuple<int, int, const char*>> cells;  // column, row, character
  };
  const auto run = [](int c0, int c1, int row) {
    std::vector<std::tuple<int, int, const char*>> out;
    for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c) out.emplace_back(c, row, "─");
    return out;
  };
  const auto column = [](int col, int r0, int r1) {
    std::vector<std::tuple<int, int, const char*>> out;
    for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r) out.emplace_back(col, r, "│");
    return out;
  };
  const auto join = [](std::vector<std::vector<std::tuple<int, int, const char*>>> parts) {
    std::vector<std::tuple<int, int, const char*>> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<Case> cases = {
      {"loop", 1, 1, 1, 1,
       {{14, 8, "─"}, {15, 8, "┘"}, {15, 7, "│"}, {15, 6, "┐"}, {14, 6, "─"}, {13, 6, "─"}, {12, 6, "─"}, {11, 6, "┌"},
        {11, 7, "↓"}}},
      {"right neighbour", 1, 1, 2, 1, {{14, 8, "─"}, {15, 8, ">"}}},
      {"upper neighbour", 1, 2, 1, 1, {{11, 11, "│"}, {11, 10, "│"}, {11, 9, "↑"}}},
      {"left neighbour", 2, 1, 1, 1, {{14, 8, "<"}, {15, 8, "─"}}},
      {"lower neighbour", 1, 1, 1, 2, {{11, 9, "│"}, {11, 10, "│"}, {11, 11, "↓"}}},
      {"straight down", 1, 1, 1, 3,
       join({{{11, 9, "│"}, {11, 10, "└"}}, run(12, 15, 10), {{16, 10, "┐"}}, column(16, 11, 15),
             {{16, 16, "┘"}, {15, 16, "─"}, {14, 16, "<"}}})},
      {"straight up", 1, 3, 1, 1,
       join({{{11, 15, "┐"}}, run(10, 7, 15), {{6, 15, "└"}}, column(6, 14, 9), {{6, 8, "┌"}, {7, 8, ">"}}})},
      {"up, left", 2, 3, 1, 1,
       join({{{19, 15, "┐"}}, run(18, 16, 15), {{15, 15, "└"}}, column(15, 14, 9), {{15, 8, "┐"}, {14, 8, "<"}}})},
      {"up, right", 1, 3, 3, 1,
       join({{{11, 15, "│"}, {11, 14, "┌"}}, run(12, 20, 14), {{21, 14, "┘"}}, column(21, 13, 9),
             {{21, 8, "┌"}, {22, 8, "─"}, {23, 8, ">"}}})},
      {"down, left", 3, 1, 1, 3,
       join({{{27, 9, "│"}, {27, 10, "┘"}}, run(26, 17, 10), {{16, 10, "┌"}}, column(16, 11, 15),
             {{16, 16, "┘"}, {15, 16, "─"}, {14, 16, "<"}}})},
      {"same row, left", 3, 1, 1, 1,
       join({{{27, 9, "│"}, {27, 10, "┘"}}, run(26, 12, 10), {{11, 10, "└"}, {11, 9, "↑"}}})},
      {"down, right", 1, 1, 3, 3,
       join({{{11, 9, "└"}}, run(12, 21, 9), {{22, 9, "┐"}}, column(22, 10, 15), {{22, 16, "└"}, {23, 16, ">"}}})},
      {"same row, right", 1, 1, 3, 1,
       join({{{11, 9, "└"}}, run(12, 21, 9), {{22, 9, "┘"}, {22, 8, "┌"}, {23, 8, ">"}}})},
  };
  for (const Case& c : cases) {
    clearNetwork();
    addNeurode(c.x, c.y);
    addNeurode(c.xe, c.ye);
    paint();
    const auto before = machine->screen.bytes();
    addArrow(c.x, c.y, c.xe, c.ye);
    paint();
    std::map<std::pair<int, int>, std::string> changed, expected;
    for (int r = 4; r < 25; ++r)
      for (int col = 0; col < 80; ++col) {
        const std::size_t at = TextMemory::offsetOf(col, r);
        if (before[at] != machine->screen.bytes()[at] || before[at + 1] != machine->screen.bytes()[at + 1])
          changed[{col, r}] = row(r, col, 1);
      }
    for (const auto& [col, r, ch] : c.cells) expected[{col, r}] = ch;
    EXPECT_EQ(changed, expected) << c.name;
  }
}

TEST_F(EditorTest, InhibitingArrowsUseDoubleLinesAndTheSameHeads) {
  addNeurode(0, 0);
  addNeurode(1, 0);
  addNeurode(0, 2);
  addArrow(1, 0, 0, 0, false);
  addArrow(0, 0, 0, 2, false);
  paint();
  EXPECT_EQ(row(4, 6, 2), "<═");
  EXPECT_EQ(row(5, 3, 1), "║");
  EXPECT_EQ(row(6, 3, 6), "╚════╗");
  EXPECT_EQ(row(11, 8, 1), "║");
  EXPECT_EQ(row(12, 6, 3), "<═╝");
}

TEST_F(EditorTest, OverlapsStepThroughTheLevelAttributes) {
  addNeurode(0, 0);
  for (int16_t xe : {2, 3, 4}) {
    addNeurode(xe, 0);
    addArrow(0, 0, xe, 0);
  }
  paint();
  EXPECT_EQ(attributeAt(5, 5), 3);   // three arrows: levels 0, 1, 2 give ATRI 2, 10, 3
  EXPECT_EQ(attributeAt(20, 5), 10);  // two
  EXPECT_EQ(attributeAt(28, 5), 2);   // one

  // A cell of an element text is level 9: overdrawn with ATRI[1], and not at all with level 0.
  clearNetwork();
  addNeurode(0, 2);
  addNeurode(1, 0, 7);
  addNeurode(2, 0);
  addArrow(0, 2, 2, 0);  // up, right: its corner lands on the last cell of the text at (1, 0)
  paint();
  EXPECT_EQ(row(4, 8, 6), "«   7┌");
  EXPECT_EQ(attributeAt(13, 4), 2);
  state->PICKVA.EBENE = 0;
  paint();
  EXPECT_EQ(row(4, 8, 6), "«   7»");
}

TEST_F(EditorTest, ArrowsWithoutAnEndOrFarAwayChangeNothingOutsideTheClip) {
  addArrow(0, 0, NO_END, 0);
  addArrow(-32768, -32768, 32767 - 1, 32766);
  addArrow(32000, 32000, 0, 0);
  addArrow(5, 100, 5, -100);
  addNeurode(-32768, 32767, 1);
  paint();
  const auto clean = machine->screen.bytes();
  clearNetwork();
  paint();
  // Only the arrow that ends in view (from far away) draws: into the grid area and nowhere else.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(row(r), [&] {
      std::string s;
      for (int c = 0; c < 80; ++c) appendUtf8(s, CP437_UNICODE[clean[TextMemory::offsetOf(c, r)]]);
      return s;
    }()) << r;
}

TEST_F(EditorTest, ThresholdsAreTypedIntoThreePositionsFromTheLast) {
  const struct {
    const char* digits;
    int stored;
  } cases[] = {{"999", 234}, {"625", 1}, {"051", 255}, {"151", 1}, {"0", 0}, {"7", 7}, {"15", 246}, {"", 2},
               {"1234", 234}};
  paint();
  for (const auto& c : cases) {
    host.key(key::ENTER).type(c.digits).extended(key::F1).key(key::ENTER);  // F1 is ignored
    host.extended(key::RIGHT);
  }
  edit();
  std::vector<int16_t> expected;
  for (const auto& c : cases) expected.push_back(static_cast<int16_t>(c.stored));
  EXPECT_EQ(thresholds(), expected);
  EXPECT_EQ(row(4, 0, 6), "« 234»");
  EXPECT_EQ(row(4, 8, 6), "«   1»");
  EXPECT_TRUE(state->VERAND);
  EXPECT_EQ(machine->video.cursorShape(), 0xAAAA);
}

TEST_F(EditorTest, TypingShowsTheFieldAndTheHardwareCursor) {
  paint();
  std::string field;
  uint16_t shape = 0;
  int column = 0;
  host.extended(key::RIGHT).key(key::ENTER).type("4").then([&] {
    field = row(4, 8, 6);
    shape = machine->video.cursorShape();
    column = machine->video.cursorColumn();
  });
  host.key(key::ENTER);
  edit();
  EXPECT_EQ(field, "«   4»");
  EXPECT_EQ(shape, 0x0809);
  EXPECT_EQ(column, 8 + 1 + 1);  // the next digit goes to the first position
  EXPECT_EQ(attributeAt(8, 4), 6);
}

TEST_F(EditorTest, EnterOnAnExistingNeurodeReusesItInPlace) {
  addNeurode(0, 0, 1);
  addNeurode(1, 0, 9);
  PFEILZ arrow = addArrow(0, 0, 1, 0);
  paint();
  host.key(key::ENTER).type("8").key(key::ENTER);
  edit();
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{8, 9}));
  EXPECT_EQ(state->EDITIERE.PFEILE, arrow);
}

// Esc ends the threshold entry with nothing changed: an existing neurode keeps its threshold, an
// empty cell stays empty, and both show as before.
TEST_F(EditorTest, EscLeavesTheThresholdEntryWithNothingChanged) {
  addNeurode(0, 0, 200);
  addItem(ARTEN::DIODE, "AUGE", 2, 0);
  paint();
  const std::string before = row(4, 0, 80);
  std::vector<uint8_t> attributes;
  for (int c = 0; c < 24; ++c) attributes.push_back(attributeAt(c, 4));
  state->VERAND = false;
  host.key(key::ENTER).type("7").key(key::ESC);
  host.extended(key::RIGHT).key(key::ENTER).type("5").key(key::ESC);
  host.extended(key::RIGHT).key(key::ENTER).key(key::ESC);  // on the sensor's cell
  std::string shown;
  std::vector<uint8_t> shownAttributes;
  host.then([&] {
    shown = row(4, 0, 80);
    for (int c = 0; c < 24; ++c) shownAttributes.push_back(attributeAt(c, 4));
  });
  edit();
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{200}));
  EXPECT_EQ(shown, before);
  EXPECT_EQ(shownAttributes, attributes);
  EXPECT_FALSE(state->VERAND);
  EXPECT_EQ(machine->video.cursorShape(), 0xAAAA);
}

TEST_F(EditorTest, ArrowsArePlacedBetweenNeurodesAndSensorsButNeverFromAnActor) {
  addNeurode(0, 0, 3);
  addNeurode(2, 0, 4);
  addItem(ARTEN::DIODE, "AUGE", 0, 1);
  addItem(ARTEN::MOTOR, "RECHTS", 2, 1);
  paint();
  std::string startMark;
  uint8_t markAttribute = 0;
  host.extended(key::F6).key(key::ENTER).then([&] {
    startMark = row(4, 0, 6);
    markAttribute = attributeAt(0, 4);
  });
  host.extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);             // neurode to neurode
  host.extended(key::DOWN).key(key::ENTER);                                    // from the actor: refused
  std::vector<std::string> box(3);
  int bells = 0;
  host.idle(2).then([&] {
    for (int r = 0; r < 3; ++r) box[static_cast<std::size_t>(r)] = row(12 + r, 17, 49);
    bells = host.bells;
  });
  host.extended(key::LEFT);                                                    // the key left waiting moves
  host.extended(key::LEFT).key(key::ENTER).extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);  // sensor to actor
  host.extended(key::UP).key(key::ENTER).extended(key::F6);                     // started, kind switched: dropped
  edit();
  EXPECT_EQ(startMark, "«   3»");
  EXPECT_EQ(markAttribute, 10);
  EXPECT_EQ(box[0], "╔════════════════════ Fehler ═══════════════════╗");
  EXPECT_EQ(box[1], "║ Von einem Aktor können keine Signale kommen ! ║");
  EXPECT_EQ(bells, 1);
  std::vector<std::tuple<int, int, int, int, bool>> arrows;
  for (PFEILZ a = state->EDITIERE.PFEILE; a != nullptr; a = a->WEITER)
    arrows.emplace_back(a->XANFANG, a->YANFANG, a->XENDE, a->YENDE, a->ANREGEND);
  const std::vector<std::tuple<int, int, int, int, bool>> expected = {{0, 1, 2, 1, true}, {0, 0, 2, 0, true}};
  ASSERT_EQ(arrows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(std::get<0>(arrows[i]), std::get<0>(expected[i]));
    EXPECT_EQ(std::get<2>(arrows[i]), std::get<2>(expected[i]));
    EXPECT_EQ(std::get<3>(arrows[i]), std::get<3>(expected[i])) << i;
  }
  EXPECT_EQ(row(4, 0, 16), "«   3»     .  ┌>");
  EXPECT_EQ(row(8, 0, 6), "[AUGE]");
  EXPECT_EQ(attributeAt(0, 4), 6);
  EXPECT_EQ(state->FENST, nullptr);
}

// A started arrow that a mode key or Esc ends before its end cell goes again: the network keeps no
// arrow without an end, and the start cell loses its mark. A start chosen for deleting only loses it.
TEST_F(EditorTest, AnArrowLeftWithoutItsEndIsDropped) {
  const auto network = [&] {
    releaseNetworkLists(state->EDITIERE);
    addNeurode(0, 0, 3);
    addNeurode(1, 0, 4);
    addArrow(0, 0, 1, 0);
    paint();
    host.extended(key::F6).extended(key::RIGHT).key(key::ENTER);  // started on the second neurode
  };
  const auto onlyTheWholeArrow = [&] {
    ASSERT_NE(state->EDITIERE.PFEILE, nullptr);
    EXPECT_EQ(state->EDITIERE.PFEILE->WEITER, nullptr);
    EXPECT_EQ(state->EDITIERE.PFEILE->XENDE, 1);
  };
  for (const uint8_t code : {key::F5, key::F6, key::F7, key::F8}) {
    SCOPED_TRACE(static_cast<int>(code));
    network();
    std::string marks;
    host.extended(code).then([&] { marks = row(4, 8, 6) + std::to_string(attributeAt(8, 4)); });
    host.extended(key::F2).extended(key::F6).extended(key::LEFT).key(key::ENTER);  // a start to delete
    host.extended(key::F5).then([&] { marks += row(4, 0, 6) + std::to_string(attributeAt(0, 4)); });
    edit();
    onlyTheWholeArrow();
    EXPECT_EQ(marks, "«   4»6«   3»6");
  }
  network();  // Esc leaves the editor
  edit();
  onlyTheWholeArrow();
}

TEST_F(EditorTest, EnterOnAnEmptyCellInArrowModeChangesNothing) {
  paint();
  host.extended(key::F6).key(key::ENTER).key(key::ENTER);
  edit();
  EXPECT_EQ(state->EDITIERE.PFEILE, nullptr);
  EXPECT_FALSE(state->VERAND);
}

TEST_F(EditorTest, StatusLineAndKeyBarFollowTheModes) {
  paint();
  std::map<std::string, std::pair<std::string, std::string>> seen;  // status from column 24, F2/F6 labels
  const auto look = [&](const std::string& name) {
    host.then([&, name] { seen[name] = {rowTrimmed(3).substr(24), row(2, 0, 16) + "|" + row(2, 32, 16)}; });
  };
  look("start");
  host.extended(key::F6);
  look("arrows");
  host.extended(key::F6);
  look("inhibiting");
  host.extended(key::F2);
  look("delete");
  host.extended(key::F2).extended(key::F7);
  look("sensors");
  host.extended(key::F8);
  look("actors");
  edit();
  EXPECT_EQ(seen["start"].first, "Neuroden                    ANT");
  EXPECT_EQ(seen["start"].second, "F2 Löschen      |F6 Verbindungen ");
  EXPECT_EQ(seen["arrows"].first, "Verbindungen Anregend           ANT");
  EXPECT_EQ(seen["arrows"].second, "F2 Löschen      |F6 Hemmend      ");
  EXPECT_EQ(seen["inhibiting"].first, "Verbindungen Hemmend            ANT");
  EXPECT_EQ(seen["inhibiting"].second, "F2 Löschen      |F6 Anregend     ");
  EXPECT_EQ(seen["delete"].first, "Verbindungen Hemmend  Löschen   ANT");
  EXPECT_EQ(seen["delete"].second, "F2 Schreiben    |F6 Anregend     ");
  EXPECT_EQ(seen["sensors"].first, "Sensoren                    ANT");
  EXPECT_EQ(seen["actors"].first, "Aktoren                     ANT");
  EXPECT_EQ(row(0, 0, 41), "ESC <── zurück              Editor       ");
  EXPECT_EQ(row(1, 64, 16), "F9 Ebene x      ");
}

TEST_F(EditorTest, AProgramSpeciesHasInputsAndOutputs) {
  state->EDITIERE.STAMM->QUORBART = false;
  paint();
  std::string labels;
  host.extended(key::F7).then([&] { labels = row(1, 48, 16) + "|" + row(2, 48, 16) + "|" + rowTrimmed(3).substr(24); });
  edit();
  EXPECT_EQ(labels, "F7 Eingabe      |F8 Ausgabe      |Eingabe                     ANT");
}

TEST_F(EditorTest, CursorMovesWithinItsLimitsAndCharacterTwinsActAsKeys) {
  paint();
  struct Probe {
    int x, y, sx, sy;
  };
  std::vector<Probe> probes;
  const auto probe = [&] { host.then([&] { probes.push_back({state->X, state->Y, state->SEITENX, state->SEITENY}); }); };
  host.extended(key::LEFT).extended(key::HOME);  // at column 0: Left nothing, Home nothing (row 0 too)
  probe();
  host.extended(key::PGDN).extended(key::PGDN);  // PgDn twice: diagonal
  probe();
  host.type("K");  // 75: left
  probe();
  host.extended(key::HOME);  // Home: left and up
  probe();
  edit();
  ASSERT_EQ(probes.size(), 4u);
  EXPECT_EQ(probes[0].sx, 0);
  EXPECT_EQ(probes[0].sy, 0);
  EXPECT_EQ(probes[1].x, 2);
  EXPECT_EQ(probes[1].sy, 2);
  EXPECT_EQ(probes[2].sx, 1);
  EXPECT_EQ(probes[3].sx, 0);
  EXPECT_EQ(probes[3].sy, 1);
  EXPECT_EQ(attributeAt(8 * 0 + 3, 4 * 1 + 4), 6);  // the cursor cell is left normal
}

TEST_F(EditorTest, MovingInsideTheViewRedrawsOnlyTheCursorCellsAndTheStatusLine) {
  addNeurode(1, 1, 3);
  paint();
  std::vector<uint8_t> before, after;
  host.then([&] { before = belowClock(); }).extended(key::RIGHT).then([&] { after = belowClock(); });
  edit();
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(i + ROW_BYTES);
  for (const std::size_t offset : changed) EXPECT_EQ(offset / ROW_BYTES, 3u) << offset;  // only the status line
}

// A scroll draws what came into view; the result is the view a full repaint gives.
TEST_F(EditorTest, ScrollingInEveryDirectionMatchesAFullRepaint) {
  for (int16_t gx = 0; gx < 14; ++gx)
    for (int16_t gy = 0; gy < 9; ++gy)
      if ((gx * 7 + gy * 3) % 4 == 0) addNeurode(gx, gy, static_cast<uint8_t>(gx * 10 + gy));
  addArrow(8, 2, 10, 2);
  addArrow(10, 7, 9, 5);
  addArrow(3, 6, 3, 8, false);
  addItem(ARTEN::TASTE, "TAST", 11, 3);
  addRemark(12, 7, "NOTIZ");
  state->X = 9;
  state->Y = 5;
  state->SEITENX = 9;
  state->SEITENY = 5;
  paint();
  const auto compareWithRepaint = [&](const char* what) { expectTheRepaintedView(what); };
  host.extended(key::RIGHT);
  compareWithRepaint("right");
  host.extended(key::DOWN);
  compareWithRepaint("down");
  for (int i = 0; i < 10; ++i) host.extended(key::LEFT);
  compareWithRepaint("left");
  for (int i = 0; i < 6; ++i) host.extended(key::UP);
  compareWithRepaint("up");
  host.extended(key::PGDN);
  compareWithRepaint("diagonal");
  edit();
}

// A diagonal step at a corner of the view brings a column and a row into view; the arrows of the
// column are drawn over its whole height, not only where the new row crosses it.
TEST_F(EditorTest, ADiagonalStepAtACornerDrawsTheNewColumnAndTheNewRow) {
  struct Corner {
    uint8_t key;
    uint8_t x, y;  // the cursor's screen cell before the step
    int16_t column;  // the grid column that comes into view
  };
  const Corner corners[] = {{81, 9, 5, 20}, {73, 9, 0, 20}, {79, 0, 5, 9}, {71, 0, 0, 9}};
  for (const Corner& corner : corners) {
    clearNetwork();
    // The view before the step shows grid columns 10 to 19 and rows 10 to 15.
    for (int16_t gy = 9; gy <= 16; gy += 1) addNeurode(corner.column, gy, static_cast<uint8_t>(gy));
    addArrow(corner.column, 10, corner.column, 11);
    addArrow(corner.column, 14, corner.column, 13, false);
    addArrow(corner.column, 15, corner.column == 20 ? 19 : 10, 15);
    state->X = corner.x;
    state->Y = corner.y;
    state->SEITENX = static_cast<int16_t>(10 + corner.x);
    state->SEITENY = static_cast<int16_t>(10 + corner.y);
    paint();
    host.extended(corner.key);
    expectTheRepaintedView("key " + std::to_string(corner.key));
    edit();
  }
}

TEST_F(EditorTest, BookmarksAreStoredWithABellAndJumpsRedrawTheView) {
  addNeurode(12, 7, 42);
  paint();
  int bells = 0;
  std::string neurodeRow;
  for (int i = 0; i < 12; ++i) host.extended(key::RIGHT);
  for (int i = 0; i < 7; ++i) host.extended(key::DOWN);
  host.extended(key::ctrlFunctionKey(3)).then([&] { bells = host.bells; });
  for (int i = 0; i < 8; ++i) host.extended(key::LEFT);  // to screen cell (4, 2)
  for (int i = 0; i < 3; ++i) host.extended(key::UP);
  for (int i = 0; i < 3; ++i) host.extended(key::RIGHT);
  host.extended(key::altFunctionKey(3)).then([&] { neurodeRow = row(12, 32, 6); });
  edit();
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(state->PICKVA.MERKPUNKTE[3][1], 12);
  EXPECT_EQ(state->PICKVA.MERKPUNKTE[3][2], 7);
  EXPECT_EQ(state->SEITENX, 12);
  EXPECT_EQ(state->SEITENY, 7);
  EXPECT_EQ(state->X, 4);
  EXPECT_EQ(state->Y, 2);
  EXPECT_EQ(neurodeRow, "«  42»");
  EXPECT_EQ(row(3, 0, 24), " Zeile    7 Spalte   12 ");
}

TEST_F(EditorTest, AJumpCanMakeTheViewOriginNegative) {
  addNeurode(0, 0, 9);
  state->PICKVA.MERKPUNKTE[1][1] = 1;
  state->PICKVA.MERKPUNKTE[1][2] = 1;
  state->X = 5;
  state->Y = 2;
  state->SEITENX = 20;
  state->SEITENY = 20;
  paint();
  host.type("h");  // 104: Alt+F1
  edit();
  EXPECT_EQ(state->SEITENX - state->X, -4);
  EXPECT_EQ(state->SEITENY - state->Y, -1);
  EXPECT_EQ(row(8, 32, 6), "«   9»");
  EXPECT_EQ(row(4, 3, 1), ".");
}

TEST_F(EditorTest, BookmarkKeysInArrowModeMakeAnArrowFromTheBookmark) {
  addNeurode(5, 0, 1);
  addNeurode(0, 0, 2);
  state->PICKVA.MERKPUNKTE[2][1] = 5;
  state->PICKVA.MERKPUNKTE[2][2] = 0;
  paint();
  host.extended(key::F6).extended(key::altFunctionKey(2));
  edit();
  ASSERT_NE(state->EDITIERE.PFEILE, nullptr);
  const PFEILT& a = *state->EDITIERE.PFEILE;
  EXPECT_EQ(a.XANFANG, 5);
  EXPECT_EQ(a.XENDE, 0);
  EXPECT_EQ(a.YENDE, 0);
  EXPECT_EQ(state->SEITENX, 0);
  EXPECT_EQ(row(5, 3, 1), "↑");  // same row, to the left
  EXPECT_EQ(row(6, 3, 2), "└─");
  // Both cells show their own text in the normal attribute.
  EXPECT_EQ(row(4, 0, 6), "«   2»");
  EXPECT_EQ(row(4, 40, 6), "«   1»");
  for (int c : {0, 5, 40, 45}) EXPECT_EQ(attributeAt(c, 4), 6) << c;
}

// Where the cursor cell or the bookmark's cell is refused, the bookmark key leaves nothing started
// and ends nothing.
TEST_F(EditorTest, ABookmarkArrowToOrFromARefusedCellChangesNothing) {
  const auto arrows = [&] {
    std::vector<std::pair<int, int>> out;
    for (PFEILZ a = state->EDITIERE.PFEILE; a != nullptr; a = a->WEITER) out.emplace_back(a->XANFANG, a->XENDE);
    return out;
  };
  addNeurode(0, 0, 1);
  addNeurode(1, 0, 2);
  addNeurode(2, 0, 3);
  state->PICKVA.MERKPUNKTE[2][1] = 0;  // on the first neurode
  state->PICKVA.MERKPUNKTE[2][2] = 0;
  state->PICKVA.MERKPUNKTE[3][1] = 5;  // on an empty cell
  state->PICKVA.MERKPUNKTE[3][2] = 0;
  paint();
  uint8_t bookmarkCell = 0;
  host.extended(key::F6).extended(key::DOWN).extended(key::altFunctionKey(2));  // the cursor cell is empty
  host.then([&] { bookmarkCell = attributeAt(0, 4); });
  host.extended(key::UP).extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);  // starts an arrow
  host.extended(key::LEFT).key(key::ENTER);                                          // and ends it
  host.extended(key::LEFT).key(key::ENTER).extended(key::altFunctionKey(3));          // started, bookmark empty
  host.extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);                     // still started: ends here
  edit();
  EXPECT_EQ(arrows(), (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}}));
  EXPECT_EQ(bookmarkCell, 6);
}

TEST_F(EditorTest, ABookmarkStartOutsideTheViewMarksNoCell) {
  addNeurode(30, 0, 1);
  addNeurode(31, 0, 3);
  addNeurode(0, 0, 2);
  addArrow(30, 0, 31, 0);
  state->PICKVA.MERKPUNKTE[2][1] = 30;
  state->PICKVA.MERKPUNKTE[2][2] = 0;
  state->PICKVA.NEURODEN = ARTER::PFEILE;
  state->LOSCHEN = false;
  paint();
  std::vector<uint8_t> before, after;
  host.then([&] { before = belowClock(); }).extended(key::F2);  // delete mode: no such arrow to here
  host.extended(key::altFunctionKey(2)).then([&] { after = belowClock(); });
  edit();
  const std::size_t grid = TextMemory::offsetOf(0, 4) - ROW_BYTES;
  EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(grid), before.end(),
                         after.begin() + static_cast<std::ptrdiff_t>(grid)));
}

// The status line stays in row 3 whatever the name's length, and shows the modes of this call.
TEST_F(EditorTest, TheStatusLineStaysInItsRow) {
  addNeurode(0, 0, 5);
  struct Case {
    ARTER mode;
    const char* name;
  };
  const Case cases[] = {{ARTER::PFEILE, "ABCDEFGHIJKL"}, {ARTER::PFEILE, "ABCDEFGHIJKLM"},
                        {ARTER::NEURODE, "ABCDEFGHIJKLMNOP"}, {ARTER::NEURODE, "ABCDEFGHIJKLMNOPQ"},
                        {ARTER::SENSOR, "ABCDEFGHIJKLMNOPQRST"}};
  for (const Case& c : cases) {
    state->PICKVA.NEURODEN = c.mode;
    state->PICKVA.QUORB = c.name;
    paint();
    host.extended(key::RIGHT).extended(key::LEFT);  // two status updates
    edit();
    const std::string status = row(3);
    EXPECT_NE(status.find(std::string("   ") + c.name), std::string::npos) << c.name;
    EXPECT_EQ(row(4, 0, 8), "«   5»  ") << c.name;
  }
}

TEST_F(EditorTest, EnteringAgainShowsTheStartingModesInTheStatusLine) {
  paint();
  host.extended(key::F6).extended(key::F6).extended(key::F2);  // inhibiting arrows, delete mode
  edit();
  std::string status;
  host.then([&] { status = rowTrimmed(3).substr(24); });
  edit();
  EXPECT_EQ(status, "Verbindungen Anregend           ANT");
}

TEST_F(EditorTest, TheCursorStopsAtTheGridLimit) {
  state->SEITENX = GRID_LIMIT;
  state->SEITENY = GRID_LIMIT;
  state->X = 9;
  state->Y = 5;
  paint();
  host.extended(key::RIGHT).extended(key::DOWN).extended(key::PGDN);
  edit();
  EXPECT_EQ(state->SEITENX, GRID_LIMIT);
  EXPECT_EQ(state->SEITENY, GRID_LIMIT);
  EXPECT_EQ(state->X, 9);
}

TEST_F(EditorTest, TheCursorBlinksWithTheBlinkAttribute) {
  state->PICKVA.BLINK = 2;
  paint();
  std::vector<uint8_t> seen;
  host.idle(1).then([&] { seen.push_back(attributeAt(3, 4)); });
  host.idle(1).then([&] { seen.push_back(attributeAt(3, 4)); });
  edit();
  EXPECT_EQ(seen, (std::vector<uint8_t>{112, 6}));
  EXPECT_EQ(attributeAt(3, 4), 6);
}

// The mouse: a click on a cell of the view puts the cursor there, as the cursor keys would; a click
// off the grid changes nothing; the wheel moves the cursor a row.
TEST_F(EditorTest, AClickPutsTheCursorOnTheCellAndTheWheelMovesItARow) {
  using Kind = MouseEvent::Kind;
  paint();
  std::vector<std::tuple<int, int, int, int>> places;  // SEITENX, SEITENY, X, Y
  std::string status;
  const auto note = [&] { host.then([&] { places.emplace_back(state->SEITENX, state->SEITENY, state->X, state->Y); }); };
  host.mouse({Kind::CLICK, 8 * 3 + 5, 4 * 2 + 4 + 1});  // inside cell (3, 2)
  note();
  host.then([&] { status = row(3, 0, 24); });
  host.mouse({Kind::CLICK, 40, 2});  // the function-key bar
  note();
  host.mouse({Kind::WHEEL_DOWN, 0, 10});
  note();
  host.extended(key::RIGHT).extended(key::RIGHT).mouse({Kind::DOUBLE_CLICK, 0, 4});
  note();
  host.mouse({Kind::WHEEL_UP, 0, 10});
  note();
  edit();
  EXPECT_EQ(places, (std::vector<std::tuple<int, int, int, int>>{{3, 2, 3, 2}, {3, 2, 3, 2}, {3, 3, 3, 3}, {0, 0, 0, 0},
                                                                  {0, 0, 0, 0}}));
  EXPECT_EQ(status, " Zeile    2 Spalte    3 ");
  EXPECT_EQ(attributeAt(8 * 3 + 3, 4 * 2 + 4), 6);  // the old cursor cell is plain again
}

// An untitled creature is edited only when the main program's question, held by the state, names it.
TEST_F(EditorTest, AnUntitledCreatureIsEditedOnlyWhenTheStatesQuestionNamesIt) {
  static int asked = 0;
  EXPECT_EQ(QUORBBIB().untitledNameQuestion, nullptr);
  state->PICKVA.QUORB = "UNBENANNT";
  state->AUFGABE = 2;
  for (const bool withQuestion : {true, false}) {
    state->untitledNameQuestion = withQuestion ? +[] {
      ++asked;
      return false;
    } : nullptr;
    EDIEREN();  // not edited: no answer, or no question
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(row(3), std::string(80, ' '));
}

}  // namespace
}  // namespace quorb::test
