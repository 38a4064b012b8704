// The number of creatures of each species over the ticks, as the simulation screen records it while
// the world runs. A sample is taken every `stride` ticks; when the samples fill their room, every
// second one goes and the stride doubles, so that a long run keeps its whole course in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/simulation.h"

namespace quorb::quorbsim {

class SpeciesHistory {
 public:
  static constexpr std::size_t ROOM = 512;  // samples kept at most

  struct Series {
    std::string name;             // code page 437, the species' name
    uint8_t colour = 15;          // its FARBE when it was last seen
    std::vector<uint32_t> counts; // one per sample
    uint32_t last() const { return counts.empty() ? 0 : counts.back(); }
    uint32_t peak() const;
  };

  // After a tick (and at the start): a sample when the tick is due; at the tick of the newest
  // sample that sample is taken again. A world whose tick went back (cleared or loaded anew)
  // starts a new history.
  void record(const sim::Simulation& world);
  void clear();

  const std::vector<uint32_t>& ticks() const { return ticks_; }
  const std::vector<Series>& series() const { return series_; }
  uint32_t stride() const { return stride_; }
  // The series of the `most` largest species: by their last count, then by their peak; ties in
  // the order they came.
  std::vector<const Series*> largest(std::size_t most) const;

 private:
  void sample(const sim::Simulation& world);
  void halve();

  std::vector<uint32_t> ticks_;
  std::vector<Series> series_;
  uint32_t stride_ = 1;
};

}  // namespace quorb::quorbsim
