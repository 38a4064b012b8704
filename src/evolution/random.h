// The random numbers that mutation and learning draw. The world's seeded generator provides them, so
// that a run repeats exactly.
#pragma once

#include <cstdint>

namespace quorb {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A number in 0 .. n - 1; n is at least 1.
  virtual uint32_t below(uint32_t n) = 0;
};

}  // namespace quorb
