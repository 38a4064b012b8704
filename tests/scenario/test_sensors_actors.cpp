// A creature's photodiodes, lamps and motors: the name dialogs, the kind by name, the motor check and
// the field picture.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

// A key of the field picture: an extended key's scan code, or an ordinary character.
struct Key {
  bool extended;
  uint8_t code;
};
Key ext(uint8_t scan) { return {true, scan}; }
Key chr(char c) { return {false, static_cast<uint8_t>(c)}; }

class SensorsActorsTest : public EditorFixture {
 protected:
  SensorsActorsTest() { machine->graphics.hostShowsGraphics = true; }

  STAMMZ species() const { return state->EDITIERE.STAMM; }
  IOZ itemAt(int16_t x, int16_t y) const {
    for (IOZ i = species()->SENSOREN; i != nullptr; i = i->WEITER)
      if (i->X == x && i->Y == y) return i;
    return nullptr;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (IOZ i = species()->SENSOREN; i != nullptr; i = i->WEITER) out.push_back(i->NAME.str());
    return out;
  }
  void press(const std::vector<Key>& keys) {
    for (const Key& k : keys) k.extended ? host.extended(k.code) : host.key(k.code);
  }
  // Enter on the cursor cell and a name typed into the dialog.
  void place(const std::string& name) { host.key(key::ENTER).type(name).key(key::ENTER); }
  int centreX() const { return 639 / 2; }
  int centreY() const { return 479 / 2; }
  uint8_t fieldPixel(int dx, int dy) const { return machine->graphics.getPixel(centreX() + dx, centreY() - dy); }
  std::string textAt(int x, int y) const {
    for (const graph::TextAt& t : machine->graphics.pageTexts(0))
      if (t.x == x && t.y == y) return t.text;
    return "(none)";
  }
};

TEST_F(SensorsActorsTest, TheNameAndTheModeDecideTheKind) {
  const struct {
    uint8_t mode;
    const char* typed;
    ARTEN kind;
    const char* name;
    const char* shown;
  } cases[] = {
      {key::F8, "links", ARTEN::MOTOR, "LINKS ", "{LINK}"},
      {key::F8, "RECHTSANTRIEB", ARTEN::MOTOR, "RECHTSANTRIEB ", "{RECH}"},
      {key::F8, "LAMPE", ARTEN::LICH, "LAMPE ", "{LAMP}"},
      {key::F8, "LINK", ARTEN::LICH, "LINK ", "{LINK}"},  // four letters name no side
      {key::F7, "LINKS", ARTEN::DIODE, "LINKS ", "[LINK]"},
      {key::F7, "A", ARTEN::DIODE, "A    ", "[A   ]"},  // the dialog pads a short name
  };
  paint();
  for (const auto& c : cases) {
    host.extended(c.mode);
    place(c.typed);
    if (c.kind != ARTEN::MOTOR) host.key(key::ENTER);  // the field picture
    host.extended(key::RIGHT);
  }
  edit();
  for (int16_t x = 0; x < static_cast<int16_t>(std::size(cases)); ++x) {
    const auto& c = cases[x];
    IOZ item = itemAt(x, 0);
    ASSERT_NE(item, nullptr) << c.typed;
    EXPECT_EQ(item->ART, c.kind) << c.typed;
    EXPECT_EQ(item->NAME.str(), c.name) << c.typed;
    EXPECT_EQ(row(4, 8 * x, 6), c.shown) << c.typed;
  }
  EXPECT_TRUE(state->VERAND);
  EXPECT_EQ(machine->video.cursorShape(), 0xAAAA);
}

TEST_F(SensorsActorsTest, AnExistingElementTakesTheKindOfTheMode) {
  IOZ diode = addItem(ARTEN::DIODE, "AUGE", 0, 0);
  diode->AWINKEL = 400;
  diode->EWINKEL = -30;
  IOZ lamp = addItem(ARTEN::LICH, "LICHT", 1, 0);
  paint();
  host.extended(key::F8).key(key::ENTER).type("LINKS").key(key::ENTER);  // the diode becomes a motor
  host.extended(key::RIGHT).extended(key::F7).key(key::ENTER).key(key::ENTER).key(key::ENTER);
  edit();
  EXPECT_EQ(diode->ART, ARTEN::MOTOR);
  EXPECT_EQ(lamp->ART, ARTEN::DIODE);  // the same record, its name kept
  EXPECT_EQ(lamp->NAME.str(), "LICHT");
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(SensorsActorsTest, ASecondMotorOfASideIsRefusedAndTakenBack) {
  paint();
  std::vector<std::string> box;
  int bellsAtBox = 0;
  const auto probeBox = [&] {
    host.then([&] {
      box = {row(12, 20, 43), row(13, 20, 43), row(14, 20, 43)};
      bellsAtBox = host.bells;
    });
  };
  host.extended(key::F8);
  place("LINKS");
  host.extended(key::RIGHT);
  place("linksmotor");
  probeBox();
  host.extended(key::RIGHT);  // the key that closes the box is the editor's next command
  std::vector<std::string> leftBox = {};
  host.then([&] { leftBox = box; });
  place("RECHTS");
  host.extended(key::RIGHT);
  place("RECHTER");
  probeBox();
  host.extended(key::LEFT);
  for (int i = 0; i < 3; ++i) host.extended(key::LEFT);
  host.key(key::ENTER).key(key::ENTER);  // the left motor again, its name kept: never compared with itself
  edit();
  EXPECT_EQ(leftBox, (std::vector<std::string>{"╔════════════════ Fehler ═════════════════╗",
                                               "║ Linker Motor schon vorhanden !          ║",
                                               "╚═════════════════════════════════════════╝"}));
  EXPECT_EQ(box[1], "║ Rechter Motor schon vorhanden !         ║");
  EXPECT_EQ(bellsAtBox, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"RECHTS ", "LINKS "}));
  EXPECT_EQ(itemAt(0, 0)->ART, ARTEN::MOTOR);
  EXPECT_EQ(itemAt(3, 0), nullptr);
  EXPECT_EQ(row(4, 8, 6), "   .  ");  // taken back, and the view repainted
  EXPECT_EQ(row(4, 24, 6), "   .  ");
  EXPECT_EQ(row(13, 20, 5), "     ");
  EXPECT_EQ(state->FENST, nullptr);
}

// Esc in the name dialog takes back only what Enter began: a new element goes and the view is
// painted without it; one that stood there stays, with its name and its arrow, and nothing is changed.
TEST_F(SensorsActorsTest, EscInTheNameDialogTakesBackTheNewElementAndKeepsTheOld) {
  addItem(ARTEN::LICH, "LAMPE", 1, 0);
  addNeurode(2, 0);
  addArrow(2, 0, 1, 0);
  paint();
  const std::size_t blocks = machine->heap.liveBlocks();
  std::size_t blocksAfterNew = 0;
  std::string cellAfterNew;
  host.extended(key::F8).key(key::ENTER).type("NEU").key(key::ESC);
  host.then([&] {
    blocksAfterNew = machine->heap.liveBlocks();
    cellAfterNew = row(4, 0, 6);
  });
  host.extended(key::RIGHT).key(key::ENTER).type("X").key(key::ESC);
  edit();
  EXPECT_EQ(blocksAfterNew, blocks);
  EXPECT_EQ(cellAfterNew, "   .  ");
  EXPECT_EQ(names(), (std::vector<std::string>{"LAMPE"}));
  EXPECT_EQ(itemAt(1, 0)->ART, ARTEN::LICH);
  EXPECT_NE(state->EDITIERE.PFEILE, nullptr);
  EXPECT_FALSE(state->VERAND);
  EXPECT_EQ(row(4, 8, 6), "{LAMP}");
}

// An element begun on a neurode's cell and taken back (Esc in its name dialog, or refused as a second
// motor) takes nothing else along: the neurode keeps the arrows that start and end on its cell.
struct TakeBack {
  const char* what;
  void (*keys)(ScriptedHost&);
};
const TakeBack TAKE_BACKS[] = {
    {"EscInTheNameDialog", [](ScriptedHost& h) { h.key(key::ENTER).type("NEU").key(key::ESC); }},
    {"ASecondLeftMotor",
     [](ScriptedHost& h) { h.key(key::ENTER).type("LINKSAUCH").key(key::ENTER).extended(key::SHIFT_F1); }},
};

void PrintTo(const TakeBack& t, std::ostream* os) { *os << t.what; }

class NewElementOnANeurode : public SensorsActorsTest, public ::testing::WithParamInterface<TakeBack> {};

TEST_P(NewElementOnANeurode, TakenBackLeavesTheNeurodesArrows) {
  addItem(ARTEN::DIODE, "AUGE", 0, 0);
  addNeurode(2, 0);
  addItem(ARTEN::MOTOR, "LINKS", 4, 0);
  addArrow(0, 0, 2, 0);
  addArrow(2, 0, 4, 0);
  paint();
  host.extended(key::F8).extended(key::RIGHT).extended(key::RIGHT);
  GetParam().keys(host);
  edit();
  std::vector<std::string> arrows;
  for (PFEILZ a = state->EDITIERE.PFEILE; a != nullptr; a = a->WEITER)
    arrows.push_back(std::to_string(a->XANFANG) + "," + std::to_string(a->YANFANG) + "->" +
                     std::to_string(a->XENDE) + "," + std::to_string(a->YENDE));
  EXPECT_EQ(arrows, (std::vector<std::string>{"0,0->2,0", "2,0->4,0"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"LINKS", "AUGE"}));
  EXPECT_FALSE(state->VERAND);
}

INSTANTIATE_TEST_SUITE_P(SensorsActors, NewElementOnANeurode, ::testing::ValuesIn(TAKE_BACKS),
                         [](const ::testing::TestParamInfo<TakeBack>& info) { return std::string(info.param.what); });

// A change that is refused keeps the element that stood there as it was: a lamp renamed to a second
// left motor, and a lamp whose field finds no graphics.
TEST_F(SensorsActorsTest, ARefusedChangeKeepsTheElementThatStoodThere) {
  addItem(ARTEN::MOTOR, "LINKS", 0, 0);
  addItem(ARTEN::LICH, "LAMPE", 1, 0)->AWINKEL = 90;
  addNeurode(2, 0);
  addArrow(2, 0, 1, 0);
  paint();
  std::string refusal;
  host.extended(key::F8).extended(key::RIGHT).key(key::ENTER);
  for (int i = 0; i < 20; ++i) host.key(8);
  host.type("LINKSAUCH").key(key::ENTER);
  host.then([&] { refusal = row(13, 20, 43); }).extended(key::RIGHT).extended(key::LEFT);
  host.then([&] { machine->graphics.hostShowsGraphics = false; });
  host.key(key::ENTER).type("LAMPE").key(key::ENTER);
  host.extended(key::SHIFT_F1);  // closes the error box; the editor ignores it
  edit();
  EXPECT_EQ(refusal, "║ Linker Motor schon vorhanden !          ║");
  EXPECT_EQ(names(), (std::vector<std::string>{"LAMPE", "LINKS"}));
  EXPECT_EQ(itemAt(1, 0)->ART, ARTEN::LICH);
  EXPECT_EQ(itemAt(1, 0)->AWINKEL, 90);
  EXPECT_NE(state->EDITIERE.PFEILE, nullptr);
}

TEST_F(SensorsActorsTest, GraphicsThatCannotStartTakeTheLampBack) {
  machine->graphics.hostShowsGraphics = false;
  paint();
  std::string message;
  host.extended(key::F8);
  place("LAMPE");
  host.then([&] { message = row(2, 2, 30); });
  host.extended(key::SHIFT_F1);  // closes the error box; the editor ignores it
  edit();
  EXPECT_EQ(message, "Graphics hardware not detected");
  EXPECT_EQ(species()->SENSOREN, nullptr);
  EXPECT_FALSE(machine->graphics.active());
  EXPECT_FALSE(state->VERAND);
}

TEST_F(SensorsActorsTest, ThePictureKeysSetTheAngles) {
  struct Case {
    const char* what;
    bool diode;
    std::vector<Key> keys;
    int16_t start, end;
  };
  std::vector<Case> cases = {
      {"a new lamp", false, {}, 359, 0},
      {"a new diode", true, {}, 180, 0},
      {"F9", false, {ext(key::F9)}, 359, 0},
      {"Shift+F9", false, {ext(key::SHIFT_F9)}, 359, 359},
      {"Left from 0", false, {ext(key::F1), ext(key::LEFT)}, 350, 0},
      {"4 from 0", false, {ext(key::F1), chr('4')}, 359, 0},
      {"Right past 359", false, {ext(key::F8), ext(key::RIGHT), ext(key::RIGHT), ext(key::RIGHT), ext(key::RIGHT),
                                 ext(key::RIGHT)}, 5, 0},
      {"6", true, {chr('6'), chr('6')}, 182, 0},
      {"Up from 0", false, {ext(key::UP)}, 359, 350},
      {"Down, 2 and 8", false, {ext(key::DOWN), chr('2'), chr('2'), chr('8')}, 359, 11},
      {"8 from 0", true, {chr('8')}, 180, 359},
      {"plain characters", false, {chr('H'), chr('K'), chr('M'), chr('P'), chr(';'), chr('T'), chr('5'),
                                   chr('a')}, 359, 0},
      {"other extended keys", false, {ext(key::F10), ext(key::SHIFT_F10), ext(key::PGUP), ext(key::HOME)}, 359, 0},
  };
  for (uint8_t n = 0; n < 8; ++n) {
    cases.push_back({"F1 to F8", false, {ext(key::functionKey(n + 1))}, static_cast<int16_t>(n * 45), 0});
    cases.push_back({"Shift+F1 to F8", false, {ext(key::shiftFunctionKey(n + 1))}, 359,
                     static_cast<int16_t>(n * 45)});
  }
  paint();
  // One element per cell, row after row.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    host.extended(cases[i].diode ? key::F7 : key::F8);
    place(cases[i].diode ? "AUGE" : "LAMPE");
    press(cases[i].keys);
    host.key(i % 2 == 0 ? key::ENTER : key::ESC);  // Esc keeps the angles as Enter does
    host.extended(i % 8 == 7 ? key::DOWN : key::RIGHT);
    if (i % 8 == 7)
      for (int l = 0; l < 8; ++l) host.extended(key::LEFT);
  }
  edit();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    IOZ item = itemAt(static_cast<int16_t>(i % 8), static_cast<int16_t>(i / 8));
    ASSERT_NE(item, nullptr) << cases[i].what;
    EXPECT_EQ(item->AWINKEL, cases[i].start) << cases[i].what << " " << i;
    EXPECT_EQ(item->EWINKEL, cases[i].end) << cases[i].what << " " << i;
  }
}

TEST_F(SensorsActorsTest, AnExistingFieldIsShownNormalisedAndCanBeChanged) {
  IOZ lamp = addItem(ARTEN::LICH, "LAMPE", 0, 0);
  lamp->AWINKEL = 400;
  lamp->EWINKEL = -30;
  paint();
  std::string shown;
  host.extended(key::F8).key(key::ENTER).key(key::ENTER).idle(1).then([&] { shown = textAt(20, 28); });
  host.extended(key::RIGHT).key(key::ENTER);
  edit();
  EXPECT_EQ(shown, " 40 330");
  EXPECT_EQ(lamp->AWINKEL, 50);
  EXPECT_EQ(lamp->EWINKEL, 330);
  EXPECT_EQ(names(), (std::vector<std::string>{"LAMPE"}));
}

TEST_F(SensorsActorsTest, ThePictureShowsThePlaneTheFieldAndTheAngles) {
  state->VERANDERT = false;
  paint();
  std::vector<std::string> texts;
  std::vector<int> scene;
  std::vector<bool> queued, drawn;
  // Whether the field covers the upper right and the upper left quadrant.
  const auto quadrants = [&] { return std::vector<bool>{fieldPixel(20, 20) == 15, fieldPixel(-20, 20) == 15}; };
  host.extended(key::F8);
  place("LAMPE");
  host.idle(1).then([&] {
    for (const graph::TextAt& t : machine->graphics.pageTexts(0))
      texts.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
    const Graphics& g = machine->graphics;
    // The dotted plane, a motor's bar, and a motor's wheel with its gap at the upper right.
    scene = {g.getPixel(102, 102), g.getPixel(103, 102), g.getPixel(85, 85), g.getPixel(552, 127), g.getPixel(566, 113)};
  });
  host.extended(key::F1).extended(key::shiftFunctionKey(3)).idle(1);  // 0 to 90
  // Keys queued together: the field is drawn again only when none is waiting.
  host.then([&] {
    machine->keyboard.pushExtended(key::F3);
    machine->keyboard.pushExtended(key::shiftFunctionKey(5));
  });
  host.then([&] { queued = quadrants(); });
  host.idle(1).then([&] {
    drawn = quadrants();
    texts.push_back(textAt(20, 28));
  });
  host.key(key::ENTER);
  std::string keyBar, cell;
  bool graphicsAfter = true;
  host.then([&] {
    keyBar = row(1, 0, 16);
    cell = row(4, 0, 6);
    graphicsAfter = machine->graphics.active();
  });
  edit();
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "269,0 Ein-/Ausgabe", "0,40 Bestimmen Sie das Lichtfeld der Lampe, mit Enter beenden ! ",
                       "20,28 359   0", " 90 180"}));
  EXPECT_EQ(scene, (std::vector<int>{1, 0, 1, 1, 0}));
  EXPECT_EQ(queued, (std::vector<bool>{true, false}));  // still 0 to 90
  EXPECT_EQ(drawn, (std::vector<bool>{false, true}));
  EXPECT_FALSE(graphicsAfter);
  EXPECT_TRUE(state->KEINEGRAFIK);
  EXPECT_EQ(keyBar, "F1 Hilfe        ");
  EXPECT_EQ(cell, "{LAMP}");
  EXPECT_EQ(machine->video.cursorShape(), 0xAAAA);
  EXPECT_EQ(itemAt(0, 0)->AWINKEL, 90);
  EXPECT_EQ(itemAt(0, 0)->EWINKEL, 180);
  EXPECT_TRUE(state->VERAND);
  EXPECT_FALSE(state->VERANDERT);
}

TEST_F(SensorsActorsTest, TheDiodeHasItsOwnInstruction) {
  paint();
  std::string instruction;
  host.extended(key::F7);
  place("AUGE");
  host.idle(1).then([&] { instruction = textAt(0, 40); }).key(key::ENTER);
  edit();
  EXPECT_EQ(instruction, "Bestimmen Sie das Sichtfeld der Photodiode, mit Enter beenden ! ");
}

}  // namespace
}  // namespace quorb::test
