// The inputs and outputs of a program species: the "Eingabe" and "Ausgabe" menus, bit groups placed
// bit by bit, ports, keys, the loudspeaker and the screen text, and their way through the file.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dialogs/creature_file_dialogs.h"
#include "editor/edit_history.h"
#include "model/creature_file.h"
#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

constexpr int MENU_COLUMN_OF_TEST = 20;  // the menus' left edge

class ProgramIoTest : public EditorFixture {
 protected:
  ProgramIoTest() {
    state->EDITIERE.STAMM->QUORBART = false;
    state->VERANDERT = false;
  }

  STAMMZ species() const { return state->EDITIERE.STAMM; }
  std::vector<IOZ> items() const {
    std::vector<IOZ> out;
    for (IOZ i = species()->SENSOREN; i != nullptr; i = i->WEITER) out.push_back(i);
    return out;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (IOZ i : items()) out.push_back(i->NAME.str());
    return out;
  }
  IOZ itemAt(int16_t x, int16_t y) const {
    for (IOZ i : items())
      if (i->X == x && i->Y == y) return i;
    return nullptr;
  }
  // The top border of a dialog box with its title, as NAM and ZAHL draw it.
  static std::string boxTop(const std::string& title) {
    const int left = 37 - static_cast<int>(title.size()) / 2 - 21;
    const int right = 35 - left - static_cast<int>(title.size()) - 2;
    return "╔" + repeated("═", left) + " " + title + " " + repeated("═", right) + "╗";
  }
  static std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }
  // The grid area's characters and attributes.
  std::vector<uint8_t> gridArea() const {
    const auto& bytes = machine->screen.bytes();
    return {bytes.begin() + TextMemory::offsetOf(0, GRID_TOP), bytes.end()};
  }
  int byteRecords() const {
    int n = 0;
    for (BYTEZ b = state->BYTEHANDLE; b != nullptr; b = b->WEITER) ++n;
    return n;
  }
  std::string head() const {
    std::string h = row(0, 4, 40).substr(std::string("<── zurück       ").size());
    while (!h.empty() && h.back() == ' ') h.pop_back();
    return h.substr(h.find_first_not_of(' '));
  }
  // Enter on the cursor cell, then a name typed into the dialog.
  void named(const std::string& name) { host.key(key::ENTER).type(name).key(key::ENTER); }
  // From the cell where the menu was opened, eight bits to the right; then to the next row's start.
  void eightBits() {
    for (int bit = 7; bit >= 0; --bit) {
      host.key(key::ENTER);
      if (bit > 0) host.extended(key::RIGHT);
    }
    host.extended(key::DOWN);
    for (int i = 0; i < 7; ++i) host.extended(key::LEFT);
  }
  // The "<" marks of a menu: the rows of the entries whose mark column holds one.
  std::vector<int> marks(int column, int entries) const {
    std::vector<int> out;
    for (int entry = 1; entry <= entries; ++entry)
      if (row(10 + entry, column, 1) == "<") out.push_back(entry);
    return out;
  }
};

TEST_F(ProgramIoTest, AByteOutputGroupIsPlacedBitByBitAndSharesOneByteRecord) {
  addItem(ARTEN::LAUT, "TON", 3, 0);  // an occupied cell: its Enter is passed over
  addNeurode(4, 0);                   // a neurode's cell takes a bit
  paint();
  std::vector<std::string> menu, headLines;
  bool changedBeforeBit0 = true;
  host.extended(key::F8);
  named("out");
  host.then([&] {
    for (int r = 10; r <= 15; ++r) menu.push_back(row(r, 20, 18));
  });
  host.key(key::ENTER);  // Byte
  host.then([&] { headLines.push_back(head()); });
  const auto bit = [&] {
    host.key(key::ENTER).then([&] { headLines.push_back(head()); }).extended(key::RIGHT);
  };
  bit();
  bit();
  bit();
  host.key(key::ENTER).extended(key::RIGHT);  // on TON: nothing
  // While the group is placed, Esc, F2, F4 and F5 to F8 are refused.
  host.key(key::ESC).extended(key::F2).extended(key::F4).extended(key::F5).extended(key::F6).extended(key::F7);
  for (int i = 0; i < 4; ++i) bit();
  host.then([&] { changedBeforeBit0 = state->VERAND || state->VERANDERT; });
  host.key(key::ENTER).then([&] { headLines.push_back(head()); });
  edit();
  EXPECT_EQ(menu, (std::vector<std::string>{"╔═══ Ausgabe ════╗", "║ Byte         < ║", "║ Port           ║",
                                            "║ Lautsprecher   ║", "║ Bildschirm     ║", "╚════════════════╝"}));
  EXPECT_EQ(headLines, (std::vector<std::string>{"Bit 7", "Bit 6", "Bit 5", "Bit 4", "Bit 3", "Bit 2", "Bit 1",
                                                 "Bit 0", "Editor"}));
  EXPECT_EQ(row(4, 0, 80),
            "{7OUT}  {6OUT}  {5OUT}  {TON}   {4OUT}  {3OUT}  {2OUT}  {1OUT}  {0OUT}     .    ");
  std::vector<std::string> expected = {"0OUT     ", "1OUT     ", "2OUT     ", "3OUT     ", "4OUT     ",
                                       "5OUT     ", "6OUT     ", "7OUT     ", "TON"};
  EXPECT_EQ(names(), expected);
  ASSERT_EQ(byteRecords(), 1);
  for (IOZ i : items()) {
    if (i->ART == ARTEN::LAUT) continue;
    EXPECT_EQ(i->ART, ARTEN::BYTAUS);
    EXPECT_EQ(i->BYTEHAND, state->BYTEHANDLE);
  }
  EXPECT_EQ(state->HILFBYTEHANDLE, state->BYTEHANDLE);
  EXPECT_EQ(state->PICKVA.NEURODEN, ARTER::AKTOR);
  EXPECT_FALSE(state->LOSCHEN);
  EXPECT_EQ(state->EDITIERE.SCHRIFT, nullptr);
  EXPECT_FALSE(changedBeforeBit0);
  EXPECT_TRUE(state->VERAND);
  EXPECT_TRUE(state->VERANDERT);
}

TEST_F(ProgramIoTest, TheMenusMoveTheMarkRoundByTheKeyCodeAndEscChangesNothing) {
  struct Case {
    uint8_t mode;
    int column, entries;
    std::vector<std::pair<bool, uint8_t>> keys;  // extended, code
    std::vector<std::vector<int>> marks;         // after the menu shows, then after each key
  };
  const std::vector<Case> cases = {
      {key::F8, 35, 4, {{true, key::UP}, {true, key::DOWN}, {true, key::UP}, {true, key::UP}, {false, 'P'}, {false, 'H'}},
       {{1}, {4}, {1}, {4}, {3}, {4}, {3}}},
      {key::F7, 30, 3, {{true, key::UP}, {false, 'P'}, {true, key::DOWN}, {true, key::DOWN}, {true, key::DOWN}},
       {{1}, {3}, {1}, {2}, {3}, {1}}},
  };
  paint();
  const auto clean = gridArea();
  std::vector<std::vector<std::vector<int>>> seen(cases.size());
  bool restored = false;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    host.extended(cases[c].mode);
    named("X");
    const auto probe = [&, c] { host.then([&, c] { seen[c].push_back(marks(cases[c].column, cases[c].entries)); }); };
    probe();
    for (const auto& [extended, code] : cases[c].keys) {
      extended ? host.extended(code) : host.key(code);
      probe();
    }
    host.key(key::ESC);
  }
  host.then([&] { restored = gridArea() == clean; });
  edit();
  for (std::size_t c = 0; c < cases.size(); ++c) EXPECT_EQ(seen[c], cases[c].marks) << c;
  EXPECT_TRUE(restored);
  EXPECT_EQ(species()->SENSOREN, nullptr);
  EXPECT_EQ(state->BYTEHANDLE, nullptr);
  EXPECT_FALSE(state->VERAND);
}

TEST_F(ProgramIoTest, ACancelledNameDialogChangesNothing) {
  paint();
  const auto clean = gridArea();
  const std::size_t blocks = machine->heap.liveBlocks();
  host.extended(key::F8).key(key::ENTER).type("OUT").key(key::ESC);
  host.extended(key::F7).key(key::ENTER).key(key::ESC);
  host.key(key::ENTER).key(key::ESC);  // no group started: the next Enter asks again
  edit();
  EXPECT_EQ(machine->heap.liveBlocks(), blocks);
  EXPECT_EQ(state->BYTEHANDLE, nullptr);
  EXPECT_EQ(species()->SENSOREN, nullptr);
  EXPECT_EQ(gridArea(), clean);
}

TEST_F(ProgramIoTest, PortAndKeyInputGroups) {
  IOZ old = addItem(ARTEN::BYT, "7DATA", 0, 0);
  paint();
  std::string proposal, shortName;
  host.extended(key::F7);
  named("pa");  // on an existing sensor: a new group, the sensor stays
  host.extended(key::DOWN).key(key::ENTER).type("888").key(key::ENTER);
  host.key(key::ENTER).extended(key::RIGHT);  // the occupied cell: passed over, bit 7 still to come
  for (int bit = 7; bit >= 0; --bit) host.key(key::ENTER).extended(key::RIGHT);
  host.then([&] { shortName = row(4, 8, 6); });
  host.extended(key::DOWN);
  for (int i = 0; i < 9; ++i) host.extended(key::LEFT);
  named("taste");
  host.extended(key::DOWN).extended(key::DOWN).key(key::ENTER);
  eightBits();
  named("PB");
  host.extended(key::DOWN).key(key::ENTER).then([&] { proposal = row(13, 22, 6); }).type("65535").key(key::ENTER);
  eightBits();
  edit();
  EXPECT_EQ(shortName, "[7PA ]");
  EXPECT_EQ(proposal, "   888");  // the port dialog starts from the last port number
  EXPECT_EQ(old->NAME.str(), "7DATA");
  EXPECT_EQ(old->ART, ARTEN::BYT);
  std::map<std::string, std::vector<std::tuple<int, int, ARTEN, int>>> groups;
  for (IOZ i : items())
    if (i != old) groups[i->NAME.str().substr(1)].emplace_back(i->X, i->Y, i->ART, i->ART == ARTEN::TASTE ? 0 : i->NUMMER);
  ASSERT_EQ(groups.size(), 3u);
  const auto group = [](int y, ARTEN kind, int number, int firstColumn) {
    std::vector<std::tuple<int, int, ARTEN, int>> out;
    for (int x = firstColumn + 7; x >= firstColumn; --x) out.emplace_back(x, y, kind, number);
    return out;
  };
  EXPECT_EQ(groups["PA        "], group(0, ARTEN::POR, 888, 1));
  EXPECT_EQ(groups["TASTE     "], group(1, ARTEN::TASTE, 0, 0));
  EXPECT_EQ(groups["PB        "], group(2, ARTEN::POR, 65535, 0));
  EXPECT_EQ(itemAt(1, 0)->NAME.str(), "7PA        ");
  EXPECT_EQ(itemAt(8, 0)->NAME.str(), "0PA        ");
  EXPECT_EQ(state->BYTEHANDLE, nullptr);
  EXPECT_TRUE(state->VERANDERT);
}

// Ins places the bits still to come in one step, from the cursor cell to the right, passing over
// occupied cells; the whole group is one step for undo.
TEST_F(ProgramIoTest, InsPlacesTheGroupInARowInOneStep) {
  addItem(ARTEN::LAUT, "TON", 3, 0);
  paint();
  std::string shown, head1;
  std::size_t afterUndo = 0;
  host.extended(key::F7);
  named("taste");
  host.extended(key::DOWN).extended(key::DOWN).key(key::ENTER);  // Taste
  host.key(key::ENTER).extended(key::RIGHT);                     // bit 7 by hand
  host.extended(key::INS).then([&] {
    shown = row(4, 0, 80);
    head1 = head();
  });
  host.key(UNDO_KEY).then([&] { afterUndo = items().size(); });
  host.key(REDO_KEY);
  edit();
  EXPECT_EQ(shown, "[7TAS]  [6TAS]  [5TAS]  {TON}   [4TAS]  [3TAS]  [2TAS]  [1TAS]  [0TAS]     .    ");
  EXPECT_EQ(head1, "Editor");
  EXPECT_EQ(afterUndo, 1u);
  ASSERT_EQ(items().size(), 9u);
  for (int bit = 7; bit >= 0; --bit) {
    IOZ item = itemAt(static_cast<int16_t>(bit >= 5 ? 7 - bit : 8 - bit), 0);
    ASSERT_NE(item, nullptr) << bit;
    EXPECT_EQ(item->NAME.str(), std::to_string(bit) + "TASTE     ");
    EXPECT_EQ(item->ART, ARTEN::TASTE);
  }
  EXPECT_EQ(state->SEITENX, 1);  // the cursor stays on the start cell
  EXPECT_TRUE(state->VERAND);
}

// The mouse in the menus: a click marks an entry, a double click takes it; a click off the box does
// nothing.
TEST_F(ProgramIoTest, AClickMarksAMenuEntryAndADoubleClickTakesIt) {
  using Kind = MouseEvent::Kind;
  paint();
  std::vector<int> marked;
  host.extended(key::F7);
  named("taste");
  host.mouse({Kind::CLICK, MENU_COLUMN_OF_TEST + 3, 12});  // "Port"
  host.mouse({Kind::CLICK, 5, 13});                        // beside the box
  host.then([&] { marked = marks(30, 3); });
  host.mouse({Kind::DOUBLE_CLICK, MENU_COLUMN_OF_TEST + 3, 13});  // "Taste", taken
  host.extended(key::INS);
  edit();
  EXPECT_EQ(marked, std::vector<int>{2});
  ASSERT_EQ(items().size(), 8u);
  EXPECT_EQ(items()[0]->ART, ARTEN::TASTE);
}

// A new screen text starts light grey on black, not black on black.
TEST_F(ProgramIoTest, ANewScreenTextStartsLightGrey) {
  paint();
  std::string proposal;
  host.extended(key::F8);
  named("gruss");
  host.extended(key::DOWN).extended(key::DOWN).extended(key::DOWN).key(key::ENTER);
  host.key(key::ENTER).key(key::ENTER).type("hallo").key(key::ENTER);
  host.then([&] { proposal = row(13, 22, 6); }).key(key::ENTER);
  edit();
  EXPECT_EQ(proposal, "     7");
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0]->ATR, 7);
}

TEST_F(ProgramIoTest, TheLoudspeakerIsEditedInPlace) {
  paint();
  std::vector<int> firstMark;
  std::string newProposal, proposal, cell;
  host.extended(key::F8);
  named("ton");
  host.extended(key::DOWN).extended(key::DOWN).key(key::ENTER);
  host.then([&] { newProposal = row(13, 22, 6); }).type("440").key(key::ENTER);
  host.then([&] { cell = row(4, 0, 6); });
  host.key(key::ENTER).key(key::ENTER).then([&] { firstMark = marks(35, 4); }).key(key::ENTER);
  host.then([&] { proposal = row(13, 22, 6); }).type("880").key(key::ENTER);
  edit();
  ASSERT_EQ(items().size(), 1u);
  IOZ ton = items()[0];
  EXPECT_EQ(ton->ART, ARTEN::LAUT);
  EXPECT_EQ(ton->NUMMER, 880);
  EXPECT_EQ(ton->NAME.str(), "TON     ");  // the dialog cuts the proposal after its first blank
  EXPECT_EQ(cell, "{TON }");
  EXPECT_EQ(firstMark, (std::vector<int>{3}));
  EXPECT_EQ(newProposal, "     0");  // a new record starts from zero
  EXPECT_EQ(proposal, "   440");
  EXPECT_TRUE(state->VERAND);
  EXPECT_TRUE(state->VERANDERT);
  EXPECT_EQ(state->BYTEHANDLE, nullptr);
}

TEST_F(ProgramIoTest, TheScreenTextAsksForItsPlaceTextAndAttribute) {
  paint();
  std::vector<std::string> titles;
  const auto title = [&] { host.then([&] { titles.push_back(row(12, 20, 37)); }); };
  host.extended(key::F8);
  named("gruss");
  host.extended(key::DOWN).extended(key::DOWN).extended(key::DOWN).key(key::ENTER);
  title();
  host.type("80").key(key::ENTER).type("79").key(key::ENTER);  // 80 is refused in the same box
  title();
  host.type("24").key(key::ENTER);
  title();
  host.type("hallo welt").key(key::ENTER);
  title();
  host.type("$70").key(key::ENTER);
  edit();
  ASSERT_EQ(items().size(), 1u);
  IOZ text = items()[0];
  EXPECT_EQ(text->ART, ARTEN::BILD);
  EXPECT_EQ(text->XPOS, 79);
  EXPECT_EQ(text->YPOS, 24);
  EXPECT_EQ(text->TEXT.str(), "HALLO ");
  EXPECT_EQ(text->ATR, 112);
  EXPECT_EQ(text->NAME.str(), "GRUSS     ");
  EXPECT_EQ(row(4, 0, 6), "{GRUS}");
  EXPECT_EQ(titles, (std::vector<std::string>{boxTop("X-Koordinate"), boxTop("Y-Koordinate"), boxTop("Text"),
                                              boxTop("Attribut")}));
}

TEST_F(ProgramIoTest, EscInANumberDialogLeavesTheFieldAsItWas) {
  IOZ text = addItem(ARTEN::BILD, "GRUSS", 0, 0);
  text->XPOS = 7;
  text->YPOS = 5;
  text->TEXT = "ALT";
  text->ATR = 9;
  IOZ ton = addItem(ARTEN::LAUT, "TON", 1, 0);
  ton->NUMMER = 440;
  paint();
  host.extended(key::F8).key(key::ENTER).key(key::ENTER).key(key::ENTER);  // name and entry kept
  host.type("100 ").key(key::ESC);   // X: a number outside the bounds, then Esc
  host.type("12 ").key(key::ESC);    // Y: a number inside the bounds, then Esc
  host.type("NEU").key(key::ESC);    // the text dialog gives back the old text
  host.key(key::ESC);                // the attribute: Esc alone
  host.extended(key::RIGHT).key(key::ENTER).key(key::ENTER).key(key::ENTER).type("-5 ").key(key::ESC);
  host.extended(key::F7).extended(key::DOWN).extended(key::DOWN);  // a port group below: number 888
  named("p");
  host.extended(key::DOWN).key(key::ENTER).type("888").key(key::ENTER).extended(key::INS);
  host.extended(key::DOWN);  // the next port group: its number dialog left with Esc
  named("q");
  host.extended(key::DOWN).key(key::ENTER).type("5 ").key(key::ESC).extended(key::INS);
  edit();
  int portBits = 0;
  for (IOZ bit : items()) {
    if (bit->ART != ARTEN::POR) continue;
    ++portBits;
    EXPECT_EQ(bit->NUMMER, 888) << bit->NAME.str();
  }
  EXPECT_EQ(portBits, 16);
  EXPECT_EQ(text->XPOS, 7);
  EXPECT_EQ(text->YPOS, 5);
  EXPECT_EQ(text->TEXT.str(), "ALT");
  EXPECT_EQ(text->ATR, 9);
  EXPECT_EQ(ton->NUMMER, 440);
}

TEST_F(ProgramIoTest, TheOutputMenuOnAnElementOfAnotherKind) {
  addItem(ARTEN::POR, "0P", 0, 0);
  addItem(ARTEN::TASTE, "0T", 1, 0);
  paint();
  std::vector<std::vector<int>> firstMarks;
  const auto probe = [&] { host.then([&] { firstMarks.push_back(marks(35, 4)); }); };
  host.extended(key::F8).key(key::ENTER).key(key::ENTER);
  probe();  // none chosen yet: the first entry
  host.extended(key::DOWN).extended(key::DOWN).key(key::ENTER).type("1").key(key::ENTER);
  host.extended(key::RIGHT).key(key::ENTER).key(key::ENTER);
  probe();  // the entry chosen last
  host.key(key::ESC);
  edit();
  EXPECT_EQ(firstMarks, (std::vector<std::vector<int>>{{1}, {3}}));
  EXPECT_EQ(itemAt(0, 0)->ART, ARTEN::LAUT);  // the port sensor became the loudspeaker
  EXPECT_EQ(itemAt(0, 0)->NUMMER, 1);
  EXPECT_EQ(itemAt(1, 0)->ART, ARTEN::TASTE);
}

// What the file keeps of the inputs and outputs, and the byte records regrouped by name on loading.
TEST_F(ProgramIoTest, AProgramSpeciesGoesThroughItsFile) {
  paint();
  host.extended(key::F8);
  named("out");
  host.key(key::ENTER);
  eightBits();
  host.extended(key::F7);
  named("pa");
  host.extended(key::DOWN).key(key::ENTER).type("888").key(key::ENTER);
  eightBits();
  named("k");
  host.extended(key::UP).key(key::ENTER);  // Up from Byte wraps to Taste
  eightBits();
  named("inp");
  host.key(key::ENTER);
  eightBits();
  host.extended(key::F8);
  named("ton");
  host.extended(key::DOWN).extended(key::DOWN).key(key::ENTER).type("440").key(key::ENTER);
  host.extended(key::RIGHT);
  named("bild");
  host.extended(key::UP).key(key::ENTER).type("5").key(key::ENTER).type("6").key(key::ENTER);
  host.type("hallo").key(key::ENTER).type("112").key(key::ENTER);
  edit();

  using Item = std::tuple<std::string, ARTEN, int, int, int, int, int, std::string, int>;
  const auto snapshot = [&] {
    std::vector<Item> out;
    for (IOZ i : items()) {
      const bool port = i->ART == ARTEN::POR || i->ART == ARTEN::PORTAUS || i->ART == ARTEN::LAUT;
      const bool screen = i->ART == ARTEN::BILD;
      out.emplace_back(i->NAME.str(), i->ART, i->X, i->Y, port ? i->NUMMER : -1, screen ? i->XPOS : -1,
                       screen ? i->YPOS : -1, screen ? i->TEXT.str() : "", screen ? i->ATR : -1);
    }
    return out;
  };
  // The bit items of each byte name, by their byte record.
  const auto byteGroups = [&] {
    std::map<std::string, std::set<BYTEZ>> out;
    for (IOZ i : items())
      if (i->ART == ARTEN::BYT || i->ART == ARTEN::BYTAUS) out[i->NAME.str().substr(1)].insert(i->BYTEHAND);
    return out;
  };
  const std::vector<Item> before = snapshot();
  ASSERT_EQ(before.size(), 34u);
  EXPECT_EQ(byteRecords(), 2);
  SAVEQUORB();
  LADEQUORB();
  EXPECT_FALSE(species()->QUORBART);
  EXPECT_EQ(snapshot(), before);
  const auto groups = byteGroups();
  ASSERT_EQ(groups.size(), 2u);
  std::set<BYTEZ> records;
  for (const auto& [name, group] : groups) {
    ASSERT_EQ(group.size(), 1u) << name;
    records.insert(*group.begin());
  }
  EXPECT_EQ(records.size(), 2u);
  for (BYTEZ b : records) {
    bool listed = false;
    for (BYTEZ l = state->BYTEHANDLE; l != nullptr; l = l->WEITER) listed = listed || l == b;
    EXPECT_TRUE(listed);
  }
}

}  // namespace
}  // namespace quorb::test
