/*
 * Turns known inputs into damaged variants: next copies a randomly chosen input and sends the copy
 * through mutateOnce one to four times. The choices come from a single generator seeded once, so
 * adding or reordering a draw changes the results that follow.
 */
#include "support/byte_mutator.h"

#include <algorithm>

namespace quorb::test {

ByteMutator::ByteMutator(uint32_t seed, std::vector<std::string> inputs, std::string interesting)
    : random_(seed), inputs_(std::move(inputs)), interesting_(std::move(interesting)) {}

// A bound of 0 yields 0 without a draw, which spares empty strings a division by zero.
std::size_t ByteMutator::below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

std::string ByteMutator::next() {
  // The list of inputs must not be empty, since element 0 would be read even then.
  std::string bytes = inputs_[below(inputs_.size())];
  const std::size_t changes = 1 + below(4);
  for (std::size_t i = 0; i < changes; ++i) mutateOnce(bytes);
  return bytes;
}

void ByteMutator::mutateOnce(std::string& bytes) {
  constexpr uint8_t BOUNDARIES[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
  // May equal the size, one place behind the last byte: inserting there appends and erasing
  // removes nothing, but the overwriting cases must test for it.
  const std::size_t at = below(bytes.size() + 1);
  const auto randomByte = [this] { return static_cast<char>(random_() & 0xFF); };
  switch (below(8)) {
    case 0:
      if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8)));
      break;
    case 1:
      if (at < bytes.size()) bytes[at] = randomByte();
      break;
    case 2:
      if (at < bytes.size()) bytes[at] = static_cast<char>(BOUNDARIES[below(std::size(BOUNDARIES))]);
      break;
    case 3:
      bytes.insert(at, 1, interesting_.empty() ? randomByte() : interesting_[below(interesting_.size())]);
      break;
    case 4:
      bytes.erase(at, 1 + below(8));
      break;
    case 5: {  // a piece repeated in place
      const std::size_t length = std::min<std::size_t>(1 + below(16), bytes.size() - std::min(at, bytes.size()));
      bytes.insert(at, bytes.substr(at, length));
      break;
    }
    case 6: {  // a piece of another input spliced in
      const std::string& other = inputs_[below(inputs_.size())];
      const std::size_t from = below(other.size());
      bytes.insert(at, other.substr(from, 1 + below(16)));
      break;
    }
    default:
      bytes.resize(at);
      break;
  }
}

}  // namespace quorb::test
