/*
 * Splits chunk numbers into one contiguous range per thread and hands them out through atomic
 * counters. The shares must be set before threads call next, since count and ends are plain
 * fields.
 */
#include "simulation/chunk_shares.h"

#include <algorithm>

namespace quorb::sim {

void ChunkShares::resize(unsigned threads) {
  if (threads > room_) {
    shares_ = std::make_unique<Share[]>(threads);
    room_ = threads;
  }
  count_ = threads;
}

void ChunkShares::evenly(std::size_t chunks, unsigned threads) {
  resize(std::max(threads, 1u));
  for (unsigned t = 0; t < count_; ++t) {
    // 10 chunks for 3 threads give 0-2, 3-5 and 6-9.
    shares_[t].next.store(chunks * t / count_, std::memory_order_relaxed);
    shares_[t].end = chunks * (t + 1) / count_;
  }
}

void ChunkShares::byEnds(std::span<const std::size_t> ends) {
  resize(static_cast<unsigned>(ends.size()));
  for (unsigned t = 0; t < count_; ++t) {
    shares_[t].next.store(t == 0 ? 0 : ends[t - 1], std::memory_order_relaxed);
    shares_[t].end = ends[t];
  }
}

std::ptrdiff_t ChunkShares::take(Share& share) {
  // Taking past the end leaves `next` beyond it, which every later call also reads as done.
  if (share.next.load(std::memory_order_relaxed) >= share.end) return -1;
  // Two threads may both pass the test above for the last chunk; the second test turns away the
  // later one.
  const std::size_t chunk = share.next.fetch_add(1, std::memory_order_relaxed);
  return chunk < share.end ? static_cast<std::ptrdiff_t>(chunk) : -1;
}

std::ptrdiff_t ChunkShares::next(unsigned thread) {
  // Thread 1 of 3 tries shares 1, 2, 0.
  for (unsigned k = 0; k < count_; ++k)
    if (const std::ptrdiff_t chunk = take(shares_[(thread + k) % count_]); chunk >= 0) return chunk;
  return -1;
}

}  // namespace quorb::sim
