// A network: the neurodes, arrows and remarks of an EDITTYP with its species record. EDITIERE is the
// edited one; a NetworkCopy is one apart from it and from the library, to be changed and translated.
#pragma once

#include "model/records.h"

namespace quorb {

// Frees the neurodes, arrows and remarks and empties their heads and cursors.
void releaseNetworkLists(EDITTYP& network);
// Turns the neurodes, arrows and remarks round: the creature file's reader gives them in the reverse
// of their file order.
void reverseNetworkLists(EDITTYP& network);
// Frees a species record with its sensors, actors and program blocks (not its byte records).
void releaseSpeciesRecord(STAMMZ species);

// A species record as a new species starts, linked into no library: ancestors "UNBEKANNT", colour
// and pattern 2, a creature, and one program block with an empty program.
STAMMZ newSpeciesRecord(const NAMEN& name);
// Frees a learning tree.
void releaseLearningTree(LERNTYPZ& tree);

// A new species at the head of the library, made the edited one; the previous network goes.
void EDITINST();

// A new neurode at (x, y) with its threshold, in no list yet.
NEURODZ newNeurode(int16_t x, int16_t y, uint8_t threshold);
// A new arrow from (x, y) to (xe, ye), in no list yet.
PFEILZ newArrow(int16_t x, int16_t y, int16_t xe, int16_t ye, bool exciting);

// The grid cells a network's elements stand on: columns and rows 0 to GRID_LIMIT. An arrow whose end
// is not placed yet has XENDE NO_END.
inline constexpr int16_t NO_END = 32767;
inline constexpr int16_t GRID_LIMIT = 32000;

// A deep copy of a network: its lists in their order, and a species record of its own (linked into
// no library) with its sensors and actors, program blocks and byte records; bit items that share a
// byte record in the original share one in the copy. Every record counts on the heap figures and is
// freed with the copy. When the heap is full the copy throws HeapFull and leaves nothing behind.
class NetworkCopy {
 public:
  explicit NetworkCopy(const EDITTYP& original);
  // An empty network of that name with a new species record (to read a creature file into).
  explicit NetworkCopy(const NAMEN& name);
  ~NetworkCopy();
  NetworkCopy(NetworkCopy&& other) noexcept;
  NetworkCopy& operator=(NetworkCopy&& other) noexcept;
  NetworkCopy(const NetworkCopy&) = delete;
  NetworkCopy& operator=(const NetworkCopy&) = delete;

  EDITTYP& network() { return network_; }
  const EDITTYP& network() const { return network_; }
  // The byte records of the copy's bit items, in the order the items first refer to them.
  BYTEZ byteRecords() const { return byteRecords_; }
  BYTEZ& byteRecords() { return byteRecords_; }

  // The species record has joined the library: its byte records go to the front of BYTEHANDLE and
  // the library owns the record from now on. The copy keeps and frees only its network lists.
  // `library` is the BYTEHANDLE of the state whose library took the record.
  STAMMZ handOverSpecies(BYTEZ& library);
  // The byte records alone go to the front of BYTEHANDLE (the copy's items now belong elsewhere).
  void handOverByteRecords();
  void handOverByteRecords(BYTEZ& library);
  // Exchanges the neurode, arrow and remark lists with `other` (the species records stay).
  void swapLists(EDITTYP& other);

 private:
  void copySpecies(const STAMMBIBLIOTHEK& original);
  void copyByteRecords();
  void release();

  EDITTYP network_;
  BYTEZ byteRecords_ = nullptr;
  bool ownsSpecies_ = true;
};

}  // namespace quorb
