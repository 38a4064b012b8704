// The threads that run the chunks of a tick's parallel parts beside the thread that steps the
// world. A part ends when its last chunk is done: a thread that the machine held back and that
// comes late finds every chunk taken and is not waited for.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "simulation/chunk_shares.h"

namespace quorb::sim {

class TickThreads {
 public:
  TickThreads() = default;
  ~TickThreads();
  TickThreads(const TickThreads&) = delete;
  TickThreads& operator=(const TickThreads&) = delete;

  // The cores this process may run on.
  static unsigned cores();

  // body(thread, chunk) for chunks 0..chunks-1 on `threads` threads, the caller's as thread 0, each
  // taking from its own share of the chunks first; returns when every chunk is done.
  template <class Body>
  void run(unsigned threads, std::size_t chunks, Body& body) {
    run(threads, chunks, &body, [](void* b, unsigned thread, std::size_t chunk) { (*static_cast<Body*>(b))(thread, chunk); });
  }

 private:
  using Call = void (*)(void* body, unsigned thread, std::size_t chunk);
  void run(unsigned threads, std::size_t chunks, void* body, Call call);
  // The chunks `thread` takes of the open part.
  void take(unsigned thread);
  void work(unsigned thread);

  std::vector<std::thread> helpers_;  // threads 1, 2, ...
  ChunkShares shares_;
  // The open part: set while no helper is inside it.
  void* body_ = nullptr;
  Call call_ = nullptr;
  unsigned threads_ = 0;
  // Counters the threads share, each on a line of its own.
  alignas(64) std::atomic<uint32_t> generation_{0};  // a new part or the end: the helpers wake
  alignas(64) std::atomic<bool> open_{false};
  alignas(64) std::atomic<unsigned> inside_{0};       // helpers that may be taking chunks
  alignas(64) std::atomic<std::size_t> done_{0};      // chunks done of the open part
  std::atomic<bool> stopping_{false};
};

}  // namespace quorb::sim
