/*
 * Keeps two levels of bits, one per number and one per full word, so that a search passes over 64
 * taken words in one test. Every change goes through mark, which keeps the levels in step; the
 * search counts on that when it takes a free bit from a word not marked full.
 */
#include "simulation/creature_numbers.h"

#include <bit>

namespace quorb::sim {

CreatureNumbers::CreatureNumbers() { take(0); }  // 0 numbers no creature

void CreatureNumbers::mark(uint16_t number, bool on) {
  uint64_t& word = words_[number / 64];
  const uint64_t bit = uint64_t{1} << number % 64;
  word = on ? word | bit : word & ~bit;
  const std::size_t at = number / 64;
  uint64_t& full = fullWords_[at / 64];
  const uint64_t fullBit = uint64_t{1} << at % 64;
  full = word == ~uint64_t{0} ? full | fullBit : full & ~fullBit;
}

std::optional<uint16_t> CreatureNumbers::firstFreeFrom(uint32_t from) const {
  if (from > 65535) return std::nullopt;
  std::size_t at = from / 64;
  // The free bits of the first word from `from` on; then the first word not full.
  const uint64_t freeHere = ~words_[at] & ~uint64_t{0} << from % 64;
  if (freeHere != 0) return static_cast<uint16_t>(at * 64 + std::countr_zero(freeHere));
  // With `from` in word 5 this tests words 6 to 63, then 64 to 127, and so on.
  for (++at; at < WORDS; at = (at / 64 + 1) * 64) {
    const uint64_t notFull = ~fullWords_[at / 64] & ~uint64_t{0} << at % 64;
    if (notFull == 0) continue;
    at = at / 64 * 64 + std::countr_zero(notFull);
    return static_cast<uint16_t>(at * 64 + std::countr_zero(~words_[at]));
  }
  return std::nullopt;
}

std::optional<uint16_t> CreatureNumbers::nextFree(uint16_t number) const {
  if (const auto after = firstFreeFrom(uint32_t{number} + 1)) return after;
  return firstFreeFrom(1);
}

}  // namespace quorb::sim
