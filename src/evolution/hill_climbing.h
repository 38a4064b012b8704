// Learning as hill climbing: each pass (DURCHLAUF) makes ENDEZAHL mutants of the current network and
// keeps the best of them when it is at least as good; the run ends when every bit that counts is right
// or after MAXDURCHLAUF × 10 passes. Written against the three steps it needs, so that the learning
// screen runs it on real networks and the tests on anything:
//   mutate(const Network&) -> Network   a copy of the network, mutated and translated
//   rate(const Network&) -> uint32_t    its GENAU
//   progress(uint16_t pass, uint32_t accuracy) -> bool   after each pass; false stops the run
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace quorb {

struct LearningResult {
  uint16_t DURCHLAUF = 0;  // passes made
  uint32_t GENAU = 0;      // of the network kept
  bool allRight = false;
};

template <class Network, class Mutate, class Rate, class Progress>
LearningResult hillClimb(Network& network, uint32_t goal, uint8_t ENDEZAHL, uint8_t MAXDURCHLAUF, Mutate&& mutate,
                         Rate&& rate, Progress&& progress) {
  LearningResult result;
  result.GENAU = rate(std::as_const(network));
  const uint32_t passes = uint32_t{MAXDURCHLAUF} * 10;
  while (result.GENAU < goal && result.DURCHLAUF < passes) {
    ++result.DURCHLAUF;
    std::optional<Network> best;
    uint32_t bestValue = 0;
    for (int i = 0; i < ENDEZAHL; ++i) {
      Network mutant = mutate(std::as_const(network));
      const uint32_t value = rate(std::as_const(mutant));
      if (!best || value > bestValue) {
        best.emplace(std::move(mutant));
        bestValue = value;
      }
    }
    if (best && bestValue >= result.GENAU) {
      network = std::move(*best);
      result.GENAU = bestValue;
    }
    if (!progress(result.DURCHLAUF, result.GENAU)) break;
  }
  result.allRight = result.GENAU >= goal;
  return result;
}

}  // namespace quorb
