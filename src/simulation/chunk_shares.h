// Chunks of work shared out among the threads of a parallel phase. Each thread has a share of its
// own, the same from phase to phase and tick to tick, so that what it wrote of its creatures is
// still in its core's caches when it comes to them again; when its share is done it takes chunks
// from the others' shares, so that a thread the machine holds back is not waited for.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorb::sim {

class ChunkShares {
 public:
  // Chunks 0..chunks-1 in even contiguous shares, the first thread's first.
  void evenly(std::size_t chunks, unsigned threads);
  // Share t is ends[t - 1]..ends[t] (the first from 0).
  void byEnds(std::span<const std::size_t> ends);
  // The next chunk for `thread`, from its share first; -1 when every chunk is taken. Any thread may
  // call it at the same time as the others; each chunk is given out once.
  std::ptrdiff_t next(unsigned thread);

 private:
  // On a cache line of its own: the threads take chunks from their own shares at the same time.
  struct alignas(64) Share {
    std::atomic<std::size_t> next{0};
    std::size_t end = 0;
  };
  void resize(unsigned threads);
  std::ptrdiff_t take(Share& share);

  std::unique_ptr<Share[]> shares_;
  unsigned count_ = 0, room_ = 0;
};

}  // namespace quorb::sim
