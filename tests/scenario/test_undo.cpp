// Undo and redo in the editor: every change of the network taken back and done again, down to the
// byte in the creature file written.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "dialogs/creature_file_dialogs.h"
#include "editor/edit_history.h"
#include "model/creature_file.h"
#include "scenario/editor_fixture.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

class UndoTest : public EditorFixture {
 protected:
  UndoTest() {
    machine->graphics.hostShowsGraphics = true;  // the field picture of diodes and lamps
    addNeurode(0, 0, 3);
    addNeurode(2, 1, 7);
    addArrow(0, 0, 2, 1);
    addItem(ARTEN::DIODE, "AUGE", 1, 0);
    addRemark(3, 2, "NOTIZ");
  }

  std::vector<uint8_t> savedFile() {
    EXPECT_TRUE(SAVEQUORB());
    return fileBytes("ANT.QRB");
  }
  // Runs the editor until the script ends with Esc.
  void runEditor() {
    state->AUFGABE = 2;
    EDIEREN();
  }
  void press(uint8_t code, int times) {
    for (int i = 0; i < times; ++i) host.key(code);
  }
  bool neurodeHere() const {
    for (NEURODZ n = state->EDITIERE.NEURODEN; n != nullptr; n = n->WEITER)
      if (n->X == state->SEITENX && n->Y == state->SEITENY) return true;
    return false;
  }
  bool itemHere() const {
    for (IOZ i = state->EDITIERE.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
      if (i->X == state->SEITENX && i->Y == state->SEITENY) return true;
    return false;
  }

  // One edit, chosen at random among those the cursor cell allows, typed whole.
  void randomEdit(std::mt19937& random) {
    const bool neurode = neurodeHere(), item = itemHere(), empty = !neurode && !item;
    const uint8_t moves[] = {key::LEFT, key::RIGHT, key::UP, key::DOWN};
    switch (random() % 9) {
      case 0:
      case 1: host.extended(moves[random() % 4]); break;
      case 2:
        if (!item) host.extended(key::F5).key(key::ENTER).type(std::to_string(100 + random() % 900)).key(key::ENTER);
        break;
      case 3:  // an arrow from bookmark 1 to the cursor, once the bookmark is on a neurode
        if (neurode && bookmarkOnNeurode_) host.extended(key::F6).extended(key::ALT_F1).extended(key::F5);
        if (neurode) host.extended(key::CTRL_F1);
        bookmarkOnNeurode_ = neurode;
        break;
      case 4: host.extended(key::F5).extended(key::F2).key(key::ENTER).extended(key::F2); break;
      case 5: host.extended(key::F4).type("R" + std::to_string(random() % 100)).key(key::ENTER); break;
      case 6: host.extended(key::F2).extended(key::F4).extended(key::F2); break;
      case 7:
        if (empty) {
          const bool sensor = random() % 2 == 0;
          host.extended(sensor ? key::F7 : key::F8).key(key::ENTER).type(sensor ? "AUGE" : "LAMPE");
          host.key(key::ENTER).key(key::ENTER).extended(key::F5);
        }
        break;
      case 8:
        if (item) host.extended(key::F7).extended(key::F2).key(key::ENTER).extended(key::F2).extended(key::F5);
        break;
    }
  }

  // The script goes on edit by edit, each chosen when the one before is done, then ends with `last`.
  void randomEdits(unsigned seed, int count, std::function<void()> last) {
    auto random = std::make_shared<std::mt19937>(seed);
    auto left = std::make_shared<int>(count);
    auto next = std::make_shared<std::function<void()>>();
    *next = [this, random, left, next, last] {
      if ((*left)-- == 0) {
        last();
        *next = nullptr;  // breaks the cycle
        return;
      }
      randomEdit(*random);
      host.then(*next);
    };
    host.then(*next);
  }

  bool bookmarkOnNeurode_ = false;
};

TEST_F(UndoTest, RandomEditsUndoneToTheStartGiveTheStartingFileByteForByte) {
  paint();
  const std::vector<uint8_t> start = savedFile();
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    std::vector<uint8_t> edited;
    int bellsBefore = 0;
    randomEdits(seed, 60, [&] {
      host.key(key::ESC);
    });
    runEditor();
    edited = savedFile();
    EXPECT_NE(edited, start) << "seed " << seed;
    EXPECT_LE(state->editHistory.undo.size(), UNDO_STEPS);
    // Every step back, and one more that finds none.
    const std::size_t steps = state->editHistory.undo.size();
    press(UNDO_KEY, static_cast<int>(steps));
    host.then([&] { bellsBefore = host.bells; });
    host.key(UNDO_KEY).key(key::ESC);
    runEditor();
    EXPECT_EQ(host.bells, bellsBefore + 1) << "seed " << seed;
    EXPECT_EQ(savedFile(), start) << "seed " << seed;
    // And all of it again.
    press(REDO_KEY, static_cast<int>(steps));
    host.key(key::ESC);
    runEditor();
    EXPECT_EQ(savedFile(), edited) << "seed " << seed;
    // Back to the start for the next seed; the redo steps then go with the next change.
    press(UNDO_KEY, static_cast<int>(steps));
    host.key(key::ESC);
    runEditor();
    EXPECT_EQ(savedFile(), start) << "seed " << seed;
  }
}

TEST_F(UndoTest, TheViewShowsWhatWasTakenBackAndANewChangeDropsTheRedoSteps) {
  paint();
  std::string placed, undone, redone;
  // The threshold's digits go in from the last: "204" is 042.
  host.extended(key::DOWN).extended(key::DOWN).key(key::ENTER).type("204").key(key::ENTER);
  host.then([&] { placed = row(12, 0, 6); });
  host.extended(key::RIGHT).key(UNDO_KEY).then([&] { undone = row(12, 0, 6); });
  host.key(REDO_KEY).then([&] { redone = row(12, 0, 6); });
  // Taken back to the start, with the cursor where it was then: on the first neurode.
  host.key(UNDO_KEY).key(key::ENTER).type("500").key(key::ENTER);
  host.key(REDO_KEY);  // nothing to do again after a new change
  host.key(key::ESC);
  runEditor();
  EXPECT_EQ(placed, "«  42»");
  EXPECT_EQ(undone, "   .  ");
  EXPECT_EQ(redone, "«  42»");
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{5, 7}));
  EXPECT_EQ(host.bells, 1);
  EXPECT_TRUE(state->VERAND);
}

TEST_F(UndoTest, AStartedArrowWaitsForItsEndAndIsOneStepWithIt) {
  paint();
  int bellsAtStart = 0;
  host.extended(key::F6).key(key::ENTER).key(UNDO_KEY).then([&] { bellsAtStart = host.bells; });
  host.extended(key::RIGHT).extended(key::RIGHT).extended(key::DOWN).key(key::ENTER);
  host.key(UNDO_KEY).extended(key::F5).key(key::ESC);
  runEditor();
  EXPECT_EQ(bellsAtStart, 1);
  EXPECT_EQ(countList(state->EDITIERE.PFEILE), 1);  // the new arrow went whole
}

TEST_F(UndoTest, TheHistoryGoesOnAcrossEditorCallsAndStartsAfreshForAnotherNetwork) {
  paint();
  host.key(key::ENTER).type("900").key(key::ENTER).key(key::ESC);
  runEditor();
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{9, 7}));
  host.key(UNDO_KEY).key(key::ESC);
  runEditor();
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{3, 7}));
  // Changed outside the editor: nothing there to take back.
  addNeurode(5, 5, 1);
  host.key(UNDO_KEY).key(key::ESC);
  runEditor();
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{3, 7, 1}));
  EXPECT_EQ(host.bells, 1);
}

TEST_F(UndoTest, AHundredAndTwentyStepsGoBackAndTheOldestGoBeyondTheLimit) {
  paint();
  const int changes = static_cast<int>(UNDO_STEPS) + 20;
  // Change n gives the neurode threshold n; its digits go in from the last.
  for (int n = 1; n <= changes; ++n) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", n);
    host.key(key::ENTER).type(std::string{digits[2], digits[0], digits[1]}).key(key::ENTER);
  }
  std::vector<int16_t> after120;
  press(UNDO_KEY, 120);
  host.then([&] { after120 = thresholds(); });
  press(UNDO_KEY, static_cast<int>(UNDO_STEPS) - 120 + 1);
  host.key(key::ESC);
  runEditor();
  EXPECT_EQ(after120, (std::vector<int16_t>{100, 7}));
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{20, 7}));  // the changes before the twentieth are gone
  EXPECT_EQ(host.bells, 1);
}

}  // namespace
}  // namespace quorb::test
