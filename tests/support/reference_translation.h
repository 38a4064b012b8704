// The translation done the slow, literal way: one pass over the neurodes that walks the whole arrow
// list for each and inserts every input in place, moving the bytes behind it (EINFUG). It works on a
// byte vector of its own and changes nothing in the network; tests and the benchmark measure
// UBERSETZE against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/records.h"

namespace quorb::reference {

struct Translation {
  // False for the early exit (no arrow, or neither neurodes nor items), which only sets byte 2 to
  // 255 and numbers nothing; the other fields are then empty.
  bool numbered = false;
  std::vector<uint8_t> stream;    // header, records and end marker
  std::vector<PO> arrowNumbers;   // NUMMER of every arrow, in list order
  std::vector<PO> anAus;          // AN_AUS of every sensor and actor, in list order
  uint16_t pfeilanzahl = 0;
};

Translation UBERSETZE(const NEUROD* neuroden, const PFEILT* pfeile, const IOTEXT* items);

}  // namespace quorb::reference
