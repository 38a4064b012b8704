/*
 * Checks the translation of an edited network, its neurodes, arrows and items, into a byte program
 * held in a chain of 256-byte blocks. build turns a Network into the linked lists of
 * state->EDITIERE and its species, UBERSETZE translates them, and the tests compare bytes, arrow
 * numbers, item connections, PFEILANZAHL and free heap with values worked by hand or with
 * reference::UBERSETZE. Since build appends to the lists, the random tests call EDITINST before
 * each new network. The last tests watch the progress window and the cursor position it leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "compiler/program_stream.h"
#include "compiler/translate.h"
#include "editor/translation_progress.h"
#include "model/kinds.h"
#include "model/network.h"
#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "species/species_library.h"
#include "support/machine_fixture.h"
#include "support/reference_translation.h"
#include "toolkit/screen.h"

namespace quorb::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The record stores the threshold plus 1, so the default 2 appears as 0x03 in the expected
// streams.
struct Neurode {
  int16_t x, y;
  uint8_t threshold = 2;
};
// Start cell (x, y) and end cell (xe, ye). Only equal coordinates tie an arrow to a neurode or an
// item.
struct Arrow {
  int16_t x, y, xe, ye;
  bool exciting = true;
};
struct Item {
  ARTEN art;
  int16_t x, y;
};
// Every list in the order given.
struct Network {
  std::vector<Neurode> neurodes;
  std::vector<Arrow> arrows;
  std::vector<Item> items;
};

// What AN_AUS holds when no arrow connects. It is the same value as number 65535, whereas a record
// without an output arrow holds 0xFE, 0xFE.
const PO NONE = noArrow();

// Appends count new elements behind the present end of the list, in index order. tail points to
// the link to be filled next, so an empty list and a filled one take the same path and the head
// needs no case of its own.
template <class T, class Make>
void appendAll(T*& head, const Make& make, std::size_t count) {
  T** tail = &endOfList(head);
  for (std::size_t i = 0; i < count; ++i) {
    *tail = make(i);
    // make must return an element whose WEITER is null, for nothing else here ends the list.
    tail = &(*tail)->WEITER;
  }
}

class TranslateTest : public MachineFixture {
 protected:
  TranslateTest() {
    state->PICKVA.QUORB = "ANT";
    state->PICKVA.TEXT[3] = 112;
    EDITINST();
  }

  STAMMZ species() const { return state->EDITIERE.STAMM; }

  // The lists keep the order of the vectors, which decides the arrow numbers, the order of the
  // records and which arrow an item takes when several fit.
  void build(const Network& net) {
    EDITTYP& e = state->EDITIERE;
    appendAll(e.NEURODEN, [&](std::size_t i) {
      const auto& n = net.neurodes[i];
      return newNeurode(n.x, n.y, n.threshold);
    }, net.neurodes.size());
    appendAll(e.PFEILE, [&](std::size_t i) {
      const auto& a = net.arrows[i];
      return newArrow(a.x, a.y, a.xe, a.ye, a.exciting);
    }, net.arrows.size());
    appendAll(species()->SENSOREN, [&](std::size_t i) {
      IOZ item = allocate<IOTEXT>();
      item->ART = net.items[i].art;
      item->X = net.items[i].x;
      item->Y = net.items[i].y;
      return item;
    }, net.items.size());
  }

  // An older program: 7, 7 as its first bytes and `blocks` - 1 further blocks full of 0xAA.
  void oldProgram(int blocks) {
    TEXTZ last = species()->PROGRAMM;
    last->PROG[0] = last->PROG[1] = 7;
    for (int i = 1; i < blocks; ++i) {
      last->WEITER = allocate<TEXTE>();
      last = last->WEITER;
      for (uint8_t& b : last->PROG) b = 0xAA;
    }
  }

  std::vector<PO> arrowNumbers() const {
    std::vector<PO> out;
    for (PFEILZ p = state->EDITIERE.PFEILE; p != nullptr; p = p->WEITER) out.push_back(p->NUMMER);
    return out;
  }
  std::vector<PO> anAus() const {
    std::vector<PO> out;
    for (IOZ i = species()->SENSOREN; i != nullptr; i = i->WEITER) out.push_back(i->AN_AUS);
    return out;
  }
  Bytes program(std::size_t length) const { return programBytes(species()->PROGRAMM, length); }
  std::size_t blocks() const { return static_cast<std::size_t>(countList(species()->PROGRAMM)); }

  // The stream read back as the simulation reads it: one record per neurode, up to the end marker.
  void expectWalkable(std::size_t length) const {
    // Byte 1 of the stream counts neurodes and items together, 0x03 for one neurode and two items,
    // so the reader is given the item count as well.
    const ProgramStream walked = readProgramStream(species()->PROGRAMM, countList(species()->SENSOREN));
    EXPECT_TRUE(walked.sound()) << walked.problem;
    EXPECT_EQ(walked.length, length);
    EXPECT_EQ(walked.records.size(), static_cast<std::size_t>(countList(state->EDITIERE.NEURODEN)));
  }

  // Translates and checks the result against the literal translation; returns the latter. When
  // every count fits its byte, the stream also reads back whole.
  reference::Translation translateAndCompare(bool countsFit = true) {
    const reference::Translation expected =
        reference::UBERSETZE(state->EDITIERE.NEURODEN, state->EDITIERE.PFEILE, species()->SENSOREN);
    // The heap as it would be with the first block alone.
    const uint32_t freeBefore = machine->heap.memAvail() + static_cast<uint32_t>(blocks() - 1) * TEXTE::GROESSE;
    // Kept because the early exit must leave these two bytes as they were; a full translation
    // writes its header over them.
    const Bytes head = program(2);
    UBERSETZE();
    // However long the older program was, only the blocks of the new one may be missing from the
    // heap: 3 blocks replaced by 1 give back 2 * GROESSE.
    EXPECT_EQ(machine->heap.memAvail(), freeBefore - (blocks() - 1) * TEXTE::GROESSE);
    // Nothing is numbered when there is no arrow, or neither a neurode nor an item. Then only the
    // end marker at byte 2 is written and one block remains.
    if (!expected.numbered) {
      EXPECT_EQ(program(3), (Bytes{head[0], head[1], 255}));
      EXPECT_EQ(blocks(), 1u);
      return expected;
    }
    EXPECT_EQ(program(expected.stream.size()), expected.stream);
    // The size includes the end marker: 256 bytes need (256 - 1) / 256 + 1 = 1 block, 257 need 2.
    const std::size_t needed = (expected.stream.size() - 1) / 256 + 1;
    EXPECT_EQ(blocks(), needed);
    EXPECT_EQ(arrowNumbers(), expected.arrowNumbers);
    EXPECT_EQ(anAus(), expected.anAus);
    EXPECT_EQ(state->PFEILANZAHL, expected.pfeilanzahl);
    // A count byte holds only the low 8 bits. With 256 exciting inputs it is 0, and a reader would
    // take the first input byte for the threshold.
    if (countsFit) expectWalkable(expected.stream.size());
    return expected;
  }
};

// ---- Records, numbers and connections, by hand ----

struct Case {
  // Also the suffix of the test instance, so it must be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  Network net;
  // The header is 0 and the number of neurodes plus items. Each neurode adds its counts of
  // exciting and inhibiting inputs, the input numbers, threshold + 1 and its output number, or
  // 0xFE, 0xFE without one; 0xFF ends the stream. Numbers take two bytes, high byte first. In
  // SensorNeurodeMotor the record 01 00, 00 00, 03, 00 01 means one exciting input with number 0,
  // threshold 2 and output number 1.
  Bytes stream;
  std::vector<PO> numbers;
  std::vector<PO> anAus;
  uint16_t pfeilanzahl;
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TranslateCases : public TranslateTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TranslateCases, WritesTheStreamNumbersAndConnections) {
  const Case& c = GetParam();
  build(c.net);
  state->PFEILANZAHL = 999;
  UBERSETZE();
  EXPECT_EQ(program(c.stream.size()), c.stream);
  EXPECT_EQ(blocks(), 1u);
  expectWalkable(c.stream.size());
  EXPECT_EQ(arrowNumbers(), c.numbers);
  EXPECT_EQ(anAus(), c.anAus);
  EXPECT_EQ(state->PFEILANZAHL, c.pfeilanzahl);

  // Holding the literal translation to the same table gives the random tests, which compare only
  // with it, a footing in cases worked by hand.
  const auto literal = reference::UBERSETZE(state->EDITIERE.NEURODEN, state->EDITIERE.PFEILE, species()->SENSOREN);
  EXPECT_EQ(literal.stream, c.stream);
  EXPECT_EQ(literal.arrowNumbers, c.numbers);
  EXPECT_EQ(literal.anAus, c.anAus);
  EXPECT_EQ(literal.pfeilanzahl, c.pfeilanzahl);
}

// Numbers are given to start cells in the order they first occur in the list. In
// ArrowsLeavingOneCellShareANumber three arrows leave (0, 0) and share 0, the one from (7, 7) gets
// 1, and PFEILANZAHL is 2 for four arrows. Exciting inputs are stored before inhibiting ones:
// ExcitingThenInhibitingInputsInListOrder has 0 and 3, then 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Networks, TranslateCases,
    ::testing::Values(
        // A sensor feeding N1 (threshold 2), N1 driving a motor.
        Case{"SensorNeurodeMotor",
             {{{1, 0, 2}}, {{0, 0, 1, 0}, {1, 0, 2, 0}}, {{ARTEN::DIODE, 0, 0}, {ARTEN::MOTOR, 2, 0}}},
             {0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0xFF},
             {toPO(0), toPO(1)},
             {toPO(0), toPO(1)},
             2},
        // No input, no output; threshold 255 is stored as 0; the arrow to an empty cell is numbered.
        Case{"FiveByteRecordWithoutOutput",
             {{{5, 5, 255}}, {{9, 9, 8, 8}}, {}},
             {0x00, 0x01, 0x00, 0x00, 0x00, 0xFE, 0xFE, 0xFF},
             {toPO(0)},
             {},
             1},
        Case{"ArrowsLeavingOneCellShareANumber",
             {{{0, 0, 1}}, {{0, 0, 1, 0}, {7, 7, 2, 0}, {0, 0, 2, 0}, {0, 0, 3, 0, false}}, {}},
             {0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0xFF},
             {toPO(0), toPO(1), toPO(0), toPO(0)},
             {},
             2},
        // The lamp's first arrow in list order has number 1, although number 0 feeds it too.
        Case{"ActorTakesItsFirstArrowUnconnectedSensorNone",
             {{{0, 0}, {1, 0}},
              {{0, 0, 7, 7}, {1, 0, 5, 0}, {0, 0, 5, 0}},
              {{ARTEN::LICH, 5, 0}, {ARTEN::TASTE, 9, 9}}},
             {0x00, 0x04, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0xFF},
             {toPO(0), toPO(1), toPO(0)},
             {toPO(1), NONE},
             2},
        // The output arrow stands between the inputs in the list; the record still ends with it.
        Case{"ExcitingThenInhibitingInputsInListOrder",
             {{{0, 0, 4}}, {{1, 0, 0, 0}, {0, 0, 9, 9}, {2, 0, 0, 0, false}, {3, 0, 0, 0}, {4, 0, 0, 0, false}}, {}},
             {0x00, 0x01, 0x02, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x04, 0x05, 0x00, 0x01, 0xFF},
             {toPO(0), toPO(1), toPO(2), toPO(3), toPO(4)},
             {},
             5},
        Case{"SelfLoopIsOutputAndInput",
             {{{0, 0, 0}}, {{0, 0, 0, 0, false}, {0, 0, 0, 0}}, {}},
             {0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF},
             {toPO(0), toPO(0)},
             {},
             1},
        Case{"TwoNeurodesOnOneCellShareItsArrows",
             {{{0, 0, 1}, {0, 0, 7}}, {{1, 1, 0, 0}, {0, 0, 2, 2}}, {}},
             {0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0xFF},
             {toPO(0), toPO(1)},
             {},
             2},
        // Items only: the header and the end marker.
        Case{"ItemsWithoutNeurodes",
             {{}, {{0, 0, 1, 1}}, {{ARTEN::POR, 0, 0}, {ARTEN::BILD, 1, 1}, {ARTEN::LAUT, 0, 0}}},
             {0x00, 0x03, 0xFF},
             {toPO(0)},
             {toPO(0), toPO(0), NONE},
             1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslateTest, SensorsConnectByTheStartCellActorsByTheEndCell) {
  struct Kind {
    ARTEN art;
    ArrowEnd side;
  };
  const std::vector<Kind> kinds = {
      {ARTEN::DIODE, ArrowEnd::START}, {ARTEN::LICH, ArrowEnd::END},    {ARTEN::MOTOR, ArrowEnd::END},
      {ARTEN::BYT, ArrowEnd::START},   {ARTEN::POR, ArrowEnd::START},   {ARTEN::TASTE, ArrowEnd::START},
      {ARTEN::BYTAUS, ArrowEnd::END},  {ARTEN::PORTAUS, ArrowEnd::END}, {ARTEN::BILD, ArrowEnd::END},
      {ARTEN::LAUT, ArrowEnd::END},    {static_cast<ARTEN>(10), ArrowEnd::NONE}};
  // Item i on (i, 0), leaving to (i, 1) with number 2i, fed from (i, 2) with number 2i + 1.
  Network net;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const auto x = static_cast<int16_t>(i);
    net.items.push_back({kinds[i].art, x, 0});
    net.arrows.push_back({x, 0, x, 1});
    net.arrows.push_back({x, 2, x, 0});
  }
  build(net);
  UBERSETZE();
  const auto got = anAus();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(kinds[i].art));
    EXPECT_EQ(connectingEnd(kinds[i].art), kinds[i].side);
    // Each arrow starts on a cell of its own, so every item uses up two numbers. The motor, item
    // 2, has 4 leaving it and 5 arriving, and must take 5; the wrong end would show at once.
    const auto n = static_cast<uint16_t>(2 * i);
    EXPECT_EQ(got[i], kinds[i].side == ArrowEnd::START ? toPO(n) : kinds[i].side == ArrowEnd::END ? toPO(n + 1) : NONE);
  }
}

TEST_F(TranslateTest, LeavesTheCursorsAtTheListEndsAndVerandAlone) {
  build({{{1, 0}}, {{0, 0, 1, 0}, {1, 0, 2, 0}}, {{ARTEN::DIODE, 0, 0}}});
  // The cursors start at the list heads, so that null afterwards can only come from UBERSETZE.
  state->EDITIERE.NEUZ = state->EDITIERE.NEURODEN;
  state->EDITIERE.PFEIZ = state->EDITIERE.PFEILE;
  species()->AKTSEN = species()->SENSOREN;
  state->VERAND = true;
  UBERSETZE();
  EXPECT_EQ(state->EDITIERE.NEUZ, nullptr);
  EXPECT_EQ(state->EDITIERE.PFEIZ, nullptr);
  EXPECT_EQ(species()->AKTSEN, nullptr);
  EXPECT_TRUE(state->VERAND);
}

// ---- The early exit ----

struct EarlyExit {
  const char* name;
  Network net;
};

void PrintTo(const EarlyExit& c, std::ostream* os) { *os << c.name; }

class TranslateEarlyExit : public TranslateTest, public ::testing::WithParamInterface<EarlyExit> {};

TEST_P(TranslateEarlyExit, SetsOnlyByteTwoAndFreesTheOlderBlocks) {
  build(GetParam().net);
  // Marks that a numbering run would overwrite: 0x0102 and the count 9 must survive, while AN_AUS
  // must lose its 0x0304 even on this path.
  for (PFEILZ p = state->EDITIERE.PFEILE; p != nullptr; p = p->WEITER) p->NUMMER = toPO(0x0102);
  for (IOZ i = species()->SENSOREN; i != nullptr; i = i->WEITER) i->AN_AUS = toPO(0x0304);
  state->PFEILANZAHL = 9;
  // Taken before the old blocks are added, so equality at the end means that both extra blocks
  // were freed.
  const uint32_t freeBefore = machine->heap.memAvail();
  oldProgram(3);

  UBERSETZE();
  // Byte 3 is still 0, so nothing was written behind the end marker.
  EXPECT_EQ(program(4), (Bytes{7, 7, 255, 0}));
  EXPECT_EQ(blocks(), 1u);
  EXPECT_EQ(machine->heap.memAvail(), freeBefore);
  EXPECT_EQ(state->PFEILANZAHL, 9);
  for (const PO& n : arrowNumbers()) EXPECT_EQ(n, toPO(0x0102));
  for (const PO& n : anAus()) EXPECT_EQ(n, noArrow());  // without arrows no item stays wired
  EXPECT_FALSE(reference::UBERSETZE(state->EDITIERE.NEURODEN, state->EDITIERE.PFEILE, species()->SENSOREN).numbered);
}

INSTANTIATE_TEST_SUITE_P(Networks, TranslateEarlyExit,
                         ::testing::Values(EarlyExit{"Empty", {}},
                                           EarlyExit{"NoArrow", {{{0, 0}, {1, 0}}, {}, {{ARTEN::MOTOR, 2, 0}}}},
                                           EarlyExit{"ArrowsButNoNeurodeOrItem", {{}, {{0, 0, 1, 0}, {1, 0, 0, 0}}, {}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslateTest, FreesTheBlocksOfAnOlderLongerProgram) {
  build({{{1, 0}}, {{0, 0, 1, 0}}, {}});
  const uint32_t freeBefore = machine->heap.memAvail();
  const std::size_t recordsBefore = machine->heap.liveBlocks();
  oldProgram(4);
  UBERSETZE();
  EXPECT_EQ(blocks(), 1u);
  // The neurode has one input, number 0, but no arrow leaves its cell, hence 0xFE, 0xFE as its
  // output.
  EXPECT_EQ(program(10), (Bytes{0, 1, 1, 0, 0, 0, 3, 0xFE, 0xFE, 0xFF}));
  EXPECT_EQ(machine->heap.memAvail(), freeBefore);
  EXPECT_EQ(machine->heap.liveBlocks(), recordsBefore);
}

// ---- Long records and block boundaries ----

// `quiet` neurodes without arrows (5-byte records) first, then one on (0, 0) with the given inputs
// from cells of their own; `filler` arrows before them push the input numbers past 255.
Network fannedIn(int quiet, int exciting, int inhibiting, int filler) {
  Network net;
  for (int i = 0; i < quiet; ++i) net.neurodes.push_back({static_cast<int16_t>(i), 5, 0});
  net.neurodes.push_back({0, 0, 9});
  // The fillers end on (0, 99), where no neurode lies, so they use up numbers without becoming
  // inputs. Since each starts on its own cell, 256 of them make 256 the first input number.
  for (int i = 0; i < filler; ++i) net.arrows.push_back({static_cast<int16_t>(1000 + i), 50, 0, 99});
  for (int i = 0; i < exciting + inhibiting; ++i)
    net.arrows.push_back({static_cast<int16_t>(2000 + i), 60, 0, 0, i < exciting});
  return net;
}

struct LongRecord {
  const char* name;
  int quiet, exciting, inhibiting, filler;
  // The count bytes expected in the stream, the low 8 bits of exciting and inhibiting: 256 gives
  // 0, 257 gives 1.
  uint8_t R, H;
  std::size_t blocks;
  const char* refusal = "";  // the error box after the translation window
};

void PrintTo(const LongRecord& c, std::ostream* os) { *os << c.name; }

class TranslateLongRecords : public TranslateTest, public ::testing::WithParamInterface<LongRecord> {};

TEST_P(TranslateLongRecords, MatchTheLiteralTranslationAcrossBlocks) {
  const LongRecord& c = GetParam();
  build(fannedIn(c.quiet, c.exciting, c.inhibiting, c.filler));
  const bool fits = c.exciting < 256 && c.inhibiting < 256;
  std::string screen;
  // An overfull neurode brings up an error box. The script must be queued before the translation
  // starts: it copies the 25 rows while the box is up and then presses ESC.
  if (!fits) host.then([&] { for (int r = 0; r < 25; ++r) screen += rowTrimmed(r) + "\n"; }).key(key::ESC);
  const auto expected = translateAndCompare(fits);
  EXPECT_EQ(overfullNeurode(state->EDITIERE), cp437FromUtf8(c.refusal));
  if (!fits) {
    EXPECT_NE(screen.find(c.refusal), std::string::npos) << screen;
  }
  // The long record follows the two header bytes and 5 bytes per quiet neurode. With quiet = 1 it
  // begins at byte 7, and 130 inputs put the end marker at 7 + 5 + 260 = 272, which is byte 16 of
  // the second block.
  const std::size_t R = 2 + 5 * std::size_t(c.quiet);
  const std::size_t length = R + 5 + 2 * std::size_t(c.exciting + c.inhibiting);
  ASSERT_EQ(expected.stream.size(), length + 1);
  EXPECT_EQ(expected.stream[R], c.R);
  EXPECT_EQ(expected.stream[R + 1], c.H);
  EXPECT_EQ(blocks(), c.blocks);
  TEXTZ last = species()->PROGRAMM;
  while (last->WEITER != nullptr) last = last->WEITER;
  EXPECT_EQ(last->PROG[length % 256], 255);
  EXPECT_EQ(state->PFEILANZAHL, c.filler + c.exciting + c.inhibiting);
}

// EndMarkerIsTheLastByteOfTheBlock needs two quiet neurodes to reach an odd length: 12 + 5 + 2 *
// 119 = 255. With one, the length is 12 plus twice the inputs and so always even.
INSTANTIATE_TEST_SUITE_P(
    Networks, TranslateLongRecords,
    ::testing::Values(
        // Input numbers from 256 on, one of them split over the block boundary (bytes 255 and 256).
        LongRecord{"CrossesIntoASecondBlock", 1, 130, 0, 256, 130, 0, 2},
        // 256 bytes before the end marker: it is byte 0 of a new block.
        LongRecord{"EndMarkerOpensANewBlock", 1, 122, 0, 0, 122, 0, 2},
        LongRecord{"EndMarkerIsTheLastByteOfTheBlock", 2, 60, 59, 0, 60, 59, 1},
        // Stored as the record format has it, and refused: a reader would take the stream for another.
        LongRecord{"R256IsStoredAsZero", 1, 256, 0, 0, 0, 0, 3,
                   "Neurode auf 0,0: 256 anregende Eingänge (höchstens 255)"},
        LongRecord{"H257IsStoredAsOne", 1, 3, 257, 0, 3, 1, 3,
                   "Neurode auf 0,0: 257 hemmende Eingänge (höchstens 255)"}),
    [](const auto& info) { return std::string(info.param.name); });

// After 65535 groups the counter reaches (255, 255), which the walk reads as "no number": the next
// arrow from that cell opens a group of its own, numbered 0 after the wrap.
TEST_F(TranslateTest, NumberingWrapsAfter65535Groups) {
  Network net;
  // The remainder and quotient by 256 give 65535 different start cells. None is negative, so none
  // coincides with (-5, -5).
  for (int i = 0; i < 65535; ++i) net.arrows.push_back({static_cast<int16_t>(i % 256), static_cast<int16_t>(i / 256), -1, -1});
  net.arrows.push_back({-5, -5, -2, -2});
  net.arrows.push_back({-5, -5, -3, -3});
  net.arrows.push_back({-5, -5, -4, -4});
  net.neurodes = {{-5, -5, 0}};
  net.items = {{ARTEN::DIODE, -5, -5}, {ARTEN::MOTOR, -3, -3}};
  build(net);
  UBERSETZE();
  const auto numbers = arrowNumbers();
  EXPECT_EQ(numbers[65534], toPO(65534));
  EXPECT_EQ(numbers[65535], NONE);
  EXPECT_EQ(numbers[65536], toPO(0));
  EXPECT_EQ(numbers[65537], toPO(0));
  EXPECT_EQ(state->PFEILANZAHL, 1);
  // The diode takes the first arrow leaving its cell, whose number 65535 equals NONE. The motor
  // takes the arrow that ends on (-3, -3), which has number 0.
  EXPECT_EQ(anAus(), (std::vector<PO>{NONE, toPO(0)}));
  // The first two 0xFF bytes are the output number 65535, written as found and not replaced by
  // 0xFE, 0xFE; the third is the end marker.
  EXPECT_EQ(program(8), (Bytes{0, 3, 0, 0, 1, 0xFF, 0xFF, 0xFF}));
}

// ---- Random networks against the literal translation ----

Network randomNetwork(std::mt19937& random, bool large) {
  // The draws follow the order of the statements and, within braces, run from left to right, so
  // the state of the generator fixes the network. One more draw anywhere changes every network
  // after it.
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  const int side = large ? 9 : 4;  // small planes, so that cells are shared
  auto coordinate = [&] { return static_cast<int16_t>(pick(0, side)); };
  Network net;
  const int neurodes = large ? pick(40, 80) : pick(0, 12);
  const int arrows = large ? pick(150, 400) : pick(0, 30);
  const int items = large ? pick(0, 12) : pick(0, 6);
  for (int i = 0; i < neurodes; ++i) net.neurodes.push_back({coordinate(), coordinate(), static_cast<uint8_t>(pick(0, 255))});
  for (int i = 0; i < arrows; ++i) net.arrows.push_back({coordinate(), coordinate(), coordinate(), coordinate(), pick(0, 1) == 1});
  for (int i = 0; i < items; ++i) net.items.push_back({static_cast<ARTEN>(pick(0, 10)), coordinate(), coordinate()});
  return net;
}

TEST_F(TranslateTest, RandomNetworksMatchTheLiteralTranslation) {
  std::mt19937 random(20240517);
  for (int round = 0; round < 1000; ++round) {
    SCOPED_TRACE(round);
    EDITINST();
    // Older programs of 1, 2 and 3 blocks take turns, so the translation meets chains of different
    // lengths; every tenth network is a large one.
    oldProgram(1 + round % 3);
    build(randomNetwork(random, round % 10 == 9));
    const auto expected = translateAndCompare();
    if (expected.numbered) {
      EXPECT_EQ(state->EDITIERE.NEUZ, nullptr);
      EXPECT_EQ(state->EDITIERE.PFEIZ, nullptr);
      EXPECT_EQ(species()->AKTSEN, nullptr);
    }
    if (HasFailure()) break;
  }
}

// A copy of the network, translated apart: the same stream, numbers and connections as UBERSETZE
// gives the edited network, with no screen, no window and no global touched.
TEST_F(TranslateTest, ACopyTranslatesAsTheEditedNetworkAndTouchesNothingElse) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    EDITINST();
    build(randomNetwork(random, round % 5 == 4));
    NetworkCopy copy(state->EDITIERE);
    state->PFEILANZAHL = 65535;  // no random network has that many arrows
    const auto screen = machine->screen.bytes();
    const Bytes editedProgram = program(3);
    const auto arrows = translateNetwork(copy.network());
    EXPECT_EQ(machine->screen.bytes(), screen);
    EXPECT_EQ(state->FENST, nullptr);
    EXPECT_EQ(state->PFEILANZAHL, 65535);
    EXPECT_EQ(program(3), editedProgram);

    // Runs only after the checks above, since it opens the window, sets PFEILANZAHL and rewrites
    // the edited program.
    UBERSETZE();
    const STAMMZ copied = copy.network().STAMM;
    // Whole blocks are compared, so the bytes behind the end marker must agree too.
    const std::size_t length = 256 * blocks();
    EXPECT_EQ(static_cast<std::size_t>(countList(copied->PROGRAMM)), blocks());
    EXPECT_EQ(programBytes(copied->PROGRAMM, length), program(length));
    // Where there is nothing to number, UBERSETZE leaves the 65535 standing and translateNetwork
    // returns no value; the two must agree on when that is.
    EXPECT_EQ(arrows.has_value(), state->PFEILANZAHL != 65535);
    if (arrows) {
      EXPECT_EQ(*arrows, state->PFEILANZAHL);
    }
    std::vector<PO> copiedNumbers, copiedAnAus;
    for (PFEILZ p = copy.network().PFEILE; p != nullptr; p = p->WEITER) copiedNumbers.push_back(p->NUMMER);
    for (IOZ i = copied->SENSOREN; i != nullptr; i = i->WEITER) copiedAnAus.push_back(i->AN_AUS);
    EXPECT_EQ(copiedNumbers, arrowNumbers());
    EXPECT_EQ(copiedAnAus, anAus());
    if (HasFailure()) break;
  }
}

TEST_F(TranslateTest, ThePerNeurodeStepRunsOncePerNeurode) {
  build({{{1, 0}, {2, 0}, {3, 0}}, {{1, 0, 2, 0}}, {}});
  int steps = 0;
  // The result counts the numbers given, 1 for the single start cell, while the step runs for all
  // three neurodes, including the two that no arrow leaves.
  EXPECT_EQ(translateNetwork(state->EDITIERE, [&] { ++steps; }), std::optional<uint16_t>(1));
  EXPECT_EQ(steps, 3);
}

// ---- The progress window ----

class TranslationWindowTest : public TranslateTest {
 protected:
  TranslationWindowTest() {
    // Each row gets its own letter and attribute, so a row put back in the wrong place or colour
    // would change the screen bytes.
    for (int r = 0; r < 25; ++r) PRINT(std::string(80, static_cast<char>('a' + r)), 0, r, static_cast<uint8_t>(r + 1));
  }
};

TEST_F(TranslationWindowTest, DrawsTheFrameTheNameAndTheCounterAndRestoresTheRows) {
  const auto before = machine->screen.bytes();
  const uint32_t freeBefore = machine->heap.memAvail();
  {
    // The inner block ends the window's life: its destructor must put back the covered rows and
    // release its heap memory before the checks below.
    ProgressWindow window(NAMEN("ANT"));
    EXPECT_EQ(row(9), std::string(80, 'j'));
    EXPECT_EQ(row(10, 20, 40), "┌──────────────────────────────────────┐");
    EXPECT_EQ(row(11, 20, 40), "│  Ich übersetze ANT !                 │");
    EXPECT_EQ(row(12, 20, 40), "│                                      │");
    EXPECT_EQ(row(13, 20, 40), "│    Neurod Nummer :                   │");
    EXPECT_EQ(row(14, 20, 40), "│                                      │");
    EXPECT_EQ(row(15, 20, 40), "└──────────────────────────────────────┘");
    EXPECT_EQ(row(13, 0, 20), std::string(20, 'n'));
    EXPECT_EQ(row(13, 60, 20), std::string(20, 'n'));
    for (int r = 10; r <= 15; ++r)
      for (int c = 20; c < 60; ++c) ASSERT_EQ(attributeAt(c, r), 112) << c << "," << r;
    // No figure is shown before the first call; twelve calls bring it to 12.
    for (int i = 0; i < 12; ++i) window.count();
    EXPECT_EQ(row(13, 20, 40), "│    Neurod Nummer :  12               │");
  }
  EXPECT_EQ(machine->screen.bytes(), before);
  EXPECT_EQ(state->FENST, nullptr);
  EXPECT_EQ(machine->heap.memAvail(), freeBefore);
}

TEST_F(TranslationWindowTest, CutsNameAndMarkToTwentyCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", " !                  "},
      {"SIEBZEHNZEICHEN12", "SIEBZEHNZEICHEN12 ! "},
      {"NEUNZEHN_ZEICHEN_19", "NEUNZEHN_ZEICHEN_19 "},
      {"ZWANZIG_ZEICHEN_2020", "ZWANZIG_ZEICHEN_2020"}};
  for (const auto& [name, shown] : cases) {
    SCOPED_TRACE(name);
    ProgressWindow window{NAMEN(name)};
    // The name and " !" share the 20 columns from 37 on: 17 characters leave room for both and one
    // blank, 19 only for the blank, 20 for neither.
    EXPECT_EQ(row(11, 37, 20), shown);
    EXPECT_EQ(row(11, 57, 3), "  │");
  }
}

TEST_F(TranslationWindowTest, TranslationRestoresTheScreen) {
  const auto before = machine->screen.bytes();
  Network net;
  // Twelve neurodes bring the counter to two digits. Their stream of 2 + 12 * 5 + 11 * 2 + 1 = 85
  // bytes stays within the first block, so the free heap must come back unchanged.
  for (int16_t i = 0; i < 12; ++i) {
    net.neurodes.push_back({i, 0});
    net.arrows.push_back({i, 0, static_cast<int16_t>(i + 1), 0});
  }
  build(net);
  const uint32_t freeBefore = machine->heap.memAvail();
  UBERSETZE();
  EXPECT_EQ(machine->screen.bytes(), before);
  EXPECT_EQ(state->FENST, nullptr);
  EXPECT_EQ(machine->heap.memAvail(), freeBefore);
  // The last PRINT was the counter "12" at column 42 of row 13.
  EXPECT_EQ(machine->video.cursorColumn(), 44);
  EXPECT_EQ(machine->video.cursorRow(), 13);
}

TEST_F(TranslationWindowTest, EarlyExitClosesTheWindowToo) {
  const auto before = machine->screen.bytes();
  // No network was built, so the translation ends after the name is drawn and before the first
  // count.
  UBERSETZE();
  EXPECT_EQ(machine->screen.bytes(), before);
  EXPECT_EQ(state->FENST, nullptr);
  // The last PRINT was "ANT !" at column 37 of row 11.
  EXPECT_EQ(machine->video.cursorColumn(), 42);
  EXPECT_EQ(machine->video.cursorRow(), 11);
}

}  // namespace
}  // namespace quorb::test
