#include "simulation/tick_threads.h"

#include <sched.h>

#include <algorithm>

namespace quorb::sim {

namespace {

constexpr int SPINS = 1 << 14;

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits, spinning a while and then yielding its core to others, until `ready()`.
template <class Ready>
void waitUntil(Ready ready) {
  for (int spin = 0; !ready();) {
    if (spin < SPINS) {
      pause();
      ++spin;
    } else {
      std::this_thread::yield();
    }
  }
}

}  // namespace

unsigned TickThreads::cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

TickThreads::~TickThreads() {
  stopping_.store(true);
  generation_.fetch_add(1);
  generation_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void TickThreads::run(unsigned threads, std::size_t chunks, void* body, Call call) {
  if (threads <= 1 || chunks <= 1) {
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) call(body, 0, chunk);
    return;
  }
  while (helpers_.size() + 1 < threads) {
    const auto thread = static_cast<unsigned>(helpers_.size() + 1);
    helpers_.emplace_back([this, thread] { work(thread); });
  }
  shares_.evenly(chunks, threads);
  body_ = body;
  call_ = call;
  threads_ = threads;
  done_.store(0, std::memory_order_relaxed);
  open_.store(true);
  generation_.fetch_add(1);
  generation_.notify_all();
  take(0);
  waitUntil([&] { return done_.load(std::memory_order_acquire) == chunks; });
  // A helper that saw the part open is inside it until it found no chunk left; one that comes
  // later sees it closed. Only then may the next part be set.
  open_.store(false);
  waitUntil([&] { return inside_.load() == 0; });
}

void TickThreads::take(unsigned thread) {
  for (std::ptrdiff_t chunk; (chunk = shares_.next(thread)) >= 0;) {
    call_(body_, thread, static_cast<std::size_t>(chunk));
    done_.fetch_add(1, std::memory_order_release);
  }
}

void TickThreads::work(unsigned thread) {
  uint32_t seen = 0;
  bool wanted = false;  // in the last part: the next follows soon, and is waited for spinning a while
  for (;;) {
    for (int spin = 0; wanted && spin < SPINS && generation_.load(std::memory_order_acquire) == seen; ++spin) pause();
    generation_.wait(seen);
    seen = generation_.load();
    if (stopping_.load()) return;
    inside_.fetch_add(1);
    wanted = open_.load() && thread < threads_;
    if (wanted) take(thread);
    inside_.fetch_sub(1);
  }
}

}  // namespace quorb::sim
