/*
 * Moves whole rows in and out of the text memory and blanks it, stepping the version only when
 * bytes really change.
 */
#include "platform/text_memory.h"

#include <algorithm>

namespace quorb {

void TextMemory::copyRowOut(int row, uint8_t* into) const {
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offsetOf(0, row)), ROW_BYTES, into);
}

void TextMemory::copyRowIn(int row, const uint8_t* from) {
  const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(offsetOf(0, row));
  // An identical row leaves the version alone; a differing one steps it once, not once per byte.
  if (std::equal(from, from + ROW_BYTES, start)) return;
  std::copy_n(from, ROW_BYTES, start);
  ++version_;
}

void TextMemory::clear(uint8_t attribute) {
  for (std::size_t i = 0; i < TEXT_MEMORY_BYTES; i += 2) {
    write(i, ' ');
    write(i + 1, attribute);
  }
}

}  // namespace quorb
