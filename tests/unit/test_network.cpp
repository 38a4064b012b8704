/*
 * Builds a small edited network on the emulated heap and checks that NetworkCopy duplicates it
 * into records of its own. The fixture sets up the original; the tests then compare lists, links
 * between bits and byte records, and the heap balance before, during and after a copy's life. The
 * last test fills a NetworkCopy from the bytes of a creature file instead. Throughout, the program
 * state must stay as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/creature_file.h"
#include "model/network.h"
#include "species/species_library.h"
#include "support/machine_fixture.h"

namespace quorb::test {
namespace {

// Hangs a new record on the end of the list and returns it. The head is taken by reference because
// in an empty list it is the head itself that must be set.
template <class T>
T* append(T*& head) {
  return endOfList(head) = allocate<T>();
}

// The edited network: two neurodes, three arrows, a remark, a photodiode and three bits of two
// bytes (the first two share a byte record), and a program of two blocks.
class NetworkCopyTest : public MachineFixture {
 protected:
  NetworkCopyTest() {
    // The name has to be set before EDITINST, which makes the species record that the rest of the
    // constructor fills and that later shows up as ANT.
    state->PICKVA.QUORB = "ANT";
    EDITINST();
    EDITTYP& e = state->EDITIERE;
    for (int16_t x : {1, 2}) append(e.NEURODEN)->X = x;
    for (int16_t x : {3, 4, 5}) {
      PFEILZ arrow = append(e.PFEILE);
      arrow->XANFANG = x;
      // Only the middle arrow, x = 4, is inhibiting, so a copy that lost the flag or the order
      // would show.
      arrow->ANREGEND = x != 4;
    }
    append(e.SCHRIFT)->TEXT = "HALLO";
    append(e.STAMM->SENSOREN)->ART = ARTEN::DIODE;
    BYTEZ first = append(state->BYTEHANDLE), second = append(state->BYTEHANDLE);
    first->EINAUS = 0x0F;
    second->EINAUS = 0xF0;
    const char* names[] = {"0EIN", "1EIN", "0AUS"};
    // Bits 0EIN and 1EIN point to the same record and 0AUS to the other, which gives the copy a
    // shared link to reproduce.
    BYTEZ records[] = {first, first, second};
    for (int i = 0; i < 3; ++i) {
      IOZ bit = append(e.STAMM->SENSOREN);
      bit->ART = ARTEN::BYT;
      bit->NAME = names[i];
      bit->BYTEHAND = records[i];
    }
    // EDITINST leaves one program block; this adds the second, with a mark in PROG to recognise it
    // by.
    e.STAMM->PROGRAMM->WEITER = allocate<TEXTE>();
    e.STAMM->PROGRAMM->WEITER->PROG[9] = 99;
    e.STAMM->QUORBART = false;
  }

  // Must match what the constructor builds: the four IOTEXT records are the photodiode and three
  // bits, and the species record counts once. Anyone adding a record to the fixture has to add its
  // size here.
  static constexpr uint32_t COPY_BYTES = 2 * NEUROD::GROESSE + 3 * PFEILT::GROESSE + SCHRIFTTYP::GROESSE +
                                         STAMMBIBLIOTHEK::GROESSE + 4 * IOTEXT::GROESSE + 2 * TEXTE::GROESSE +
                                         2 * BYTETYP::GROESSE;
};

TEST_F(NetworkCopyTest, CopiesEveryListInOrderIntoRecordsOfItsOwn) {
  const EDITTYP& e = state->EDITIERE;
  NetworkCopy copy(e);
  const EDITTYP& c = copy.network();
  EXPECT_EQ(c.NAME.str(), "ANT");
  ASSERT_EQ(countList(c.NEURODEN), 2);
  EXPECT_NE(c.NEURODEN, e.NEURODEN);
  EXPECT_EQ(c.NEURODEN->X, 1);
  EXPECT_EQ(c.NEURODEN->WEITER->X, 2);
  ASSERT_EQ(countList(c.PFEILE), 3);
  EXPECT_FALSE(c.PFEILE->WEITER->ANREGEND);
  EXPECT_EQ(c.SCHRIFT->TEXT.str(), "HALLO");
  ASSERT_NE(c.STAMM, e.STAMM);
  // The copied species must not be linked to the library's list, or walking the copy would run on
  // into the original's neighbours.
  EXPECT_EQ(c.STAMM->WEITER, nullptr);
  EXPECT_FALSE(c.STAMM->QUORBART);
  EXPECT_EQ(c.STAMM->NAME.str(), "ANT");
  EXPECT_EQ(countList(c.STAMM->SENSOREN), 4);
  ASSERT_EQ(countList(c.STAMM->PROGRAMM), 2);
  EXPECT_EQ(c.STAMM->PROGRAMM->WEITER->PROG[9], 99);
  EXPECT_EQ(state->STAMM, e.STAMM);  // the library holds the original only
  EXPECT_EQ(countList(state->STAMM), 1);
}

TEST_F(NetworkCopyTest, BitsShareByteRecordsAsInTheOriginal) {
  NetworkCopy copy(state->EDITIERE);
  ASSERT_EQ(countList(copy.byteRecords()), 2);
  const IOZ diode = copy.network().STAMM->SENSOREN;
  const IOZ bit1 = diode->WEITER, bit2 = bit1->WEITER, bit3 = bit2->WEITER;
  EXPECT_EQ(diode->BYTEHAND, nullptr);
  // Sharing is checked by address: the first two bits lead to the copy's first byte record, the
  // third to its second. Equal EINAUS values alone would not show it.
  EXPECT_EQ(bit1->BYTEHAND, copy.byteRecords());
  EXPECT_EQ(bit2->BYTEHAND, copy.byteRecords());
  EXPECT_EQ(bit3->BYTEHAND, copy.byteRecords()->WEITER);
  EXPECT_EQ(bit1->BYTEHAND->EINAUS, 0x0F);
  EXPECT_EQ(bit3->BYTEHAND->EINAUS, 0xF0);
  EXPECT_EQ(countList(state->BYTEHANDLE), 2);
}

TEST_F(NetworkCopyTest, TakesAndGivesBackExactlyItsRecordSizes) {
  const uint32_t before = machine->heap.memAvail();
  {
    NetworkCopy copy(state->EDITIERE);
    EXPECT_EQ(machine->heap.memAvail(), before - COPY_BYTES);
    // Moving hands the records over without taking new ones. The source's pointers must be null
    // afterwards, since both objects end with this block and the records may be given back only
    // once.
    NetworkCopy moved(std::move(copy));
    EXPECT_EQ(copy.network().STAMM, nullptr);
    EXPECT_EQ(machine->heap.memAvail(), before - COPY_BYTES);
  }
  EXPECT_EQ(machine->heap.memAvail(), before);
  EXPECT_FALSE(machine->heap.fragmented());
}

TEST_F(NetworkCopyTest, AFullHeapLeavesNothingBehind) {
  const uint32_t before = machine->heap.memAvail();
  const std::size_t blocks = machine->heap.liveBlocks();
  // The sizes make the heap run out at different stages of copying, from the very first record (0)
  // to a single byte short of the whole.
  for (const uint32_t room : {0u, 20u, 200u, 500u, 700u, COPY_BYTES - 1}) {
    SCOPED_TRACE(room);
    // Takes all but room bytes, so the copy has exactly that much left. The same size must be
    // passed to giveBack below.
    const uint32_t filler = machine->heap.take(before - room);
    EXPECT_THROW(NetworkCopy{state->EDITIERE}, HeapFull);
    machine->heap.giveBack(filler, before - room);
    EXPECT_EQ(machine->heap.memAvail(), before);
    EXPECT_EQ(machine->heap.liveBlocks(), blocks);
  }
}

// A creature file read into a network of its own: the library, the edited network, the byte list
// of the library and the editor's place stay as they are, and the copy writes the same file.
TEST_F(NetworkCopyTest, ReadsACreatureFileApartFromTheEditedOne) {
  // The place is set before the file bytes are made, so that 12 and 3 are what the trailer must
  // bring back.
  state->SEITENX = 12;
  state->X = 3;
  const std::vector<uint8_t> file = creatureFileBytes();
  const STAMMZ library = state->STAMM;
  const NEURODZ edited = state->EDITIERE.NEURODEN;
  const uint32_t before = machine->heap.memAvail();
  {
    NetworkCopy read(NAMEN("OTHER"));
    const DecodedCreature decoded = decodeCreature(file, read.network(), read.byteRecords());
    EXPECT_TRUE(decoded.problem.sound());
    ASSERT_TRUE(decoded.trailer.has_value());
    EXPECT_EQ(decoded.trailer->name.str(), "ANT");
    EXPECT_EQ(decoded.trailer->place.SEITENX, 12);
    EXPECT_EQ(decoded.trailer->place.X, 3);
    EXPECT_EQ(countList(read.network().NEURODEN), 2);
    EXPECT_EQ(countList(read.network().STAMM->SENSOREN), 4);
    EXPECT_EQ(countList(read.byteRecords()), 2);
    // With two records in the list, lastByteRecord is the head and not the tail.
    EXPECT_EQ(decoded.lastByteRecord, read.byteRecords());
    EXPECT_FALSE(read.network().STAMM->QUORBART);
    // The network was created as OTHER, so it takes the file's name before being encoded; the
    // lengths are then compared.
    read.network().STAMM->NAME = "ANT";
    EXPECT_EQ(encodeCreature(read.network(), decoded.trailer->place).size(), file.size());
    EXPECT_EQ(state->STAMM, library);
    EXPECT_EQ(countList(state->STAMM), 1);
    EXPECT_EQ(state->EDITIERE.NEURODEN, edited);
    EXPECT_EQ(countList(state->BYTEHANDLE), 2);
  }
  EXPECT_EQ(machine->heap.memAvail(), before);
}

}  // namespace
}  // namespace quorb::test
