// The options screen of QUORB.OVR, driven through the whole program with the real module loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "shell/settings_file.h"
#include "support/machine_fixture.h"
#include "toolkit/keys.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// The entries, in the order Up and Down walk them.
enum Entry { LEVEL1 = 0, LEVEL9 = 8, DELETION = 9, KEY_NAMES, NORMAL_TEXT, DIALOGS, CURSOR_COLOUR, BLINK_PERIOD };

// The highlight marker of each entry.
struct Place {
  // Character cell on the 80 by 25 screen, counted from 0.
  int column, row;
};
// The screen groups the entries in blocks, so the row isn't simply the entry number. Levels take
// rows 4 to 12, deletion row 14 below the separator, the three text attributes rows 4 to 6 on the
// right, and the two cursor entries rows 10 and 11. BLINK_PERIOD, for example, gives 10 + 14 - 13
// = 11.
Place markerOf(int entry) {
  if (entry < DELETION) return {2, 4 + entry};
  if (entry == DELETION) return {2, 14};
  if (entry <= DIALOGS) return {47, 4 + entry - KEY_NAMES};
  return {47, 10 + entry - CURSOR_COLOUR};
}

// Where the screen shows its parts.
constexpr int BLINK_SAMPLE_COLUMN = 70, BLINK_SAMPLE_ROW = 13;
constexpr int LEVEL_SAMPLE_COLUMN = 13;  // row 3 + level

// The settings file expected when nothing was changed. Tests compare it byte for byte with
// QUORB.PCK, or alter single bytes of it to prepare a start. The three TEXT values are set on top
// of setSettingsDefaults and are the ones F5 and F6 are expected to bring back.
std::vector<uint8_t> defaultRecord(const std::string& name = "UNBENANNT") {
  PICKTYP pick;
  pick.QUORB = name;
  setSettingsDefaults(pick);
  pick.TEXT[1] = 10;
  pick.TEXT[2] = 6;
  pick.TEXT[3] = 112;
  return encodeSettings(pick);
}

// ANT: neurodes on (0, 0) and (1, 0) with an exciting arrow from the first to the second.
std::vector<uint8_t> antFile() {
  // High byte first, so 2 becomes 0x00 0x02.
  const auto word = [](std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
  };
  // Shifting by 32768 maps the signed 16-bit range onto 0 to 65535: -32768 is stored as 0x0000 and
  // 0 as 0x8000.
  const auto integer = [&](std::vector<uint8_t>& out, int value) { word(out, value + 32768); };
  const auto line = [](std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(13);
    out.push_back(10);
  };
  std::vector<uint8_t> f;
  // The counts come before the records and must agree with what follows: two neurodes from the
  // loop below and one arrow.
  for (int count : {2, 1, 0, 0}) word(f, count);
  for (int x : {0, 1}) {
    f.push_back(2);
    integer(f, x);
    integer(f, 0);
  }
  // Start and end of the arrow as x, y pairs: from (0, 0) to (1, 0).
  for (int v : {0, 0, 1, 0}) integer(f, v);
  f.push_back(1);  // exciting
  f.push_back(1);  // a creature
  line(f, "ANT");
  line(f, "UNBEKANNT");
  line(f, "UNBEKANNT");
  word(f, 2);
  word(f, 2);
  integer(f, 0);
  integer(f, 0);
  f.push_back(0);
  f.push_back(0);
  return f;
}

// Tests describe a session in advance: keys and checks are queued on host in the order they are to
// happen, then runQuorb() plays them. What a check sees on the screen is therefore the result of
// all keys queued before it. The checks store into locals of the test, and the expectations follow
// after the run.
class OptionsTest : public ProgramFixture {
 protected:
  // Starts from the menu, so a script still on the options screen needs one more Esc before it.
  void leave() { host.key(key::ESC).type("J"); }
  // Runs `check` once the keys before it are handled, while the program waits for the next one.
  void then(std::function<void()> check) { host.idle(1).then(std::move(check)); }
  // For keys that arrive as extended scan codes, such as arrows and function keys; Enter and Esc
  // go through host.key instead.
  void press(uint8_t scanCode, int times = 1) {
    for (int i = 0; i < times; ++i) host.extended(scanCode);
  }
  // Expects the number dialog to be open already. A refused number leaves it open, so two calls in
  // a row test a refusal and the retry.
  void typeNumber(const std::string& digits) { host.type(digits).key(key::ENTER); }
  // A fresh program state for another run on the same machine and directory.
  void restart() {
    // Reset first, so that the old program state is gone before the new one is constructed.
    state.reset();
    state = std::make_unique<QUORBBIB>();
  }
  std::string panelTitle() const { return row(16); }
  // Counts the marker glyph over all columns of rows 3 to 15, the area above the panel. A marker
  // left behind at the previous entry makes the count 2 and fails, even if the new one is in the
  // right place.
  bool onlyMarkerAt(Place p) const {
    int markers = 0;
    for (int r = 3; r <= 15; ++r)
      for (int c = 0; c < 80; ++c) markers += machine->screen.character(c, r) == 16;  // ►
    return markers == 1 && machine->screen.character(p.column, p.row) == 16;
  }
};

TEST_F(OptionsTest, F2OpensTheOptionsScreenWithItsBarBoxesAndSamples) {
  std::vector<std::string> rows(25);
  std::vector<int> levelSamples;
  std::vector<int> looks;
  host.extended(key::F2);
  then([&] {
    for (int r = 0; r < 25; ++r) rows[static_cast<std::size_t>(r)] = rowTrimmed(r);
    // Row 0 is cut to 41 columns, so whatever stands further right has no influence on the
    // comparison.
    rows[0] = row(0, 0, 41);
    for (int k = 1; k <= 9; ++k) levelSamples.push_back(attributeAt(LEVEL_SAMPLE_COLUMN, 3 + k));
    looks = {attributeAt(3, 4),  attributeAt(3, 5),  attributeAt(0, 3),  attributeAt(63, 4),
             attributeAt(66, 4), attributeAt(64, 5), attributeAt(64, 6), attributeAt(65, 10)};
  });
  // This Esc goes back to the menu, and leave() then quits from there.
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);

  EXPECT_EQ(rows[0], "ESC <── zurück             Optionen      ");
  EXPECT_EQ(rows[1], "F1 Hilfe        F3 Zahl         F5 Standard     F7 Evolution");
  EXPECT_EQ(rows[2], "F2 Blinken                      F6 Alle Standard");
  EXPECT_EQ(rows[3], "╔═════════════ Pfeilattribute ═════════════╗ ╔═════════ Textattribute ═════════╗");
  EXPECT_EQ(rows[4], "║ ►Ebene 1   ───────>  einzelner Pfeil     ║ ║  Tastennamen    F1 Hilfe        ║");
  EXPECT_EQ(rows[5], "║  Ebene 2   ───────>  2 Pfeile überlagert ║ ║  Normaler Text   Haupt Menü     ║");
  EXPECT_EQ(rows[6], "║  Ebene 3   ───────>  3 Pfeile überlagert ║ ║  Dialogboxen     ║ Ja/Nein ║    ║");
  EXPECT_EQ(rows[10], "║  Ebene 7   ───────>  7 Pfeile überlagert ║ ║  Cursorfarbe      .             ║");
  EXPECT_EQ(rows[11], "║  Ebene 8   ───────>  8 Pfeile überlagert ║ ║  Blinkdauer     25 Durchläufe   ║");
  EXPECT_EQ(rows[12], "║  Ebene 9   ───────>  aktiv (Simulation)  ║ ║                                 ║");
  EXPECT_EQ(rows[13], "╟──────────────────────────────────────────╢ ║  So blinkt er:     .   .   .    ║");
  EXPECT_EQ(rows[14], "║  Pfeile sofort löschen: Ja               ║ ║                                 ║");
  EXPECT_EQ(rows[16], "╔══════════════════════════════════ Ebene 1 ═══════════════════════════════════╗");
  EXPECT_EQ(rows[17], "║ Vordergrund   ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  Grün           ║");
  EXPECT_EQ(rows[18], "║                     ▲                                                        ║");
  EXPECT_EQ(rows[19], "║ Hintergrund   ■  ■  ■  ■  ■  ■  ■  ■  Schwarz                                ║");
  EXPECT_EQ(rows[21], "║ Blinken: Nein     Wert:   2     Muster:  ───────>                            ║");
  EXPECT_EQ(rows[22], "║ Farbe eines Pfeils, der allein in seinem Feld liegt.                         ║");
  EXPECT_EQ(rows[24], " ↑↓ Eintrag   ←→ Vordergrund   Bild↑↓ Hintergrund   Enter Zahl");
  // Levels 1 to 8 come in pairs of a dark colour and the same colour with the intensity bit 8
  // added: 2 and 10, 3 and 11, and so on. Level 9 is black on light grey, 0x70 = 112.
  EXPECT_EQ(levelSamples, (std::vector<int>{2, 10, 3, 11, 4, 12, 5, 13, 112}));
  // Highlighted and plain names, the box, key name and label of the bar sample, the title sample,
  // the dialog sample, the cursor sample.
  EXPECT_EQ(looks, (std::vector<int>{10, 112, 112, 10, 6, 6, 112, 112}));
  EXPECT_EQ(state->FENST, nullptr);
}

TEST_F(OptionsTest, F1ShowsTheHelpPageOfTheOptionsAndEscReturnsToThem) {
  // The program runs in the test's own directory, so the help file has to be copied there before
  // the run.
  std::filesystem::copy_file(std::filesystem::path(QUORB_BUILD_DIR) / "quorb.hlp", directory / "quorb.hlp");
  std::string help, back;
  host.extended(key::F2).extended(key::F1);
  then([&] { help = row(6, 16, 12); });
  // Closes only the help page. The next check finds the options bar again, and it takes a second
  // Esc to reach the menu.
  host.key(key::ESC);
  then([&] { back = row(0, 0, 41); });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(help, " Die Optione");
  EXPECT_EQ(back, "ESC <── zurück             Optionen      ");
}

// Each case starts with ATRI[1] = 2. The foreground is in the low four bits, the background in
// bits 4 to 6 and blinking in bit 7, and each part wraps without touching the others: three steps
// left go 1, 0, 15, fourteen steps right end at 0, and PgDn from background 0 gives 7, hence 0x72.
TEST_F(OptionsTest, AttributeKeysChangeTheSelectedAttributeAndItsSampleAtOnce) {
  const struct {
    const char* keys;
    std::function<void()> script;
    int expected;
  } cases[] = {
      {"Right", [&] { press(key::RIGHT); }, 3},
      {"Left three times wraps", [&] { press(key::LEFT, 3); }, 15},
      {"Right past white wraps", [&] { press(key::RIGHT, 14); }, 0},
      {"PgUp", [&] { press(key::PGUP); }, 0x12},
      {"PgDn wraps", [&] { press(key::PGDN); }, 0x72},
      {"F2", [&] { press(key::F2); }, 0x82},
      {"F2 twice", [&] { press(key::F2, 2); }, 2},
      {"Enter and a number", [&] { host.key(key::ENTER); typeNumber("200"); }, 200},
      {"F3 and a hexadecimal number", [&] { press(key::F3); typeNumber("$1F"); }, 31},
      {"out of range, then valid", [&] { host.key(key::ENTER); typeNumber("256"); typeNumber("7"); }, 7},
      {"Enter and Esc", [&] { host.key(key::ENTER).type("9").key(key::ESC); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    restart();
    // The previous case saved its colour on leaving. Without the removal this run would start from
    // that value and not from 2.
    fs::remove(directory / "QUORB.PCK");
    int sample = -1;
    std::string panel;
    host.extended(key::F2);
    c.script();
    // Queued before the Esc, so it shows that sample and panel follow the key while the options
    // screen is still open.
    then([&] {
      sample = attributeAt(LEVEL_SAMPLE_COLUMN, 4);
      panel = row(21);
    });
    host.key(key::ESC);
    leave();
    EXPECT_EQ(runQuorb(), 0);
    EXPECT_EQ(state->PICKVA.ATRI[1], c.expected);
    EXPECT_EQ(sample, c.expected);
    char value[16];
    // The number is right-aligned in three places, as in "Wert:   2", so a digit left over from a
    // longer value would be noticed.
    std::snprintf(value, sizeof value, "Wert: %3d", c.expected);
    EXPECT_NE(panel.find(value), std::string::npos) << panel;
    // Bit 7 decides the word: 200 is 0xC8 and blinks, 0x72 doesn't.
    EXPECT_NE(panel.find(c.expected & 0x80 ? "Blinken: Ja" : "Blinken: Nein"), std::string::npos) << panel;
    // ATRI[1] is stored at offset 21, and the further levels follow it byte by byte up to ATRI[9]
    // at 29.
    EXPECT_EQ(fileBytes("QUORB.PCK")[21], c.expected);
  }
}

TEST_F(OptionsTest, TheColourRowsShowEveryChoiceAsItWillLookAndMarkTheCurrentOne) {
  std::vector<std::vector<int>> swatches(2);
  std::string markers;
  std::string names;
  host.extended(key::F2).extended(key::PGUP).extended(key::RIGHT);  // ATRI[1] = 0x13: cyan on blue
  then([&] {
    // The swatches are three columns apart, starting at column 16.
    for (int colour = 0; colour < 16; ++colour) swatches[0].push_back(attributeAt(16 + 3 * colour, 17));
    for (int colour = 0; colour < 8; ++colour) swatches[1].push_back(attributeAt(16 + 3 * colour, 19));
    markers = row(18, 15, 48) + "|" + row(20, 15, 24);
    names = row(17, 64, 11) + "|" + row(19, 40, 11);
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  // A foreground swatch keeps the current background 1 and varies the low bits; a background
  // swatch keeps the current foreground 3 and varies bits 4 to 6. Colour 5 is thus 0x15 in the
  // upper row and 0x53 in the lower.
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(swatches[0][colour], 0x10 | colour);
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(swatches[1][colour], (colour << 4) | 3);
  // The strings start at column 15. Foreground 3 has its swatch at column 16 + 9 = 25, which
  // leaves 10 blanks before the marker; background 1 is at column 19, which leaves 4.
  EXPECT_EQ(markers, std::string(10, ' ') + "▲" + std::string(37, ' ') + "|    ▲" + std::string(19, ' '));
  EXPECT_EQ(names, "Türkis     |Blau       ");
}

TEST_F(OptionsTest, AnArrowColourThatHidesTheOverlapsIsNamedUnderTheChoice) {
  // One step right turns level 1 from 2 into 3, the default of level 3, and 6 is the colour of
  // normal text. Seven steps up from entry 0 wrap to entry 8, level 9, where the same 6 brings no
  // warning but the usual explanation.
  const struct {
    const char* keys;
    std::function<void()> script;
    const char* shown;
  } cases[] = {
      {"none", [] {}, "Farbe eines Pfeils, der allein in seinem Feld liegt."},
      {"the colour of level 3", [&] { press(key::RIGHT); },
       "Gleiche Farbe wie Ebene 3: die Zahl der Pfeile ist nicht mehr zu erkennen."},
      {"the colour of normal text", [&] { host.key(key::ENTER); typeNumber("6"); },
       "Gleiche Farbe wie normaler Text: Punkte und Neuroden zählen als Ebene 1."},
      {"level 9 in normal text", [&] { press(key::UP, 7); host.key(key::ENTER); typeNumber("6"); },
       "Aktive Pfeile in der Simulation, und Felder mit 9 überlagerten Pfeilen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    restart();
    // Otherwise the colour saved by the previous case would still be in effect and could cause its
    // own message.
    fs::remove(directory / "QUORB.PCK");
    std::string shown;
    host.extended(key::F2);
    c.script();
    then([&] { shown = row(22, 2, 76); });
    host.key(key::ESC);
    leave();
    EXPECT_EQ(runQuorb(), 0);
    // Padding must fill 76 screen cells, not 76 bytes. An umlaut takes two bytes in UTF-8 but one
    // in code page 437, so the length is measured after conversion. The padding also proves that
    // no rest of a longer message remains.
    EXPECT_EQ(shown, c.shown + std::string(76 - cp437FromUtf8(c.shown).size(), ' '));
  }
}

TEST_F(OptionsTest, UpAndDownWalkTheEntriesRoundAndTheBarAndPanelFollow) {
  // The steps build on each other: entries 1, 9, 10, 14, then Down wraps to 0, Up wraps back to
  // 14, and one more Up reaches 13. The bar text for F2 depends on the entry and is blank for the
  // blink period, where F2 has no function.
  const struct {
    uint8_t key;
    int times;
    int entry;
    const char* title;
    const char* f2;
  } steps[] = {
      {key::DOWN, 1, 1, " Ebene 2 ", "F2 Blinken"},
      {key::DOWN, 8, DELETION, " Pfeile sofort löschen ", "F2 Ja/Nein"},
      {key::DOWN, 1, KEY_NAMES, " Tastennamen ", "F2 Blinken"},
      {key::DOWN, 4, BLINK_PERIOD, " Blinkdauer ", "          "},
      {key::DOWN, 1, LEVEL1, " Ebene 1 ", "F2 Blinken"},
      {key::UP, 1, BLINK_PERIOD, " Blinkdauer ", "          "},
      {key::UP, 1, CURSOR_COLOUR, " Cursorfarbe ", "F2 Blinken"},
  };
  std::vector<bool> marked;
  std::vector<std::string> titles, bars;
  std::vector<int> highlights;
  host.extended(key::F2);
  for (const auto& s : steps) {
    press(s.key, s.times);
    // The step is copied into the check, because the check runs inside runQuorb(), long after this
    // loop has ended.
    then([&, s] {
      const Place p = markerOf(s.entry);
      marked.push_back(onlyMarkerAt(p));
      titles.push_back(panelTitle());
      bars.push_back(row(2, 0, 10));
      // The cell right of the marker is the first letter of the entry's name, which takes the key
      // name colour 10 while it is selected.
      highlights.push_back(attributeAt(p.column + 1, p.row));
    });
  }
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  // Ends the test if some check didn't run, since the loop below indexes the vectors by step.
  ASSERT_EQ(marked.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(marked[i]);
    EXPECT_NE(titles[i].find(steps[i].title), std::string::npos) << titles[i];
    EXPECT_EQ(bars[i], steps[i].f2);
    EXPECT_EQ(highlights[i], 10);
  }
}

TEST_F(OptionsTest, TextAttributesChangeTheBarTheBoxesAndTheDialogsAtOnce) {
  std::vector<int> keyNames, normalText, boxes, menu;
  host.extended(key::F2);
  press(key::DOWN, KEY_NAMES);
  // The entries KEY_NAMES, NORMAL_TEXT and DIALOGS follow each other, so one Down leads from each
  // change to the next. Every group of cells is read right after its own change, before the next
  // key is queued.
  press(key::RIGHT);  // TEXT[1] = 11
  then([&] {
    keyNames = {attributeAt(0, 0), attributeAt(0, 2), attributeAt(32, 1), attributeAt(48, 4), attributeAt(1, 24)};
  });
  press(key::DOWN);
  press(key::PGUP);  // TEXT[2] = 0x16
  then([&] {
    normalText = {attributeAt(4, 0), attributeAt(2, 2), attributeAt(46, 0), attributeAt(44, 8), attributeAt(5, 24)};
  });
  press(key::DOWN);
  press(key::PGDN);  // TEXT[3] = 0x60
  then([&] { boxes = {attributeAt(0, 3), attributeAt(45, 9), attributeAt(0, 23)}; });
  // Opens the number dialog, which is itself a sample of the dialog colour just chosen.
  host.key(key::ENTER);
  then([&] { boxes.push_back(attributeAt(20, 12)); });  // the number dialog
  // The first Esc closes the number dialog, the second leaves the options.
  host.key(key::ESC);
  host.key(key::ESC);
  then([&] { menu = {attributeAt(0, 1), attributeAt(3, 1), attributeAt(0, 0)}; });
  // leave() isn't used here, because the quit box has to be read between Esc and J.
  host.key(key::ESC);
  then([&] { menu.push_back(attributeAt(20, 15)); });  // the quit box
  host.type("J");
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(keyNames, (std::vector<int>{11, 11, 11, 11, 11}));
  EXPECT_EQ(normalText, (std::vector<int>{0x16, 0x16, 0x16, 0x16, 0x16}));
  EXPECT_EQ(boxes, (std::vector<int>{0x60, 0x60, 0x60, 0x60}));
  EXPECT_EQ(menu, (std::vector<int>{11, 0x16, 11, 0x60}));
  EXPECT_EQ(state->PICKVA.TEXT[3], 0x60);  // Esc in the number dialog kept it
}

TEST_F(OptionsTest, TheSampleBlinksLikeTheEditorCursorWithItsAttributeAndPeriod) {
  // The sample's attribute after each waiting pass, from the first on.
  const auto record = [&](std::vector<int>& into, int passes) {
    for (int i = 0; i < passes; ++i)
      host.then([&into, this] { into.push_back(attributeAt(BLINK_SAMPLE_COLUMN, BLINK_SAMPLE_ROW)); });
  };
  std::vector<int> byDefault, changed;
  host.extended(key::F2);
  record(byDefault, 60);
  // Two steps up from entry 0 wrap past the blink period to the cursor colour.
  press(key::UP, 2);
  press(key::RIGHT);  // BLINKATT = 113
  press(key::DOWN);
  host.key(key::ENTER);
  typeNumber("3");
  // Leaving and reopening the screen starts the blinking afresh, so the second recording begins at
  // a known point of the cycle.
  host.key(key::ESC).extended(key::F2);
  record(changed, 10);
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);

  std::vector<int> expected(60, 6);
  // The first plain phase is one pass shorter than the period, and every later phase lasts the
  // full period. With 25 that is 24 passes of 6, then 25 of 112 at positions 24 to 48, then 6
  // again. With 3 it is two, three, three, and the start of the next phase.
  std::fill(expected.begin() + 24, expected.begin() + 49, 112);
  EXPECT_EQ(byDefault, expected);
  EXPECT_EQ(changed, (std::vector<int>{6, 6, 113, 113, 113, 6, 6, 6, 113, 113}));
}

TEST_F(OptionsTest, ImmediateDeletionIsASwitch) {
  // The value starts as true. Right, Left, F2 and Enter each turn it over, while PgUp and F3 leave
  // it as it is. Each expected value depends on the steps before it.
  const struct {
    uint8_t key;
    bool extended;
    bool expected;
  } steps[] = {{key::RIGHT, true, false}, {key::LEFT, true, true},  {key::F2, true, false},
               {key::ENTER, false, true}, {key::PGUP, true, true},  {key::F3, true, true}};
  std::vector<bool> values;
  std::vector<std::string> shown;
  host.extended(key::F2);
  press(key::DOWN, DELETION);
  for (const auto& s : steps) {
    // Enter is an ordinary key and the others are extended scan codes, so the step carries a flag
    // to select the right call.
    if (s.extended) host.extended(s.key); else host.key(s.key);
    then([&] {
      values.push_back(state->PICKVA.SOFORTLOSCHEN);
      shown.push_back(row(14, 26, 4) + "|" + row(17, 2, 27));
    });
  }
  // The steps end on true, which is the default. Turning it off once more makes the byte checked
  // in the file differ from an untouched one.
  host.extended(key::RIGHT).key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(values[i], steps[i].expected);
    // "Ja" is padded to the length of "Nein", which shows that switching back wipes the two
    // surplus letters.
    const std::string word = steps[i].expected ? "Ja  " : "Nein";
    EXPECT_EQ(shown[i], word + "|Pfeile sofort löschen: " + word);
  }
  EXPECT_EQ(fileBytes("QUORB.PCK")[107], 0);
}

TEST_F(OptionsTest, TheBlinkPeriodStepsWithinItsBoundsAndIsTyped) {
  // The steps run on from the default 25: arrows move by 1 and the page keys by 10, both stopping
  // at 0 and 255 without wrapping. Four times PgDn from 34 gives 24, 14, 4 and then 0. A typed 256
  // is refused, and 12 is taken from the dialog that stays open.
  const struct {
    std::function<void()> script;
    int expected;
  } steps[] = {
      {[&] { press(key::RIGHT); }, 26},
      {[&] { press(key::LEFT, 2); }, 24},
      {[&] { press(key::PGUP); }, 34},
      {[&] { press(key::PGDN, 4); }, 0},
      {[&] { press(key::LEFT); }, 0},
      {[&] { host.key(key::ENTER); typeNumber("255"); }, 255},
      {[&] { press(key::RIGHT); press(key::PGUP); }, 255},
      {[&] { press(key::F3); typeNumber("256"); typeNumber("12"); }, 12},
      {[&] { press(key::F2); }, 12},
  };
  std::vector<int> values;
  std::vector<std::string> shown;
  host.extended(key::F2);
  press(key::UP);
  for (const auto& s : steps) {
    s.script();
    then([&] {
      values.push_back(state->PICKVA.BLINK);
      shown.push_back(row(11, 63, 14));
    });
  }
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(values[i], steps[i].expected);
    char text[32];
    std::snprintf(text, sizeof text, "%d Durchläufe", steps[i].expected);
    // Only the start is compared, because the 14 cells fit the longest text, "255 Durchläufe", and
    // shorter ones leave cells over. Both strings are UTF-8, so the byte length of the text is the
    // right measure.
    EXPECT_EQ(shown[i].substr(0, std::strlen(text)), text);
  }
}

TEST_F(OptionsTest, F5PutsBackTheSelectedDefaultAndF6EveryDefault) {
  std::vector<uint8_t> changed = defaultRecord();
  // Offsets 21 to 34 hold the nine levels, the three text attributes, the blink period and the
  // cursor colour. With the deletion byte at 107, every setting changed on this screen starts away
  // from its default.
  for (int offset = 21; offset <= 34; ++offset) changed[static_cast<std::size_t>(offset)] = 0x1E;
  changed[107] = 0;
  writeFile("QUORB.PCK", changed);
  int afterF5 = -1, untouched = -1;
  host.extended(key::F2);
  press(key::DOWN, KEY_NAMES);
  press(key::F5);
  then([&] {
    afterF5 = state->PICKVA.TEXT[1];
    // F5 must act on the selected entry alone, so a level that was also altered has to keep 0x1E
    // until F6.
    untouched = state->PICKVA.ATRI[1];
  });
  press(key::F6);
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(afterF5, 10);
  EXPECT_EQ(untouched, 0x1E);
  EXPECT_EQ(fileBytes("QUORB.PCK"), defaultRecord());
}

TEST_F(OptionsTest, EscRestoresTheScreenBehindTheMenu) {
  std::vector<uint8_t> before, after;
  host.idle(1).then([&] { before = belowClock(); });
  host.extended(key::F2);
  // The changes are chosen so that the menu picture can stay the same: key names, normal text and
  // arrow colours are left alone, as the menu would show them. The path goes from entry 12 to 14
  // and back up to 9.
  press(key::DOWN, DIALOGS);
  press(key::RIGHT);  // a dialog colour, which nothing behind the menu shows
  press(key::DOWN, 2);
  press(key::RIGHT);
  press(key::UP, 5);
  press(key::RIGHT);  // immediate deletion off
  host.key(key::ESC);
  host.idle(1).then([&] { after = belowClock(); });
  leave();
  EXPECT_EQ(runQuorb(), 0);
  // Two empty pictures would compare equal and prove nothing.
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(after, before);
  EXPECT_EQ(state->FENST, nullptr);
  EXPECT_EQ(state->PICKVA.TEXT[3], 113);
  EXPECT_EQ(state->PICKVA.BLINK, 26);
  EXPECT_FALSE(state->PICKVA.SOFORTLOSCHEN);
}

TEST_F(OptionsTest, NewArrowColoursRepaintTheNetworkAndTheEditorDrawsOverlapsWithThem) {
  writeFile("ANT.QRB", antFile());
  // The name in the settings makes the program load ANT at the start, so the network is already
  // behind the menu before any key.
  writeFile("QUORB.PCK", defaultRecord("ANT"));
  std::vector<int> before, behindMenu, inEditor;
  std::string network;
  // Columns 6 and 7 of row 4 are the two cells of the arrow between the neurodes; column 0 belongs
  // to the first neurode and must keep the normal text colour 6.
  const auto arrowCells = [&] { return std::vector<int>{attributeAt(6, 4), attributeAt(7, 4), attributeAt(0, 4)}; };
  host.idle(1).then([&] { before = arrowCells(); });
  host.extended(key::F2);
  press(key::PGUP);  // ATRI[1] = 0x12
  press(key::DOWN);
  press(key::PGUP);  // ATRI[2] = 0x1A
  host.key(key::ESC);
  host.idle(1).then([&] {
    behindMenu = arrowCells();
    network = row(4, 0, 16);
  });
  // In the editor, an arrow back from (1, 0) to (0, 0) lies over both cells of the first one.
  host.extended(key::F3).extended(key::F6).extended(key::RIGHT).key(key::ENTER).extended(key::LEFT).key(key::ENTER);
  // Two arrows now share both cells, so they take the colour of level 2, 0x1A, where a single one
  // had 0x12.
  host.idle(1).then([&] { inEditor = arrowCells(); });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(before, (std::vector<int>{2, 2, 6}));
  EXPECT_EQ(network, "«   2»─>«   2»  ");
  EXPECT_EQ(behindMenu, (std::vector<int>{0x12, 0x12, 6}));
  EXPECT_EQ(inEditor, (std::vector<int>{0x1A, 0x1A, 6}));
}

TEST_F(OptionsTest, LeavingWritesTheSettingsAtTheirOffsetsAndANewStartUsesThem) {
  // One walk down the list changes a setting at each stop. The new values all differ from each
  // other and from the defaults, so two offsets swapped in the file can't go unnoticed.
  host.extended(key::F2);
  press(key::RIGHT);  // ATRI[1] = 3
  press(key::DOWN, 8);
  press(key::PGDN);  // ATRI[9] = 0x60
  press(key::DOWN);
  press(key::RIGHT);  // SOFORTLOSCHEN = false
  press(key::DOWN);
  press(key::LEFT);  // TEXT[1] = 9
  press(key::DOWN);
  press(key::RIGHT);  // TEXT[2] = 7
  press(key::DOWN);
  press(key::F2);  // TEXT[3] = 0xF0
  press(key::DOWN);
  host.key(key::ENTER);
  typeNumber("31");  // BLINKATT = 31
  press(key::DOWN);
  press(key::PGUP);  // BLINK = 35
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  // Starting from the default record also checks that no byte outside the listed offsets has
  // changed.
  std::vector<uint8_t> expected = defaultRecord();
  expected[21] = 3;
  expected[29] = 0x60;
  expected[30] = 9;
  expected[31] = 7;
  expected[32] = 0xF0;
  expected[33] = 35;
  expected[34] = 31;
  expected[107] = 0;
  const std::vector<uint8_t> written = fileBytes("QUORB.PCK");
  EXPECT_EQ(written, expected);

  // QUORB.PCK is deliberately left in place this time, since the second run has to take its
  // settings from it.
  restart();
  std::vector<int> menu, options;
  std::string shown;
  host.idle(1).then([&] { menu = {attributeAt(0, 1), attributeAt(3, 1), attributeAt(0, 0)}; });
  host.extended(key::F2);
  then([&] {
    // The last cell is the name of the selected entry, which shows the key name colour 9 and not
    // the level's own.
    options = {attributeAt(LEVEL_SAMPLE_COLUMN, 4), attributeAt(LEVEL_SAMPLE_COLUMN, 12), attributeAt(0, 3),
               attributeAt(65, 10), attributeAt(3, 4)};
    shown = row(14, 26, 4) + "|" + row(11, 63, 13);
  });
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(menu, (std::vector<int>{9, 7, 9}));
  EXPECT_EQ(options, (std::vector<int>{3, 0x60, 0xF0, 31, 9}));
  EXPECT_EQ(shown, "Nein|35 Durchläufe");
  // Opening and leaving the options without a change must write the same bytes again.
  EXPECT_EQ(fileBytes("QUORB.PCK"), written);
}

}  // namespace
}  // namespace quorb::test
