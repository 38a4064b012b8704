// The world's random generator: splitmix64, the same sequence on every machine for a seed. Mutation
// and learning draw from it through the evolution library's RandomSource.
#pragma once

#include <cstdint>

#include "evolution/random.h"

namespace quorb::sim {

class Random final : public RandomSource {
 public:
  explicit Random(uint64_t seed = 1) : state_(seed) {}

  void seed(uint64_t seed) { state_ = seed; }
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in 0..n-1 (n > 0), without the bias of a plain modulo.
  uint32_t below(uint32_t n) override {
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t value = next();
    while (value >= limit) value = next();
    return static_cast<uint32_t>(value % n);
  }
  // True with probability 1 / n (always for n <= 1).
  bool oneIn(uint32_t n) { return n <= 1 || below(n) == 0; }

 private:
  uint64_t state_;
};

}  // namespace quorb::sim
