/*
 * Runs the text dialogs NAM, LESEN and ZAHL against a scripted host and checks the value they
 * return, how they ended and what they drew. A dialog call returns only when ENTER or ESC ends it,
 * so a test must queue its keys on the host before the call. What stands on the screen during the
 * dialog is captured in then() callbacks placed between the keys, because the box is gone once the
 * call returns. Colours and blink rate come from the shared state, which the fixture sets first.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/machine_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::test {
namespace {

class DialogTest : public MachineFixture {
 protected:
  DialogTest() {
    state->PICKVA.TEXT[1] = 10;
    state->PICKVA.TEXT[2] = 6;
    state->PICKVA.TEXT[3] = 112;
    state->PICKVA.BLINK = 25;
  }
  ScriptedHost& keys() { return host; }
};

// Name input through NAM, for a table of key scripts.
TEST_F(DialogTest, NamEditsTheProposal) {
  // The script is a plain function pointer, so its lambdas capture nothing and reach the host only
  // through their parameter.
  struct Case {
    const char* title;
    std::string proposal;
    void (*script)(ScriptedHost&);
    std::string result;
    bool cancelled;
  };
  // A letter as the first key replaces the proposal, while a cursor key first keeps it for
  // editing: two steps right in ALPHA, then X, overwrite the P and give ALXHA. Input is folded to
  // upper case, umlauts included, and ends at its first blank, so "my ant" becomes "MY ". ESC
  // gives the proposal back.
  const Case cases[] = {
      {"Laden", "UNBENANNT", [](ScriptedHost& h) { h.type("abc").key(key::ENTER); }, "ABC ", false},
      {"Laden", "ALPHA", [](ScriptedHost& h) { h.extended(key::RIGHT).extended(key::RIGHT).type("X").key(key::ENTER); },
       "ALXHA", false},
      {"Laden", "", [](ScriptedHost& h) { h.type("AB").key(key::BACKSPACE).key(key::ENTER); }, "A ", false},
      {"Laden", "", [](ScriptedHost& h) { h.type("my ant").key(key::ENTER); }, "MY ", false},
      {"Laden", "", [](ScriptedHost& h) { h.type("\x84\x94\x81").key(key::ENTER); }, "\x8E\x99\x9A ", false},
      {"Sensor", "", [](ScriptedHost& h) { h.type("a").key(key::ENTER); }, "A    ", false},
      {"Aktor", "", [](ScriptedHost& h) { h.type("LINKS").key(key::ENTER); }, "LINKS ", false},
      {"Laden", "ALT", [](ScriptedHost& h) { h.type("NEU").key(key::ESC); }, "ALT", true},
      {"Laden", "", [](ScriptedHost& h) { h.key(key::ENTER); }, " ", false},
      {"Pfad", "C:\\QUORB", [](ScriptedHost& h) { h.key(key::ENTER); }, "C:\\QUORB", false},
      {"Laden", "", [](ScriptedHost& h) { h.extended(key::F1).type("Q").key(key::ENTER); }, "Q ", false},
  };
  for (const Case& c : cases) {
    c.script(host);
    NAMEN value = c.proposal;
    bool cancelled = false;
    NAM(value, c.title, cancelled);
    EXPECT_EQ(value.str(), c.result) << c.title << " " << c.proposal;
    EXPECT_EQ(cancelled, c.cancelled) << c.title << " " << c.proposal;
    // One host serves all cases, so a key left unread here would be taken by the next case.
    EXPECT_TRUE(host.scriptDone());
  }
  EXPECT_EQ(state->FENST, nullptr);
}

// The cursor may stand one cell past a full field; what is typed there is neither kept nor shown,
// so that the field shows the name as it is taken.
TEST_F(DialogTest, NamShowsNoCharacterPastTheTwentyItKeeps) {
  std::string field;
  // The box starts at column 20 and its "║ Name: " takes eight cells, so the field starts at
  // column 28. Reading 22 cells covers the twenty of the field and two beyond it, where U or a
  // later letter would show.
  host.type("ABCDEFGHIJKLMNOPQRSTUVWXYZ").idle(1).then([&] { field = row(13, 28, 22); }).key(key::ENTER);
  NAMEN value = "";
  bool cancelled = false;
  NAM(value, "Laden", cancelled);
  EXPECT_EQ(value.str(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(field, "ABCDEFGHIJKLMNOPQRST  ");
}

TEST_F(DialogTest, NamBoxLayoutAndRestore) {
  const auto before = belowClock();
  std::array<std::string, 3> seen;
  host.type("ab").then([&] {
    for (int r = 0; r < 3; ++r) seen[static_cast<std::size_t>(r)] = row(12 + r, 20, 37);
  });
  host.key(key::ENTER);
  NAMEN value = "";
  bool cancelled = false;
  NAM(value, "Laden", cancelled);
  EXPECT_EQ(seen[0], "╔══════════════ Laden ══════════════╗");
  EXPECT_EQ(seen[1], "║ Name: AB                          ║");
  EXPECT_EQ(seen[2], "╚═══════════════════════════════════╝");
  EXPECT_EQ(belowClock(), before);
}

TEST_F(DialogTest, LesenBlinksTheCursorCellEveryBlinkPasses) {
  state->PICKVA.BLINK = 0;  // the counter wraps: every 256 passes
  // The 255 idle passes and the pass that takes ENTER reach the wrap once and stay far below the
  // 512 of a second toggle.
  host.idle(255).then([] {}).key(key::ENTER);
  NAMEN value = "";
  uint8_t end = 0;
  LESEN(value, 28, 13, 20, 20, 112, 10, end);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(value.str(), "");
  EXPECT_EQ(attributeAt(28, 13), 10);  // toggled once, on the 256th pass

  state->PICKVA.BLINK = 3;
  // The first call left the cell at 10; this puts back 112, so that the next check starts from a
  // known colour.
  ATRIBUT(28, 13, 1, 112);
  host.idle(5).key(key::ENTER);
  LESEN(value, 28, 13, 20, 20, 112, 10, end);
  EXPECT_EQ(attributeAt(28, 13), 112);  // toggled on passes 3 and 6
}

TEST_F(DialogTest, ZahlAcceptsOnlyNumbersWithinItsBounds) {
  struct Case {
    int16_t low;
    uint16_t high;
    void (*script)(ScriptedHost&);
    int32_t result;
    uint8_t end;
  };
  // A refused entry leaves the dialog open for the next one: 80 is above 79, so the 7 typed after
  // it is the result. $1F is read as hexadecimal, 16 + 15 = 31. ESC gives 0 and end code 1,
  // whatever was typed or proposed.
  const Case cases[] = {
      {0, 79, [](ScriptedHost& h) { h.type("80").key(key::ENTER).type("7").key(key::ENTER); }, 7, 2},
      {0, 255, [](ScriptedHost& h) { h.type("1A").key(key::ENTER).type("$1F").key(key::ENTER); }, 31, 2},
      {0, 65535, [](ScriptedHost& h) { h.type("65536").key(key::ENTER).type("65535").key(key::ENTER); }, 65535, 2},
      {0, 79, [](ScriptedHost& h) { h.type("12").key(key::ESC); }, 0, 1},
      {0, 79, [](ScriptedHost& h) { h.key(key::ESC); }, 0, 1},
      {0, 79, [](ScriptedHost& h) { h.type("-1").key(key::ENTER).type("0").key(key::ENTER); }, 0, 2},
      // A proposal confirmed unchanged is taken as shown.
      {0, 79, [](ScriptedHost& h) { h.key(key::ENTER); }, 42, 2},
  };
  for (const Case& c : cases) {
    c.script(host);
    // No bounds case but the last expects 42, so an untouched number cannot pass for a result.
    int32_t number = 42;
    uint8_t end = 0;
    ZAHL(number, c.low, c.high, "X-Koordinate", end);
    EXPECT_EQ(number, c.result);
    EXPECT_EQ(end, c.end);
    EXPECT_TRUE(host.scriptDone());
  }
  EXPECT_EQ(state->FENST, nullptr);
}

TEST_F(DialogTest, ZahlShowsTheProposalRightAligned) {
  std::string seen;
  host.then([&] { seen = row(13, 20, 37); }).key(key::ENTER);
  int32_t number = 7;
  uint8_t end = 0;
  ZAHL(number, 0, 79, "Attribut", end);
  EXPECT_EQ(seen, "║      7                            ║");
  EXPECT_EQ(row(12, 20, 37), std::string(37, ' '));
}

}  // namespace
}  // namespace quorb::test
