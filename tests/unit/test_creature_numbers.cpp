// The creature numbers in use and the next free one, against a count up past the taken ones.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "simulation/creature_numbers.h"

namespace quorb::sim {
namespace {

// Tries each number from 1 to 65535 once, beginning after the given one and going from 65535 to 1,
// so 0 is never returned. A start other than 0 comes last: if 5 alone is free, counting from 5
// ends at 5 again.
std::optional<uint16_t> countedUp(const std::vector<bool>& taken, uint16_t number) {
  for (uint32_t tried = 0; tried < 65535; ++tried) {
    number = number == 65535 ? 1 : static_cast<uint16_t>(number + 1);
    if (!taken[number]) return number;
  }
  return std::nullopt;
}

TEST(CreatureNumbers, TheNextFreeNumberIsTheOneCountingUpFindsAtAnyFilling) {
  const struct {
    const char* name;
    uint32_t freeOneIn;  // each number free with this odds; 0: all taken
    std::vector<uint16_t> free;  // and these free
  } cases[] = {
      {"none taken", 1, {}},
      {"half taken", 2, {}},
      {"a few free", 5000, {}},
      {"one free at the end", 0, {65535}},
      {"one free at the start", 0, {1}},
      {"one free at a word's edge", 0, {4095, 4096}},
      {"all taken", 0, {}},
  };
  std::mt19937 random(1994);
  for (const auto& c : cases) {
    CreatureNumbers numbers;
    std::vector<bool> taken(65536, true);
    for (uint32_t n = 1; n <= 65535; ++n) {
      // Odds of 1 free each number, since any value % 1 is 0. Odds of 0 must be tested first, as
      // they would divide by zero; they leave each number taken.
      taken[n] = !(c.freeOneIn != 0 && random() % c.freeOneIn == 0);
      if (taken[n]) numbers.take(static_cast<uint16_t>(n));
    }
    for (const uint16_t n : c.free) {
      taken[n] = false;
      numbers.giveBack(n);
    }
    // Starts at both ends of the range, 0 included, and on both sides of multiples of 64.
    for (const uint16_t from : {0, 1, 63, 64, 4095, 4096, 65534, 65535}) {
      EXPECT_EQ(numbers.nextFree(from), countedUp(taken, from)) << c.name << " after " << from;
    }
    for (int i = 0; i < 200; ++i) {
      const auto from = static_cast<uint16_t>(random());
      EXPECT_EQ(numbers.nextFree(from), countedUp(taken, from)) << c.name << " after " << from;
      // With all numbers taken there is no result to look up.
      if (const auto free = numbers.nextFree(from)) {
        EXPECT_FALSE(numbers.taken(*free));
      }
    }
  }
}

}  // namespace
}  // namespace quorb::sim
