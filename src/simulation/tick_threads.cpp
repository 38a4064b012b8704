#include "simulation/tick_threads.h"

#include <tbb/info.h>

namespace quorb::sim {

unsigned TickThreads::cores() { return static_cast<unsigned>(tbb::info::default_concurrency()); }

TickThreads::Team& TickThreads::teamOf(unsigned threads) {
  if (teams_.size() <= threads) teams_.resize(threads + 1);
  if (teams_[threads] == nullptr) teams_[threads] = std::make_unique<Team>(threads);
  return *teams_[threads];
}

}  // namespace quorb::sim
