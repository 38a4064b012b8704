/*
 * Runs the key input, the function key bar, the clock and the quit box against a scripted host and
 * reads the result back from the emulated screen. Keys and clock time are put into the host before
 * the call that consumes them. Text and colour attributes are checked separately.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/machine_fixture.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

class KeysTest : public MachineFixture {
 protected:
  KeysTest() {
    // Three different values, so an attribute read back from a cell tells which entry drew it: 10
    // for key names, 6 for labels and the clock.
    state->PICKVA.TEXT[1] = 10;
    state->PICKVA.TEXT[2] = 6;
    state->PICKVA.TEXT[3] = 112;
  }
};

TEST_F(KeysTest, EingabeReturnsTheSecondCodeOfAnExtendedKeyAndZeroWhenNoneWaits) {
  // The idle step makes the first call find nothing. F1's second code and the character ; are both
  // 59, so the later two calls agree although the keys differ.
  host.idle(1).extended(key::F1).type(";");
  EXPECT_EQ(EINGABE(), 0);
  EXPECT_EQ(state->EIN, 0);
  EXPECT_EQ(EINGABE(), 59);
  EXPECT_EQ(EINGABE(), 59);
  EXPECT_EQ(state->EIN, 59);
}

TEST_F(KeysTest, FunkDrawsTheBarAndCentresTheTitle) {
  const char* labels[] = {" Hilfe        ", " Optionen     ", "Quorb edieren ", " Quorb laden  ", " Simulation   ",
                          " Handbuch     ", " Quorb Neu    ", "              ", "              ", " Info         "};
  for (int i = 0; i < 10; ++i) state->FUNKT[i] = labels[i];
  state->KOPFZEILE = "Haupt Menü"_cp;
  FUNK();
  EXPECT_EQ(row(0, 0, 41), "ESC <── zurück            Haupt Menü     ");
  // An entry takes 16 columns, two for the key and 14 for the label, so five fill the row. A blank
  // label also suppresses its key name, as for F9 here.
  EXPECT_EQ(row(1), "F1 Hilfe        F3Quorb edieren F5 Simulation   F7 Quorb Neu      " + std::string(14, ' '));
  EXPECT_EQ(row(2), "F2 Optionen     F4 Quorb laden  F6 Handbuch                     F0 Info         ");
  EXPECT_EQ(attributeAt(0, 0), 10);
  EXPECT_EQ(attributeAt(4, 0), 6);
  EXPECT_EQ(attributeAt(0, 1), 10);
  EXPECT_EQ(attributeAt(2, 1), 6);
  EXPECT_EQ(attributeAt(48, 2), 6);  // the empty F8 entry: two blanks with the label attribute
  EXPECT_EQ(attributeAt(64, 1), 6);
  EXPECT_EQ(state->KOPFZEILE.size(), 20u);
  const auto once = machine->screen.bytes();
  // The title is already 20 characters long now, so a second call must not pad it again.
  FUNK();
  EXPECT_EQ(machine->screen.bytes(), once);
}

TEST_F(KeysTest, TitlesOfOddLengthGetTheShorterPaddingFirst) {
  state->KOPFZEILE = "ABCDEFGHIJK";
  FUNK();
  // 20 - 11 leaves 9 blanks: 4 in front, 5 behind.
  EXPECT_EQ(state->KOPFZEILE, "    ABCDEFGHIJK     ");
}

TEST_F(KeysTest, ClockPadsWithBlanks) {
  // The fourth value is the weekday, which is printed as given and not worked out from the date.
  host.clock = {1994, 3, 7, 4, 9, 5, 7};
  DATUMUHRZEIT();
  EXPECT_EQ(row(0, 46, 34), "Donnerstag,der  7. 3.1994  9: 5: 7");
  EXPECT_EQ(attributeAt(79, 0), 6);
  host.clock = {2026, 12, 20, 0, 23, 59, 59};
  DATUMUHRZEIT();
  EXPECT_EQ(row(0, 46, 34), "Sonntag,der 20.12.2026 23:59:59: 7");  // the longer line's tail stays
}

TEST_F(KeysTest, QuitBoxAnswers) {
  const struct {
    void (*script)(ScriptedHost&);
    bool yes;
    bool secondCodeWaits;
  } cases[] = {
      {[](ScriptedHost& h) { h.type("J"); }, true, false},
      {[](ScriptedHost& h) { h.type("j"); }, true, false},
      {[](ScriptedHost& h) { h.type("N"); }, false, false},
      {[](ScriptedHost& h) { h.key(key::ESC); }, false, false},
      {[](ScriptedHost& h) { h.extended(key::F1); }, false, true},
  };
  const auto before = belowClock();
  for (const auto& c : cases) {
    std::string box;
    // The box has to be read while EN still waits for a key, because the screen beneath is back
    // once it returns.
    host.idle(1).then([&] { box = row(16, 20, 37); });
    c.script(host);
    EXPECT_EQ(EN(), c.yes);
    EXPECT_EQ(box, "║ Wollen Sie Quorb verlassen (J/N)? ║");
    EXPECT_EQ(belowClock(), before);
    EXPECT_EQ(!machine->keyboard.empty(), c.secondCodeWaits);
    if (c.secondCodeWaits) {
      EXPECT_EQ(machine->keyboard.readCode(), key::F1);
    }
  }
}

}  // namespace
}  // namespace quorb::test
