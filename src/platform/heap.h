// The heap figures: records are ordinary C++ objects, but each one also takes its record size from a
// modelled heap, so that free memory, the largest free block and fragmentation read as the original
// heap would report them. Allocation takes the smallest hole that is large enough (the lowest of
// equal ones), then the top; every take, give-back and figure costs O(log holes) at most. The heap
// keeps only its holes: whoever takes a block keeps its address (a record keeps it beside itself).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace quorb {

struct HeapFull : std::runtime_error {
  HeapFull() : std::runtime_error("heap full") {}
};

class Heap {
 public:
  // The heap of the tests: large enough for every record any creature file can describe.
  static constexpr uint32_t DEFAULT_SIZE = 16u * 1024u * 1024u;

  explicit Heap(uint32_t size = DEFAULT_SIZE) : size_(size) {}

  // Takes a block of `bytes` and gives its address. Throws HeapFull when no block is large enough.
  uint32_t take(uint32_t bytes);
  // Gives the block back. A block that is not wholly taken (given back already) is ignored.
  void giveBack(uint32_t address, uint32_t bytes);

  // The last `bytes` of the heap are kept for the screen's windows: outside a ForWindows they can
  // not be taken and do not count as free, so that a box can always say that the heap is full.
  void keepForWindows(uint32_t bytes) { reserve_ = bytes; }
  class ForWindows {
   public:
    explicit ForWindows(Heap& heap) : heap_(heap) { ++heap_.windows_; }
    ~ForWindows() { --heap_.windows_; }
    ForWindows(const ForWindows&) = delete;
    ForWindows& operator=(const ForWindows&) = delete;

   private:
    Heap& heap_;
  };

  uint32_t memAvail() const { return free() > kept() ? free() - kept() : 0; }
  uint32_t maxAvail() const;
  bool fragmented() const { return !holes_.empty(); }
  uint32_t size() const { return size_; }
  std::size_t liveBlocks() const { return liveBlocks_; }
  // Counts the give-backs so far: whoever found the heap full waits until this moves.
  uint64_t givenBack() const { return givenBack_; }

 private:
  uint32_t free() const { return size_ - top_ + inHoles_; }
  uint32_t kept() const { return windows_ > 0 ? 0 : reserve_; }
  void addHole(uint32_t address, uint32_t bytes);
  void removeHole(std::map<uint32_t, uint32_t>::iterator hole);
  bool taken(uint32_t address, uint32_t bytes, std::map<uint32_t, uint32_t>::iterator next) const;

  uint32_t size_;
  uint32_t top_ = 0;                           // first byte above every block
  uint32_t inHoles_ = 0;                       // the free bytes below top_
  uint64_t givenBack_ = 0;
  std::size_t liveBlocks_ = 0;
  uint32_t reserve_ = 0;
  int windows_ = 0;                            // open ForWindows
  std::map<uint32_t, uint32_t> holes_;         // address -> bytes, free space below top_
  std::set<std::pair<uint32_t, uint32_t>> bySize_;  // (bytes, address) of every hole
};

// The modelled heap of the running program: QUORB_HEAP when set (bytes, or with K, M or G), otherwise
// a quarter of the machine's memory, at least DEFAULT_SIZE and at most 4 GB - 1. A QUORB_HEAP that is
// no size, or below 64 K, gives the default size and a problem to tell the user.
struct HeapSetting {
  uint32_t bytes = Heap::DEFAULT_SIZE;
  std::string_view problem;
};
HeapSetting heapSizeFor(const char* setting, uint64_t physicalBytes);
HeapSetting machineHeapSize();

}  // namespace quorb
