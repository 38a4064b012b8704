// The creature numbers 1 to 65535 in use, with the next free one after a number found in a few
// word steps however many are taken.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quorb::sim {

class CreatureNumbers {
 public:
  CreatureNumbers();

  void take(uint16_t number) { mark(number, true); }
  void giveBack(uint16_t number) { mark(number, false); }
  bool taken(uint16_t number) const { return (words_[number / 64] >> number % 64 & 1) != 0; }
  // The first free number after `number`, counting up to 65535 and then from 1 again, `number`
  // itself last; nothing when all are taken.
  std::optional<uint16_t> nextFree(uint16_t number) const;

 private:
  static constexpr std::size_t WORDS = 65536 / 64;
  void mark(uint16_t number, bool on);
  // The first free number from `from` on, or nothing.
  std::optional<uint16_t> firstFreeFrom(uint32_t from) const;

  std::array<uint64_t, WORDS> words_{};           // a bit set for each number taken
  std::array<uint64_t, WORDS / 64> fullWords_{};  // a bit set for each word with all 64 taken
};

}  // namespace quorb::sim
