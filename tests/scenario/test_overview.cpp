/*
 * Scenario tests that drive the editor with scripted keys and check the network state, the text
 * screen and the graphics page. Each test builds its network, calls paint(), queues keys and
 * callbacks on host, and only then calls edit(), which works through that queue. Callbacks capture
 * locals by reference, so they see the screen in the middle of the run, while the checks after
 * edit() see what the run left behind.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

class OverviewTest : public EditorFixture {
 protected:
  // Walks the list from its head, so the result also pins the order of the links. A blank at the
  // end of a text stays visible before the "@".
  std::vector<std::string> remarks() const {
    std::vector<std::string> out;
    for (SCHRIFTP r = state->EDITIERE.SCHRIFT; r != nullptr; r = r->WEITER)
      out.push_back(r->TEXT.str() + "@" + std::to_string(r->X) + "," + std::to_string(r->Y));
    return out;
  }
};

TEST_F(OverviewTest, TheZoomMovesTheViewByWholeViews) {
  machine->graphics.hostShowsGraphics = true;
  addNeurode(5, 5);
  // X and Y are the cursor's offset within the view, so the origin is SEITENX - X = 5 - 2 = 3 and
  // SEITENY - Y = 3 - 1 = 2.
  state->X = 2;
  state->Y = 1;
  state->SEITENX = 5;
  state->SEITENY = 3;  // origin (3, 2)
  paint();
  bool rectangleAtStart = false, rectangleMoved = false, neurodeShown = false;
  std::vector<std::string> texts;
  host.extended(key::F3);
  // None of these three steps fits between the origin (3, 2) and the edge, so each is ignored
  // rather than cut short. Clamping to column 0 would make the later step right end at 10 instead
  // of 13.
  host.extended(key::LEFT).extended(key::UP).extended(key::HOME).then([&] {
    const Graphics& g = machine->graphics;
    // A cell is 4 pixels wide and 5 high, below 40 pixel rows of text, on a page 640 pixels wide.
    // Origin (3, 2) therefore starts at x = 12, y = 50.
    rectangleAtStart = g.pagePixels(0)[static_cast<std::size_t>(40 + 2 * 5) * 640 + 3 * 4] != 0;
    neurodeShown = g.pagePixels(0)[static_cast<std::size_t>(40 + 5 * 5) * 640 + 5 * 4] == 1;
    for (const auto& t : g.pageTexts(0)) texts.push_back(t.text);
  });
  // One step is a view of 10 columns: the rectangle's left edge goes from column 3 to 13, x = 52.
  host.extended(key::RIGHT).then([&] {
    rectangleMoved = machine->graphics.pagePixels(0)[static_cast<std::size_t>(40 + 2 * 5) * 640 + 13 * 4] != 0;
  });
  host.key(key::ENTER);
  edit();
  EXPECT_TRUE(rectangleAtStart);
  EXPECT_TRUE(rectangleMoved);
  EXPECT_TRUE(neurodeShown);
  EXPECT_EQ(texts, (std::vector<std::string>{"Zoom", "Mit den Cursortasten das Fenster verschieben,mit Enter beenden !"}));
  EXPECT_EQ(state->SEITENX - state->X, 13);
  EXPECT_EQ(state->SEITENY - state->Y, 2);
  EXPECT_EQ(state->X, 2);
  EXPECT_FALSE(machine->graphics.active());
  EXPECT_TRUE(state->KEINEGRAFIK);
  EXPECT_EQ(row(1, 16, 16), "F3 Zoom         ");
  // The cursor keeps its offset in the moved view: column 13 + 2 = 15.
  EXPECT_EQ(row(3, 0, 24), " Zeile    3 Spalte   15 ");
}

TEST_F(OverviewTest, TheZoomStopsAtTheEdgesOfThePlane) {
  machine->graphics.hostShowsGraphics = true;
  paint();
  host.extended(key::F3);
  // From column 0 the limit of 140 is reached after 14 steps of 10, so the remaining presses push
  // against the edge.
  for (int i = 0; i < 40; ++i) host.extended(key::PGDN);  // PgDn: right and down
  host.key(key::ESC);
  edit();
  EXPECT_EQ(state->SEITENX, 140);  // 160 columns of 4 pixels, less two views
  EXPECT_EQ(state->SEITENY, 78);   // 88 rows of 5 pixels below the texts: the view stays on them
}

TEST_F(OverviewTest, WithoutGraphicsTheZoomChangesNothing) {
  paint();
  const auto before = belowClock();
  host.extended(key::F3).type("x");
  edit();
  EXPECT_EQ(state->SEITENX, 0);
  EXPECT_EQ(belowClock().size(), before.size());
  EXPECT_FALSE(machine->graphics.active());
}

TEST_F(OverviewTest, RemarksAreAddedAndDeleted) {
  paint();
  host.extended(key::F4).type("zwei worte").key(key::ENTER);      // keeps the first word and a blank
  host.extended(key::F4).type("weg").key(key::ESC);                // Esc adds nothing
  host.extended(key::F4).type("dritte").key(key::ENTER);
  host.extended(key::RIGHT).extended(key::F4).type("da").key(key::ENTER);
  // Before this the list holds DA, DRITTE, ZWEI, newest first. Back on 0,0 two remarks share the
  // cell, and the newer one, DRITTE, goes.
  host.extended(key::LEFT).extended(key::F2).extended(key::F4);    // delete mode: the one added last
  edit();
  EXPECT_EQ(remarks(), (std::vector<std::string>{"DA @1,0", "ZWEI @0,0"}));
  EXPECT_TRUE(state->VERAND);
}

// The view is painted afresh: a remark goes as soon as it is deleted and shows as soon as it is placed.
TEST_F(OverviewTest, ARemarkGoesWhenDeletedAndShowsWhenPlaced) {
  addRemark(0, 0, "ALT");
  paint();
  const std::string before = row(4, 0, 10);
  std::string deleted, placed;
  host.extended(key::F2).extended(key::F4).then([&] { deleted = row(4, 0, 10); });
  // F2 toggles: the second press leaves delete mode, so F4 asks for a text again.
  host.extended(key::F2).extended(key::F4).type("notiz").key(key::ENTER).then([&] { placed = row(4, 0, 10); });
  edit();
  EXPECT_EQ(before, "   .ALT   ");
  EXPECT_EQ(deleted, "   .      ");
  EXPECT_EQ(placed, "   .NOTIZ ");
  EXPECT_EQ(remarks(), (std::vector<std::string>{"NOTIZ @0,0"}));
}

TEST_F(OverviewTest, TheLevelLimitRepaintsTheView) {
  addNeurode(0, 0);
  addNeurode(1, 0);
  addNeurode(0, 2);
  addArrow(0, 0, 1, 0);
  addArrow(1, 0, 1, 0);  // a loop over the first arrow's cells
  paint();
  host.extended(key::F9).key(key::ESC);                     // unchanged
  host.extended(key::F9).type("0").key(key::ENTER);
  edit();
  EXPECT_EQ(state->PICKVA.EBENE, 0);
  EXPECT_EQ(row(4, 6, 2), "─>");
}

TEST_F(OverviewTest, TheInfoBoxCountsTheNetwork) {
  addNeurode(0, 0);
  addNeurode(1, 0);
  addArrow(0, 0, 1, 0);
  addItem(ARTEN::MOTOR, "LINKS", 2, 2);
  paint();
  std::vector<std::string> box;
  host.extended(key::F10).idle(1).then([&] {
    // Read before Enter is sent, while the box is still up; box[0] is its top border, screen row
    // 6.
    for (int r = 6; r <= 12; ++r) box.push_back(row(r, 17, 44));
  }).key(key::ENTER);
  edit();
  EXPECT_EQ(box[1], "│ Quorbname : ANT                          │");
  EXPECT_EQ(box[2], "│ Anzahl der Neuroden :      2             │");
  EXPECT_EQ(box[3], "│ Anzahl der Pfeile   :      1             │");
  EXPECT_EQ(box[4], "│ Anzahl der Aktoren oder Sensoren :     1 │");
  // Only the label is compared, as the amount of memory is not fixed by the network built here.
  EXPECT_EQ(box[5].find("│ Speicherplatz       : "), 0u);
  EXPECT_EQ(box[6], "└──────────────────────────────────────────┘");
  EXPECT_EQ(state->EDITIERE.NEUZ, nullptr);
}

}  // namespace
}  // namespace quorb::test
