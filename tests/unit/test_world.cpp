/*
 * Checks how lamps are set, how a creature gets motor wires, counters, wire blocks and lamps from
 * its species, and how it is taken down or rebuilt. The fixture builds a species by hand, links it
 * into the library and places a creature with VARIABL; STERBE then undoes or renews that work, and
 * the tests read the lists left behind. The calls share one state record whose AKTPOS, AKTSZ and
 * MAXNUMMER act as hidden arguments, so they must be set before VARIABL runs. Lamps are tied to
 * creatures by number, so a wrong number at building time shows when the creature dies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "world/world.h"

namespace quorb {
namespace {

// Fills bytes 1 and 2, high byte first: po(1, 44) stands for 1 * 256 + 44 = 300.
PO po(uint8_t high, uint8_t low) {
  PO p;
  p[1] = high;
  p[2] = low;
  return p;
}

// Works for any record chained by WEITER and gives 0 for an empty list. The chain must end in a
// null pointer.
template <class T>
int length(const T* head) {
  int n = 0;
  for (; head != nullptr; head = head->WEITER) ++n;
  return n;
}

// Looks at this one block and does not follow WEITER, so callers walk the list themselves.
bool allWiresOff(const DRAHT* block) { return block->PFEIL.none(); }

// An item without a wire gets noArrow(), which the wire table does not count. The two angles
// matter for lamps, which take them over as they are.
struct Item {
  ARTEN art;
  std::string name;
  PO wire = noArrow();
  int16_t awinkel = 0, ewinkel = 0;
};

// A species of the library with its items in the given order and a first program block starting
// with B0, B1, B2.
struct Species {
  std::string name;
  std::vector<Item> items = {};
  // With b1 = 255 the creature gets no wire blocks. Otherwise b0 asks for b0 + 1 shared blocks,
  // and b2 for b2 + 1 private ones unless the program is empty.
  uint8_t b0 = 0, b1 = 0, b2 = 0;
};

class WorldTest : public test::MachineFixture {
 protected:
  // Bound while the fixture is constructed, after its base class, so state must already point to
  // the record by then.
  QUORBBIB& q = *state;

  STAMMZ addSpecies(const Species& s) {
    STAMMZ species = allocate<STAMMBIBLIOTHEK>();
    species->NAME = s.name;
    species->PROGRAMM = allocate<TEXTE>();
    species->PROGRAMM->PROG[0] = s.b0;
    species->PROGRAMM->PROG[1] = s.b1;
    species->PROGRAMM->PROG[2] = s.b2;
    // tail points to the link that the next item goes into, first SENSOREN and then the WEITER of
    // the item before. This keeps the given order, and the first item needs no special case. No
    // null is written at the end: the list relies on allocate handing out records with empty
    // links.
    IOZ* tail = &species->SENSOREN;
    for (const Item& i : s.items) {
      *tail = allocate<IOTEXT>();
      (*tail)->ART = i.art;
      (*tail)->NAME = i.name;
      (*tail)->AN_AUS = i.wire;
      (*tail)->AWINKEL = i.awinkel;
      (*tail)->EWINKEL = i.ewinkel;
      tail = &(*tail)->WEITER;
    }
    return linkSpecies(q, species);
  }

  // A creature of `species` placed at the end of the world list and built as the simulation does.
  POSITZ place(STAMMZ species, int16_t x, int16_t y, uint16_t number) {
    POSITZ creature = allocate<POSITIONSBIBLIOTHEK>();
    creature->NAME = species->NAME;
    creature->X = x;
    creature->Y = y;
    creature->QUORBNUMMER = number;
    // Appending keeps the list in the order of placing, which the tests on WEITER and on the list
    // head count on.
    endOfList(q.POSITION) = creature;
    q.AKTPOS = creature;
    q.AKTSZ = species;
    // SETLICHT stamps carried lamps with MAXNUMMER. It has to equal QUORBNUMMER here, or STERBE
    // would not find this creature's lamps by their number.
    q.MAXNUMMER = number;
    VARIABL(x, y);
    return creature;
  }

  // The item and program lists hang on the species record, so they are released before the record
  // itself.
  void removeSpecies(STAMMZ species) {
    unlinkSpecies(q, species);
    releaseList(species->SENSOREN);
    releaseList(species->PROGRAMM);
    release(species);
  }

  // Counts in the list of carried lamps; fixed lamps are not looked at. The comparison adds 1 for
  // a match and 0 otherwise.
  int lampsOf(uint16_t number) const {
    int n = 0;
    for (LAMPZ lamp = q.LICHT.BEWEGT; lamp != nullptr; lamp = lamp->WEITER) n += lamp->LAMPENNUMMER == number;
    return n;
  }
};

TEST_F(WorldTest, SetlichtPutsEachLampAtTheHeadOfItsListAndMakesItTheCursor) {
  for (bool carried : {true, false}) {
    SCOPED_TRACE(carried);
    // head and cursor are references and follow each SETLICHT call, while otherHead is a copy
    // taken beforehand, to show that the other list was left alone.
    LAMPZ& head = carried ? q.LICHT.BEWEGT : q.LICHT.UNBEWEGT;
    LAMPZ& cursor = carried ? q.LICHT.BEZ : q.LICHT.UNZ;
    const LAMPZ otherHead = carried ? q.LICHT.UNBEWEGT : q.LICHT.BEWEGT;
    SETLICHT(1, 2, 10, 20, carried, po(0, 1), "ERSTE", nullptr);
    const LAMPZ first = head;
    EXPECT_EQ(first->WEITER, nullptr);
    SETLICHT(3, 4, 30, 40, carried, po(0, 2), "ZWEITE", nullptr);
    EXPECT_EQ(head->NAME, "ZWEITE");
    EXPECT_EQ(head->WEITER, first);
    EXPECT_EQ(cursor, head);
    EXPECT_EQ(carried ? q.LICHT.UNBEWEGT : q.LICHT.BEWEGT, otherHead);
  }
}

TEST_F(WorldTest, SetlichtFillsACarriedLampWithItsCarrierAndMaxnummer) {
  POSITZ carrier = allocate<POSITIONSBIBLIOTHEK>();
  q.POSITION = carrier;
  q.MAXNUMMER = 7;
  // -5 and 32767 are stored unchanged: neither the position nor the angles are brought into a
  // range, so an angle beyond 359 stays as given.
  SETLICHT(-5, 9, 359, 32767, true, po(1, 2), "LAMPE", carrier);
  const LAMPE& lamp = *q.LICHT.BEWEGT;
  EXPECT_EQ(lamp.X, -5);
  EXPECT_EQ(lamp.Y, 9);
  EXPECT_EQ(lamp.AWINKEL, 359);
  EXPECT_EQ(lamp.EWINKEL, 32767);
  EXPECT_EQ(lamp.HELLIGKEIT, po(1, 2));
  EXPECT_EQ(lamp.NAME, "LAMPE");
  EXPECT_EQ(lamp.LAMPENNUMMER, 7);
  EXPECT_EQ(lamp.SEGMENT, carrier);
}

TEST_F(WorldTest, SetlichtLeavesAFixedLampWithoutNumberOrCarrier) {
  // A number other than 0, so that the 0 expected in LAMPENNUMMER cannot come from MAXNUMMER.
  q.MAXNUMMER = 7;
  SETLICHT(1, 2, 3, 4, false, po(0, 5), "FEST", q.POSITION);
  const LAMPE& lamp = *q.LICHT.UNBEWEGT;
  EXPECT_EQ(lamp.X, 1);
  EXPECT_EQ(lamp.Y, 2);
  EXPECT_EQ(lamp.AWINKEL, 3);
  EXPECT_EQ(lamp.EWINKEL, 4);
  EXPECT_EQ(lamp.HELLIGKEIT, po(0, 5));
  EXPECT_EQ(lamp.NAME, "FEST");
  EXPECT_EQ(lamp.LAMPENNUMMER, 0);
  EXPECT_EQ(lamp.SEGMENT, nullptr);
}

// A motor is the left one if its name starts with LINK in any case; other names make it the right
// one, even the too short "LIN" and " LINKS" with its leading blank. Items are taken in order and
// a later motor of the same side replaces the earlier one: "A", "LINK", "B" leave wire 2 on the
// left and wire 3 on the right.
TEST_F(WorldTest, VariablConnectsMotorsByTheFirstFourLettersOfTheirName) {
  const struct {
    std::vector<std::string> motors;  // wired (0, 1), (0, 2), ... in this order
    PO links, rechts;
  } cases[] = {
      {{"LINKS"}, po(0, 1), noArrow()},
      {{"links"}, po(0, 1), noArrow()},
      {{"LiNkEr MOTOR"}, po(0, 1), noArrow()},
      {{"RECHTS"}, noArrow(), po(0, 1)},
      {{"LIN"}, noArrow(), po(0, 1)},
      {{" LINKS"}, noArrow(), po(0, 1)},
      {{"LINKS", "RECHTS"}, po(0, 1), po(0, 2)},
      {{"RECHTS", "LINKS"}, po(0, 2), po(0, 1)},
      {{"LINKS A", "LINKS B"}, po(0, 2), noArrow()},
      {{"A", "LINK", "B"}, po(0, 2), po(0, 3)},
  };
  uint16_t number = 0;
  for (const auto& c : cases) {
    // The name is built from number before place raises it, so each case has a species name of its
    // own.
    Species s{"MOTORIG" + std::to_string(number)};
    uint8_t wire = 0;
    // wire is raised before use, so the first motor gets po(0, 1).
    for (const std::string& name : c.motors) s.items.push_back({ARTEN::MOTOR, name, po(0, ++wire)});
    const POSITZ creature = place(addSpecies(s), 0, 0, ++number);
    EXPECT_EQ(creature->LINKS, c.links) << c.motors.front();
    EXPECT_EQ(creature->RECHTS, c.rechts) << c.motors.front();
  }
}

TEST_F(WorldTest, VariablGivesEveryPhotodiodeACounterTheLatestFirst) {
  const STAMMZ species = addSpecies({"AUGEN",
                                     {{ARTEN::DIODE, "AUGE1"},
                                      {ARTEN::MOTOR, "LINKS"},
                                      {ARTEN::TASTE, "TASTE"},
                                      {ARTEN::DIODE, "AUGE2"}}});
  const POSITZ creature = place(species, 0, 0, 1);
  // Two diodes among four items give two counters; the motor and the key get none.
  ASSERT_EQ(length(creature->PULSZAHLER), 2);
  // The cursor stays on the counter made last, the second photodiode's, which heads the list.
  EXPECT_EQ(creature->AKTZAHLER, creature->PULSZAHLER);
  for (ZAHLERZEIGER c = creature->PULSZAHLER; c != nullptr; c = c->WEITER) EXPECT_EQ(c->ZAHLER, 0.0);
}

TEST_F(WorldTest, VariablCarriesTheSpeciesLampsAtTheCreaturesPosition) {
  const STAMMZ species = addSpecies({"LEUCHTE",
                                     {{ARTEN::LICH, "VORN", po(0, 3), 10, 50},
                                      {ARTEN::DIODE, "AUGE"},
                                      {ARTEN::LICH, "HINTEN", po(1, 4), 170, 190}}});
  // A fixed lamp set beforehand; the count of 1 at the end shows that the creature's lamps went
  // into the other list.
  SETLICHT(0, 0, 0, 0, false, noArrow(), "FEST", nullptr);
  const POSITZ creature = place(species, -4, 6, 9);
  // Must hold before the next lines follow the list, which dereference its first two lamps. As
  // each new lamp goes to the head, the later item HINTEN comes first.
  ASSERT_EQ(length(q.LICHT.BEWEGT), 2);
  const LAMPE& second = *q.LICHT.BEWEGT;
  const LAMPE& first = *second.WEITER;
  EXPECT_EQ(q.LICHT.BEZ, &second);
  EXPECT_EQ(second.NAME, "HINTEN");
  EXPECT_EQ(first.NAME, "VORN");
  for (const LAMPE* lamp : {&first, &second}) {
    EXPECT_EQ(lamp->X, -4);
    EXPECT_EQ(lamp->Y, 6);
    EXPECT_EQ(lamp->LAMPENNUMMER, 9);
    EXPECT_EQ(lamp->SEGMENT, creature);
  }
  EXPECT_EQ(first.AWINKEL, 10);
  EXPECT_EQ(first.EWINKEL, 50);
  EXPECT_EQ(first.HELLIGKEIT, po(0, 3));
  EXPECT_EQ(second.AWINKEL, 170);
  EXPECT_EQ(second.EWINKEL, 190);
  EXPECT_EQ(second.HELLIGKEIT, po(1, 4));
  EXPECT_EQ(length(q.LICHT.UNBEWEGT), 1);
}

TEST_F(WorldTest, VariablBuildsTheWireTableFromTheProgramsFirstBytes) {
  // Byte 2 of an empty program is its end marker, no count: its blocks hold the wires its sensors
  // and actors use, and no more. Streams that cannot be read count B2 + 1.
  const struct {
    uint8_t b0, b1, b2;
    std::vector<Item> items;
    // {2, 0, 1} gives 1 + 1 = 2 private and 2 + 1 = 3 shared blocks. With the end marker in byte 2
    // the highest wire decides: po(0, 1) needs block 0 alone, po(1, 44) has high byte 1 and needs
    // blocks 0 and 1, and a motor without a wire needs none. Byte 1 = 255 suppresses both kinds.
    int privateBlocks, shared;
  } cases[] = {
      {0, 0, 0, {}, 1, 1},
      {0, 254, 3, {}, 4, 1},
      {2, 0, 1, {}, 2, 3},
      {255, 7, 255, {}, 0, 256},
      {0, 4, 255, {{ARTEN::DIODE, "AUGE", po(0, 0)}, {ARTEN::MOTOR, "LINKS", po(0, 1)}}, 1, 1},
      {0, 2, 255, {{ARTEN::DIODE, "AUGE", po(0, 0)}, {ARTEN::MOTOR, "LINKS", po(1, 44)}}, 2, 1},
      {0, 1, 255, {{ARTEN::MOTOR, "LINKS"}}, 0, 1},
      {9, 255, 9, {}, 0, 0},
      {0, 255, 0, {}, 0, 0},
  };
  for (const auto& c : cases) {
    // The casts make the bytes print as numbers; a uint8_t would go to the stream as a character.
    SCOPED_TRACE(testing::Message() << int(c.b0) << "," << int(c.b1) << "," << int(c.b2) << " items " << c.items.size());
    // LANGVAR is the length of the shared list, so both are reset together. Otherwise the 256
    // blocks of the fourth case would remain and the next one would not find its single block.
    q.LANGVAR = 0;
    releaseList(q.VARIABLENZ);
    const POSITZ creature = place(addSpecies({"DRAHT", c.items, c.b0, c.b1, c.b2}), 0, 0, 1);
    EXPECT_EQ(length(creature->VARIABLEN), c.privateBlocks);
    EXPECT_EQ(length(q.VARIABLENZ), c.shared);
    EXPECT_EQ(q.LANGVAR, c.shared);
    // Every entry starts off, the ones the build leaves alone included.
    for (DRAHTZ b = creature->VARIABLEN; b != nullptr; b = b->WEITER) EXPECT_TRUE(allWiresOff(b));
    for (DRAHTZ b = q.VARIABLENZ; b != nullptr; b = b->WEITER) EXPECT_TRUE(allWiresOff(b));
  }
}

TEST_F(WorldTest, VariablWithoutWiresStillConnectsCountsAndCarries) {
  // Without the 255 in the second byte, the 4 and the 2 would ask for five shared and three
  // private blocks. Motors, counters and lamps do not depend on the table and are built all the
  // same.
  const STAMMZ species = addSpecies(
      {"OHNE", {{ARTEN::MOTOR, "LINKS", po(0, 1)}, {ARTEN::DIODE, "AUGE"}, {ARTEN::LICH, "LAMPE"}}, 4, 255, 2});
  const POSITZ creature = place(species, 0, 0, 1);
  EXPECT_EQ(creature->VARIABLEN, nullptr);
  EXPECT_EQ(q.VARIABLENZ, nullptr);
  EXPECT_EQ(q.LANGVAR, 0);
  EXPECT_EQ(creature->LINKS, po(0, 1));
  EXPECT_EQ(length(creature->PULSZAHLER), 1);
  EXPECT_EQ(lampsOf(1), 1);
}

TEST_F(WorldTest, VariablAddsSharedBlocksOnlyUpToTheHighestB0) {
  const STAMMZ species = addSpecies({"GETEILT", {}, 2, 0, 0});
  place(species, 0, 0, 1);
  EXPECT_EQ(q.LANGVAR, 3);
  ASSERT_EQ(length(q.VARIABLENZ), 3);
  const DRAHTZ oldHead = q.VARIABLENZ;
  // B0 is 2 again and asks for three blocks that already exist, so neither the count nor the head
  // changes.
  place(species, 1, 0, 2);
  EXPECT_EQ(q.LANGVAR, 3);
  EXPECT_EQ(q.VARIABLENZ, oldHead);
  // Two more blocks go in front of the three.
  place(addSpecies({"MEHR", {}, 4, 0, 0}), 2, 0, 3);
  EXPECT_EQ(q.LANGVAR, 5);
  EXPECT_EQ(length(q.VARIABLENZ), 5);
  EXPECT_EQ(q.VARIABLENZ->WEITER->WEITER, oldHead);
}

TEST_F(WorldTest, SterbeTakesDownTheCreatureAtTheGivenRow) {
  const STAMMZ species = addSpecies({"AMEISE", {{ARTEN::LICH, "LAMPE"}, {ARTEN::DIODE, "AUGE"}}, 0, 0, 1});
  const POSITZ upper = place(species, 5, 1, 1);
  place(species, 5, 2, 2);
  // Both creatures share the species and x = 5, so the row alone decides. The name matches in
  // lower case too.
  STERBE("ameise", 5, 2, true);
  EXPECT_EQ(q.POSITION, upper);
  EXPECT_EQ(upper->WEITER, nullptr);
  // After a final death no creature is current, unlike after a rebuild, where AKTPOS stays on the
  // creature.
  EXPECT_EQ(q.AKTPOS, nullptr);
  EXPECT_EQ(length(upper->VARIABLEN), 2);
  EXPECT_EQ(length(upper->PULSZAHLER), 1);
  EXPECT_EQ(lampsOf(1), 1);
  EXPECT_EQ(lampsOf(2), 0);
}

TEST_F(WorldTest, SterbeUnlinksTheHeadAndInnerCreatures) {
  const STAMMZ species = addSpecies({"KAFER"});
  const POSITZ a = place(species, 0, 0, 1);
  place(species, 1, 0, 2);
  const POSITZ c = place(species, 2, 0, 3);
  // The inner creature goes first, then the head, then the last one left, so each way of unlinking
  // is taken once.
  STERBE("KAFER", 1, 0, true);
  EXPECT_EQ(a->WEITER, c);
  STERBE("KAFER", 0, 0, true);
  EXPECT_EQ(q.POSITION, c);
  STERBE("KAFER", 2, 0, true);
  EXPECT_EQ(q.POSITION, nullptr);
}

TEST_F(WorldTest, SterbeIgnoresACreatureThatDoesNotMatch) {
  const struct {
    const char* name;
    int16_t x, y;
  } cases[] = {{"AMEISE", 3, 5}, {"AMEISE", 4, 4}, {"KAFER", 3, 4}, {"AMEISEN", 3, 4}, {"AMEISE X", 3, 4}};
  // The cases each miss in one thing: row, column, or name. A longer name that merely begins with
  // AMEISE is no match either.
  const POSITZ creature = place(addSpecies({"AMEISE", {{ARTEN::DIODE, "AUGE"}, {ARTEN::LICH, "LAMPE"}}}), 3, 4, 1);
  for (const auto& c : cases) {
    STERBE(c.name, c.x, c.y, true);
    EXPECT_EQ(q.POSITION, creature) << c.name << " " << c.x << " " << c.y;
    EXPECT_EQ(length(creature->VARIABLEN), 1);
    EXPECT_EQ(length(creature->PULSZAHLER), 1);
    EXPECT_EQ(lampsOf(1), 1);
  }
}

TEST_F(WorldTest, SterbeRemovesExactlyTheLampsThatBearTheCreaturesNumber) {
  const STAMMZ species = addSpecies({"LEUCHTE", {{ARTEN::LICH, "A"}, {ARTEN::LICH, "B"}}});
  SETLICHT(0, 0, 0, 0, false, noArrow(), "FEST", nullptr);
  place(species, 0, 0, 1);
  const POSITZ other = place(species, 1, 0, 2);
  // One more lamp of number 1 ahead of the other creature's, so that its lamps are spread out.
  q.MAXNUMMER = 1;
  // C has no carrier and still goes with creature 1, because lamps are matched by LAMPENNUMMER and
  // not by SEGMENT. The list now runs 1, 2, 2, 1, 1, so lamps are removed at the head and at the
  // end.
  SETLICHT(0, 0, 0, 0, true, noArrow(), "C", nullptr);
  ASSERT_EQ(length(q.LICHT.BEWEGT), 5);
  STERBE("LEUCHTE", 0, 0, true);
  EXPECT_EQ(lampsOf(1), 0);
  EXPECT_EQ(lampsOf(2), 2);
  EXPECT_EQ(length(q.LICHT.BEWEGT), 2);
  for (LAMPZ lamp = q.LICHT.BEWEGT; lamp != nullptr; lamp = lamp->WEITER) EXPECT_EQ(lamp->SEGMENT, other);
  // The cursor is emptied, as it could otherwise point to a released lamp.
  EXPECT_EQ(q.LICHT.BEZ, nullptr);
  ASSERT_EQ(length(q.LICHT.UNBEWEGT), 1);
  EXPECT_EQ(q.LICHT.UNBEWEGT->NAME, "FEST");
}

TEST_F(WorldTest, SterbeRebuildsFromTheSpeciesAsItIsNow) {
  const STAMMZ old = addSpecies({"WURM", {{ARTEN::MOTOR, "LINKS", po(0, 1)}, {ARTEN::LICH, "ALT"}}, 0, 0, 0});
  const POSITZ first = place(old, 0, 0, 1);
  const POSITZ creature = place(old, 7, 8, 2);
  const POSITZ last = place(old, 9, 9, 3);
  // Values the rebuild has no business with; they must come through unchanged.
  creature->ENERGIE = 1234;
  creature->WINKEL = 90;
  // A newer species of that name heads the library, with the old one and another species behind it.
  const STAMMZ newer = addSpecies({"wurm",
                                   {{ARTEN::MOTOR, "RECHTS", po(0, 5)},
                                    {ARTEN::DIODE, "AUGE1"},
                                    {ARTEN::DIODE, "AUGE2"},
                                    {ARTEN::LICH, "NEU1", po(0, 6)},
                                    {ARTEN::LICH, "NEU2", po(0, 7)}},
                                   1, 0, 2});
  addSpecies({"ANDERE"});
  // Placing the third creature left MAXNUMMER at 3. The rebuilt lamps take their number from it,
  // so without this line they would be counted for creature 3.
  q.MAXNUMMER = 2;
  // With false the creature keeps its record and its place in the list; its counters, private
  // blocks and lamps are replaced by those of the species now found under its name.
  STERBE("WURM", 7, 8, false);
  EXPECT_EQ(q.AKTPOS, creature);
  EXPECT_EQ(q.AKTSZ, newer);
  EXPECT_EQ(first->WEITER, creature);
  EXPECT_EQ(creature->WEITER, last);
  EXPECT_EQ(creature->ENERGIE, 1234);
  EXPECT_EQ(creature->WINKEL, 90);
  EXPECT_EQ(creature->LINKS, po(0, 1));  // no left motor any more: the old wire stays
  EXPECT_EQ(creature->RECHTS, po(0, 5));
  EXPECT_EQ(length(creature->PULSZAHLER), 2);
  EXPECT_EQ(length(creature->VARIABLEN), 3);
  // B0 = 1 asks for two shared blocks; the one made for the old species stays and one is added.
  EXPECT_EQ(q.LANGVAR, 2);
  EXPECT_EQ(lampsOf(2), 2);
  EXPECT_EQ(q.LICHT.BEWEGT->NAME, "NEU2");
  EXPECT_EQ(q.LICHT.BEWEGT->X, 7);
  EXPECT_EQ(q.LICHT.BEWEGT->Y, 8);
  EXPECT_EQ(lampsOf(1), 1);
  EXPECT_EQ(lampsOf(3), 1);
}

TEST_F(WorldTest, SterbeWithoutTheSpeciesLeavesTheCreatureBare) {
  const STAMMZ species = addSpecies({"WURM", {{ARTEN::DIODE, "AUGE"}, {ARTEN::LICH, "LAMPE"}}, 0, 0, 1});
  const POSITZ creature = place(species, 2, 3, 1);
  removeSpecies(species);
  // Keeps the library from being empty, so the search has to pass a species of another name before
  // it gives up.
  addSpecies({"ANDERE"});
  STERBE("WURM", 2, 3, false);
  EXPECT_EQ(q.POSITION, creature);
  EXPECT_EQ(q.AKTPOS, creature);
  EXPECT_EQ(q.AKTSZ, nullptr);
  EXPECT_EQ(creature->VARIABLEN, nullptr);
  EXPECT_EQ(creature->PULSZAHLER, nullptr);
  EXPECT_EQ(creature->AKTZAHLER, nullptr);
  EXPECT_EQ(q.LICHT.BEWEGT, nullptr);
}

TEST_F(WorldTest, RebirthFromAnUnchangedSpeciesKeepsTheHeapFigures) {
  const STAMMZ species = addSpecies(
      {"WURM", {{ARTEN::DIODE, "AUGE1"}, {ARTEN::DIODE, "AUGE2"}, {ARTEN::LICH, "LAMPE"}}, 3, 0, 4});
  place(species, 0, 0, 1);
  // Taken after the first build, when the four shared blocks exist. The rebuild then frees and
  // makes again five private blocks, two counters and a lamp, which leaves both figures as they
  // were.
  const uint32_t before = machine->heap.memAvail();
  const std::size_t blocks = machine->heap.liveBlocks();
  q.MAXNUMMER = 1;
  STERBE("WURM", 0, 0, false);
  EXPECT_EQ(machine->heap.memAvail(), before);
  EXPECT_EQ(machine->heap.liveBlocks(), blocks);
}

TEST_F(WorldTest, TakingEverythingDownGivesTheHeapBack) {
  const uint32_t start = machine->heap.memAvail();
  const STAMMZ ant = addSpecies({"AMEISE", {{ARTEN::DIODE, "AUGE"}, {ARTEN::LICH, "LAMPE"}}, 2, 0, 1});
  const STAMMZ beetle = addSpecies({"KAFER", {{ARTEN::MOTOR, "LINKS"}, {ARTEN::LICH, "LAMPE"}}, 5, 0, 0});
  SETLICHT(0, 0, 0, 0, false, noArrow(), "FEST", nullptr);
  place(ant, 0, 0, 1);
  place(beetle, 0, 0, 2);
  place(ant, 0, 1, 3);
  q.MAXNUMMER = 3;
  // The rebuild comes in between to show that it leaves nothing behind. Ant and beetle both stand
  // at 0, 0, so the name tells them apart in the next two calls.
  STERBE("AMEISE", 0, 1, false);
  STERBE("AMEISE", 0, 0, true);
  STERBE("KAFER", 0, 0, true);
  STERBE("AMEISE", 0, 1, true);
  EXPECT_EQ(q.POSITION, nullptr);
  EXPECT_EQ(q.LICHT.BEWEGT, nullptr);
  // Fixed lamps and shared blocks are not this code's to free.
  releaseList(q.LICHT.UNBEWEGT);
  releaseList(q.VARIABLENZ);
  removeSpecies(ant);
  removeSpecies(beetle);
  EXPECT_EQ(machine->heap.memAvail(), start);
  EXPECT_EQ(machine->heap.liveBlocks(), 0u);
}

}  // namespace
}  // namespace quorb
