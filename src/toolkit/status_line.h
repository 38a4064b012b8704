// The status line of the simulation's screens: its figures kept apart however large they grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/records.h"

namespace quorb {

// The status line's own part; whether the world runs follows it.
inline constexpr std::size_t STATUS_WIDTH = 70;

// The tick, with a blank before it however large it grows.
std::string tickText(uint32_t tick);
// Tick, creatures and species, each figure with a blank before it however large it grows.
std::string countsText(uint32_t tick, std::size_t creatures, std::size_t species);

// What the world view's status line shows before the state: the counts, the selected creature (or,
// without one, the cursor's world point with the heading and the species Enter places), the pace.
struct WorldStatus {
  std::string counts;
  const POSITIONSBIBLIOTHEK* selected = nullptr;
  int cursorX = 0, cursorY = 0, heading = 0;
  STAMMZ chosen = nullptr;
  uint16_t pace = 0;  // ms a tick; 0 is full speed
};
// The fields kept apart at any figure within STATUS_WIDTH: a long tick takes its room from the
// middle field, whose shorter forms leave out words, the name and the heading first.
std::string worldStatusText(const WorldStatus& status);

}  // namespace quorb
