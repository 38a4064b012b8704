// The page of MUTATIONVAR, opened with F7 from the options screen of QUORB.OVR.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/mutation_fields.h"
#include "support/machine_fixture.h"
#include "toolkit/keys.h"

namespace quorb::test {
namespace {

// Entries in record order, as Down walks them.
enum Feld { NEURODENWERT = 0, ANDERELICHT = 4, ALARM = 9, GRENZELINKS = 10, ENERGIEVERLOREN = 14,
            // Each value is both the number of Down presses from the first entry and the index
            // into the vectors the first test collects, so a field inserted into the record shifts
            // every number after it.
            PROTOKOLL = 20, EVQRBNAME = 21, MAXDURCHLAUF = 24 };

// A test first queues keys and checks on host; they are played while runQuorb() runs, and the
// final values are read from state afterwards. Queued lambdas may refer only to variables that
// still exist during that call.
class MutationOptionsTest : public ProgramFixture {
 protected:
  void open() { host.extended(key::F2).extended(key::F7); }
  // One Esc each for the page, the options screen and the menu; the last raises the quit question,
  // which J answers.
  void leave() { host.key(key::ESC).key(key::ESC).key(key::ESC).type("J"); }
  void then(std::function<void()> check) { host.idle(1).then(std::move(check)); }
  void down(int times) {
    for (int i = 0; i < times; ++i) host.extended(key::DOWN);
  }
  // The old state is destroyed before the new one is built; assigning make_unique directly would
  // keep both alive for a moment.
  void restart() {
    state.reset();
    state = std::make_unique<QUORBBIB>();
  }
};

TEST_F(MutationOptionsTest, ThePageShowsEveryFieldWithItsMeaningRangeAndStartValue) {
  std::vector<std::string> rows(25), titles, ranges;
  std::pair<uint8_t, uint8_t> hintColours;
  open();
  then([&] {
    for (int r = 0; r < 25; ++r) rows[static_cast<std::size_t>(r)] = rowTrimmed(r);
    hintColours = {attributeAt(1, 24), attributeAt(4, 24)};  // "↑↓" and "Feld"
  });
  // Reading comes before stepping, so position i describes entry i and entry 0 is seen without a
  // key press.
  for (int i = 0; i < 25; ++i) {
    then([&] {
      titles.push_back(row(18));
      ranges.push_back(rowTrimmed(22));
    });
    down(1);
  }
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_NE(rows[0].find("Evolution"), std::string::npos);
  EXPECT_EQ(rows[1], "F1 Hilfe        F3 Ändern       F5 Startwert");
  EXPECT_EQ(rows[3], "╔══════════════════════ Mutation, Evolution und Lernen ════════════════════════╗");
  // Entries 0 to 12 fill rows 4 to 16 on the left, entries 13 to 24 rows 4 to 15 on the right.
  // ALARM = 9 is therefore on row 13 and EVQRBNAME = 21 on row 4 + 21 - 13 = 12, while the right
  // half of row 16 stays empty.
  EXPECT_EQ(rows[4], "║ ►Gew. Schwelle ändern               10 Weltgrenze unten                 1000 ║");
  EXPECT_EQ(rows[12], "║  Taktzähler                          0 Name der Mutanten               EVQRB ║");
  EXPECT_EQ(rows[13], "║  Alarm nach Takten               10000 Lernen: Takte je Zeile              4 ║");
  EXPECT_EQ(rows[15], "║  Weltgrenze rechts                2000 Lernen: Durchläufe÷10              20 ║");
  EXPECT_EQ(rows[16], "║  Weltgrenze oben                     0                                       ║");
  EXPECT_EQ(rows[19], "║ Gewicht der Mutation, die den Schwellwert einer Neurode um höchstens         ║");
  EXPECT_EQ(rows[24], " ↑↓ Feld   Enter/F3 ändern   ←→ um 1   F5 Startwert   F6 alle Startwerte");
  EXPECT_EQ(hintColours, (std::pair<uint8_t, uint8_t>{state->PICKVA.TEXT[1], state->PICKVA.TEXT[2]}));
  // If both colours were equal, the comparison above would also pass for a hint line painted in a
  // single colour.
  EXPECT_NE(state->PICKVA.TEXT[1], state->PICKVA.TEXT[2]);
  ASSERT_EQ(titles.size(), 25u);
  const auto felder = mutationFields();
  // The blanks on both sides keep a name from matching as a mere part of a longer word.
  for (std::size_t i = 0; i < felder.size(); ++i)
    EXPECT_NE(titles[i].find(" " + std::string(felder[i].name) + " "), std::string::npos) << titles[i];
  // One sample per kind of field: an unsigned byte, a signed 32-bit number, a signed and an
  // unsigned 16-bit number, a switch and a name, the last two with wording in place of numeric
  // bounds.
  EXPECT_EQ(ranges[NEURODENWERT], "║ Bereich: 0 bis 255   Startwert: 10   Wert: 10                                ║");
  EXPECT_EQ(ranges[ALARM], "║ Bereich: -2147483648 bis 2147483647   Startwert: 10000   Wert: 10000         ║");
  EXPECT_EQ(ranges[GRENZELINKS], "║ Bereich: -32768 bis 32767   Startwert: 0   Wert: 0                           ║");
  EXPECT_EQ(ranges[ENERGIEVERLOREN], "║ Bereich: 0 bis 65535   Startwert: 0   Wert: 0                                ║");
  EXPECT_EQ(ranges[PROTOKOLL], "║ Bereich: Ja oder Nein   Startwert: Nein   Wert: Nein                         ║");
  EXPECT_EQ(ranges[EVQRBNAME], "║ Bereich: bis 20 Zeichen   Startwert: EVQRB   Wert: EVQRB                     ║");
}

TEST_F(MutationOptionsTest, FieldsAreEditedWithinTheirTypesRangeAndTheStartValuesComeBack) {
  // Declared outside the table because the keys of one case fill it and the check of the same case
  // reads it after the run.
  std::string refusal;
  // The keys start with the entry `feld` already selected, and the check sees the record after the
  // program has ended. A refused number is followed directly by the next one, so the input has to
  // stay open after a refusal.
  const struct {
    const char* was;
    int feld;
    std::function<void()> keys;
    std::function<void(const MUTATIONSTYP&)> check;
  } cases[] = {
      {"a byte", NEURODENWERT, [&] { host.key(key::ENTER).type("55").key(key::ENTER); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.NEURODENWERT, 55); }},
      {"a byte out of range, then valid", NEURODENWERT,
       [&] { host.extended(key::F3).type("256").key(key::ENTER).type("7").key(key::ENTER); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.NEURODENWERT, 7); }},
      {"Esc keeps the value", NEURODENWERT, [&] { host.key(key::ENTER).type("9").key(key::ESC); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.NEURODENWERT, 10); }},
      {"a long number", ALARM, [&] { host.key(key::ENTER).type("2000000000").key(key::ENTER); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.ALARM, 2000000000); }},
      {"a long number out of range", ALARM,
       [&] { host.key(key::ENTER).type("3000000000").key(key::ENTER).type("-5").key(key::ENTER); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.ALARM, -5); }},
      {"an integer", GRENZELINKS, [&] { host.key(key::ENTER).type("-32768").key(key::ENTER); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.GRENZELINKS, -32768); }},
      {"a word", ENERGIEVERLOREN, [&] { host.key(key::ENTER).type("65536").key(key::ENTER).type("65535").key(key::ENTER); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.ENERGIEVERLOREN, 65535); }},
      {"a switch", PROTOKOLL, [&] { host.key(key::ENTER); }, [](const MUTATIONSTYP& m) { EXPECT_TRUE(m.PROTOKOLL); }},
      {"the name", EVQRBNAME, [&] { host.key(key::ENTER).type("MUT").key(key::ENTER); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.EVQRBNAME.str(), "MUT"); }},
      // Names compare up to their first blank: a blank inside is refused with a box, never cut off.
      {"a name with a blank inside, then one without", EVQRBNAME,
       [&] {
         host.key(key::ENTER).type("EV Q").key(key::ENTER);
         then([&] {
           // The whole screen is gathered, so the test doesn't depend on where the box is drawn.
           // It must happen before the next Enter, which closes the box.
           for (int r = 0; r < 25; ++r) refusal += rowTrimmed(r) + "\n";
         });
         host.key(key::ENTER);  // the box
         host.type("EVQ").key(key::ENTER);
       },
       [&](const MUTATIONSTYP& m) {
         EXPECT_EQ(m.EVQRBNAME.str(), "EVQ");
         EXPECT_NE(refusal.find("Name der Mutanten: ein Name ohne Leerzeichen"), std::string::npos) << refusal;
       }},
      {"steps stop at the bounds", ANDERELICHT,
       [&] { host.extended(key::LEFT).extended(key::RIGHT).extended(key::RIGHT); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.ANDERELICHT, 2); }},
      {"F5 brings the start value back", MAXDURCHLAUF,
       [&] { host.key(key::ENTER).type("3").key(key::ENTER).extended(key::F5); },
       [](const MUTATIONSTYP& m) { EXPECT_EQ(m.MAXDURCHLAUF, 20); }},
      {"F6 brings all start values back", EVQRBNAME,
       [&] {
         host.key(key::ENTER).type("MUT").key(key::ENTER);
         // Up goes from the name, entry 21, to the switch, entry 20, and Enter turns it on. Two
         // fields then differ from their start values, and F6 has to reset both, not just the
         // selected one.
         host.extended(key::UP).key(key::ENTER).extended(key::F6);
       },
       [](const MUTATIONSTYP& m) {
         MUTATIONSTYP start;
         setMutationStartValues(start);
         EXPECT_FALSE(m.PROTOKOLL);
         EXPECT_EQ(m.EVQRBNAME.str(), "EVQRB");
         EXPECT_EQ(m.NEURODENWERT, start.NEURODENWERT);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.was);
    // Each case counts on start values: "Esc keeps the value" expects 10 although the cases before
    // it left 55 and 7 in the same field.
    restart();
    std::string shown;
    open();
    down(c.feld);
    c.keys();
    then([&] { shown = rowTrimmed(22); });
    leave();
    EXPECT_EQ(runQuorb(), 0);
    c.check(state->MUTATIONVAR);
    // Only the label is looked for, since the value differs from case to case; it shows that the
    // page is back after the edit.
    EXPECT_NE(shown.find("Wert: "), std::string::npos);
  }
}

}  // namespace
}  // namespace quorb::test
