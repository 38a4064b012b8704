/*
 * Checks what the editor's delete mode removes from the network and what it leaves on the screen.
 * Each test builds a network, paints it, queues keys and lets edit() play them; callbacks given to
 * then() look at the screen between keys, the expectations after edit() at the end result. The
 * cursor starts on grid cell (0, 0). A grid cell is 8 columns by 4 rows and the grid begins at
 * screen row 4, so cell (1, 0) is read with row(4, 8, 6).
 */
#include <gtest/gtest.h>

#include "scenario/editor_fixture.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

class DeletingTest : public EditorFixture {
 protected:
  // The arrows in list order, which is the order of adding, so a comparison also shows which of
  // two similar arrows went.
  std::vector<std::tuple<int, int, int, int, bool>> arrows() const {
    std::vector<std::tuple<int, int, int, int, bool>> out;
    for (PFEILZ a = state->EDITIERE.PFEILE; a != nullptr; a = a->WEITER)
      out.emplace_back(a->XANFANG, a->YANFANG, a->XENDE, a->YENDE, a->ANREGEND);
    return out;
  }
  // F2 toggles between writing and deleting, so one press per script turns deleting on.
  void deleteMode() { host.extended(key::F2); }
};

// Deleting (1, 0) takes the arrows that end there, that start there and the one without an end;
// only (0, 0) to (2, 0) touches it nowhere and stays.
TEST_F(DeletingTest, ANeurodeGoesWithItsArrowsWhenImmediateDeletionIsOn) {
  addNeurode(0, 0, 1);
  addNeurode(1, 0, 2);
  addNeurode(2, 0, 3);
  addArrow(0, 0, 1, 0);
  addArrow(1, 0, 2, 0);
  addArrow(1, 0, NO_END, 0);  // started, never ended
  addArrow(0, 0, 2, 0);
  paint();
  deleteMode();
  host.extended(key::RIGHT).key(key::ENTER);
  edit();
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(arrows(), (std::vector<std::tuple<int, int, int, int, bool>>{{0, 0, 2, 0, true}}));
  EXPECT_EQ(row(4, 8, 6), "   .  ");
  EXPECT_TRUE(state->VERAND);
}

TEST_F(DeletingTest, WithoutImmediateDeletionTheArrowsStayAndAreStillDrawn) {
  // With this off, the arrow outlives the neurode it starts from and its head is still drawn in
  // columns 6 and 7.
  state->PICKVA.SOFORTLOSCHEN = false;
  addNeurode(0, 0, 1);
  addNeurode(1, 0, 2);
  addArrow(0, 0, 1, 0);
  paint();
  deleteMode();
  host.key(key::ENTER);
  edit();
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{2}));
  EXPECT_EQ(arrows().size(), 1u);
  EXPECT_EQ(row(4, 6, 2), "─>");
  EXPECT_EQ(row(4, 0, 6), "   .  ");
}

// The first Enter removes the head while another neurode follows, the second removes the only one
// left, and the third must do no harm on an empty cell.
TEST_F(DeletingTest, DeletingTheFirstOrOnlyNeurodeMovesTheHead) {
  addNeurode(0, 0, 1);
  addNeurode(1, 0, 2);
  paint();
  deleteMode();
  host.key(key::ENTER);
  host.extended(key::RIGHT).key(key::ENTER);
  host.key(key::ENTER);  // nothing there any more
  edit();
  EXPECT_EQ(state->EDITIERE.NEURODEN, nullptr);
}

TEST_F(DeletingTest, AnArrowIsChosenByItsStartAndThenItsEnd) {
  addNeurode(0, 0);
  addNeurode(1, 0);
  addNeurode(2, 0);
  addArrow(0, 0, 2, 0, false);  // the first arrow from (0, 0): removed whatever its kind
  addArrow(0, 0, 1, 0, false);
  addArrow(0, 0, 1, 0, true);
  paint();
  std::string mark;
  deleteMode();
  // The callback runs while the start is chosen, so it catches the cell's text followed by its
  // mark, attribute 10.
  host.extended(key::F6).key(key::ENTER).then([&] { mark = row(4, 0, 6) + std::to_string(attributeAt(0, 4)); });
  host.extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);  // (0,0) -> (2,0)
  // Now the first arrow from (0, 0) ends at (1, 0): it goes, although exciting arrows are chosen.
  host.extended(key::LEFT).extended(key::LEFT).key(key::ENTER).extended(key::RIGHT).key(key::ENTER);
  edit();
  EXPECT_EQ(mark, "«   2»10");
  EXPECT_EQ(arrows(), (std::vector<std::tuple<int, int, int, int, bool>>{{0, 0, 1, 0, true}}));
  EXPECT_EQ(attributeAt(0, 4), 6);
}

// An end cell that no arrow from the start reaches ends the selection, and the start loses its mark.
TEST_F(DeletingTest, AnEndWithoutSuchAnArrowEndsTheSelectionAndItsMark) {
  addNeurode(0, 0);
  addNeurode(1, 0);
  addNeurode(2, 0);
  addArrow(0, 0, 2, 0);
  paint();
  // Zero is neither expected value, so a callback that did not run fails the test.
  uint8_t mark = 0, after = 0;
  deleteMode();
  host.extended(key::F6).key(key::ENTER).then([&] { mark = attributeAt(0, 4); });
  host.extended(key::RIGHT).key(key::ENTER).then([&] { after = attributeAt(0, 4); });  // no arrow to (1, 0)
  edit();
  EXPECT_EQ(mark, 10);
  EXPECT_EQ(after, 6);
  EXPECT_EQ(arrows().size(), 1u);
}

TEST_F(DeletingTest, KindsChosenWithF6AndStartsWithoutArrows) {
  addNeurode(0, 0);
  addNeurode(1, 0);
  addArrow(1, 0, 0, 0, true);
  addArrow(0, 0, 0, 0, true);  // the first from (0, 0) ends elsewhere: the kind decides
  addArrow(0, 0, 1, 0, true);
  addArrow(0, 0, 1, 0, false);
  paint();
  deleteMode();
  // The first F6 enters arrow mode with exciting arrows, the second switches to inhibiting ones.
  host.extended(key::F6).extended(key::F6);  // inhibiting
  host.key(key::ENTER).extended(key::RIGHT).key(key::ENTER);  // the inhibiting (0,0) -> (1,0)
  host.key(key::ENTER);                                        // a start choice at (1, 0)
  host.extended(key::RIGHT).key(key::ENTER);                   // an empty cell: refused
  edit();
  // Of the two arrows from (0, 0) to (1, 0) only the inhibiting one, added last, is gone.
  EXPECT_EQ(arrows(), (std::vector<std::tuple<int, int, int, int, bool>>{
                          {1, 0, 0, 0, true}, {0, 0, 0, 0, true}, {0, 0, 1, 0, true}}));
}

// Inputs and outputs share the list SENSOREN, so the input mode can delete an output too.
TEST_F(DeletingTest, SensorsAndActorsGoInEitherModeAndTheirByteRecordsStay) {
  state->EDITIERE.STAMM->QUORBART = false;
  BYTEZ byte = allocate<BYTETYP>();
  state->BYTEHANDLE = byte;
  IOZ bit0 = addItem(ARTEN::BYT, "0DATA", 1, 0);
  bit0->BYTEHAND = byte;
  addItem(ARTEN::BYT, "1DATA", 2, 0)->BYTEHAND = byte;
  addItem(ARTEN::LAUT, "TON", 0, 0);
  addNeurode(3, 0);
  addArrow(1, 0, 3, 0);
  paint();
  deleteMode();
  host.extended(key::F7).key(key::ENTER);                            // the actor TON in the input mode
  host.extended(key::RIGHT).key(key::ENTER);                          // bit 0 with its arrow
  edit();
  std::vector<std::string> names;
  for (IOZ i = state->EDITIERE.STAMM->SENSOREN; i != nullptr; i = i->WEITER) names.push_back(i->NAME.str());
  EXPECT_EQ(names, (std::vector<std::string>{"1DATA"}));
  // The byte record must outlive bit 0, because the remaining item 1DATA still points to it.
  EXPECT_EQ(state->BYTEHANDLE, byte);
  EXPECT_TRUE(arrows().empty());
  EXPECT_TRUE(state->VERANDERT);
  EXPECT_EQ(row(4, 8, 6), "   .  ");
}

}  // namespace
}  // namespace quorb::test
