// The graphics library. Adapter detection: this machine has a VGA adapter.
#pragma once

#include <cstdint>

namespace quorb::graph {

inline constexpr int16_t VGA = 9;
inline constexpr int16_t VGAHI = 2;
inline constexpr int16_t HERCMONO = 7;

inline void detectGraph(int16_t& driver, int16_t& mode) {
  driver = VGA;
  mode = VGAHI;
}

}  // namespace quorb::graph
