// Learning as hill climbing: each pass (DURCHLAUF) makes ENDEZAHL mutants of the current network and
// keeps the best of them when it is at least as good; the run ends when every bit that counts is right
// or after MAXDURCHLAUF × 10 passes. Written against the two steps it needs, so that the learning
// run works on real networks and the tests on anything:
//   mutate(const Network&) -> Network   a copy of the network, mutated and translated
//   rate(const Network&) -> uint32_t    its GENAU
// HillClimb goes one pass at a time (a screen draws its progress between passes); hillClimb runs
// it to the end with a progress call after each pass. Of mutants rated alike as well as the kept
// network, one that `preferred` names comes first (the learning run names, in some passes, one that
// does what the kept network does, so that the network's make-up may wander while what it does stays
// instead of sliding to another answer as good, most often every output off; in the others one that
// does what no network it kept lately did). Given a size, next comes the one whose size is nearest
// the kept network's, then the first: a mutant that rewires an output and so drops all that led to
// it rates as well as the network it came from often enough, and taking it would undo in one pass
// what the climb built over many. Given a size, too, a mutant that is no better than the current
// network and more than NEUTRAL_GROWTH larger than the network was when GENAU last rose is not
// kept: neutral changes may grow the network a little (many answers need a step that is not yet
// better), but do not pile up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace quorb {

struct LearningResult {
  uint16_t DURCHLAUF = 0;  // passes made
  uint32_t GENAU = 0;      // of the network kept
  bool allRight = false;
};

inline constexpr std::size_t NEUTRAL_GROWTH = 5;

template <class Network>
class HillClimb {
 public:
  using Size = std::function<std::size_t(const Network&)>;
  using Preferred = std::function<bool(const Network&)>;

  template <class Rate>
  HillClimb(Network& network, uint32_t goal, uint8_t ENDEZAHL, uint8_t MAXDURCHLAUF, Rate&& rate, Size size = {},
            Preferred preferred = {})
      : network_(network), goal_(goal), mutants_(ENDEZAHL), passes_(uint32_t{MAXDURCHLAUF} * 10), size_(std::move(size)),
        preferred_(std::move(preferred)) {
    result_.GENAU = rate(std::as_const(network_));
    result_.allRight = result_.GENAU >= goal_;
    if (size_) sizeAtRise_ = size_(network_);
  }

  bool finished() const { return result_.allRight || result_.DURCHLAUF >= passes_; }
  const LearningResult& result() const { return result_; }
  uint32_t goal() const { return goal_; }

  // One pass; nothing when the run is finished.
  template <class Mutate, class Rate>
  void pass(Mutate&& mutate, Rate&& rate) {
    if (finished()) return;
    ++result_.DURCHLAUF;
    std::optional<Network> best;
    uint32_t bestValue = 0;
    bool bestPreferred = false;
    std::size_t bestDistance = 0;
    const std::size_t keptSize = size_ ? size_(network_) : 0;
    for (int i = 0; i < mutants_; ++i) {
      Network mutant = mutate(std::as_const(network_));
      const uint32_t value = rate(std::as_const(mutant));
      const std::size_t size = size_ ? size_(mutant) : 0;
      if (value <= result_.GENAU && size_ && size > sizeAtRise_ + NEUTRAL_GROWTH) continue;
      const bool named = preferred_ && value == result_.GENAU && preferred_(std::as_const(mutant));
      const std::size_t distance = size > keptSize ? size - keptSize : keptSize - size;
      const bool nearer = named == bestPreferred && distance < bestDistance;
      if (!best || value > bestValue || (value == bestValue && ((named && !bestPreferred) || nearer))) {
        bestPreferred = named;
        bestDistance = distance;
        best.emplace(std::move(mutant));
        bestValue = value;
      }
    }
    if (best && bestValue >= result_.GENAU) {
      if (bestValue > result_.GENAU && size_) sizeAtRise_ = size_(*best);
      network_ = std::move(*best);
      result_.GENAU = bestValue;
    }
    result_.allRight = result_.GENAU >= goal_;
  }

 private:
  Network& network_;
  uint32_t goal_;
  int mutants_;
  uint32_t passes_;
  Size size_;
  Preferred preferred_;
  LearningResult result_;
  std::size_t sizeAtRise_ = 0;
};

template <class Network, class Mutate, class Rate, class Progress>
LearningResult hillClimb(Network& network, uint32_t goal, uint8_t ENDEZAHL, uint8_t MAXDURCHLAUF, Mutate&& mutate,
                         Rate&& rate, Progress&& progress) {
  HillClimb<Network> run(network, goal, ENDEZAHL, MAXDURCHLAUF, rate);
  while (!run.finished()) {
    run.pass(mutate, rate);
    if (!progress(run.result().DURCHLAUF, run.result().GENAU)) break;
  }
  return run.result();
}

}  // namespace quorb
