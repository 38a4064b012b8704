// The threads that run the chunks of a tick's parallel parts: a TBB arena of the tick's threads,
// the caller's among them. The chunks go to the threads as they went in the part before, so that
// a thread comes to the creatures whose data it wrote in sensing again in acting, tick after tick;
// a thread the machine holds back has its chunks taken by the others.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

namespace quorb::sim {

class TickThreads {
 public:
  // The threads of this machine: the cores the process may run on.
  static unsigned cores();

  // body(thread, chunk) for chunks 0..chunks-1 on `threads` threads, numbered from 0 (the caller's
  // may be any), each chunk on the thread that had it the last time where it can; returns when
  // every chunk is done.
  template <class Body>
  void run(unsigned threads, std::size_t chunks, Body&& body) {
    if (threads <= 1 || chunks <= 1) return alone(chunks, body);
    Team& team = teamOf(threads);
    team.arena.execute([&] { tbb::parallel_for(range(chunks), each(body), team.affinity); });
  }
  // The same for work that has no data of its own on a thread: the chunks go to whichever is free.
  template <class Body>
  void spread(unsigned threads, std::size_t chunks, Body&& body) {
    if (threads <= 1 || chunks <= 1) return alone(chunks, body);
    teamOf(threads).arena.execute([&] { tbb::parallel_for(range(chunks), each(body)); });
  }

 private:
  // The arena of one number of threads, and where its chunks went the last time.
  struct Team {
    explicit Team(unsigned threads) : arena(static_cast<int>(threads)) {}
    tbb::task_arena arena;
    tbb::affinity_partitioner affinity;
  };
  Team& teamOf(unsigned threads);
  static tbb::blocked_range<std::size_t> range(std::size_t chunks) { return {0, chunks, 1}; }
  template <class Body>
  static void alone(std::size_t chunks, Body& body) {
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) body(0u, chunk);
  }
  template <class Body>
  static auto each(Body& body) {
    return [&body](const tbb::blocked_range<std::size_t>& chunks) {
      const auto thread = static_cast<unsigned>(tbb::this_task_arena::current_thread_index());
      for (std::size_t chunk = chunks.begin(); chunk != chunks.end(); ++chunk) body(thread, chunk);
    };
  }

  std::vector<std::unique_ptr<Team>> teams_;  // by number of threads
};

}  // namespace quorb::sim
