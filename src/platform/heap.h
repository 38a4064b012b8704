// The heap figures: records are ordinary C++ objects, but each one also takes its record size from a
// modelled heap, so that free memory, the largest free block and fragmentation read as the original
// heap would report them. Allocation is first fit over the holes, then from the top.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace quorb {

struct HeapFull : std::runtime_error {
  HeapFull() : std::runtime_error("heap full") {}
};

class Heap {
 public:
  // Large enough for every record any creature file can describe.
  static constexpr uint32_t DEFAULT_SIZE = 16u * 1024u * 1024u;

  explicit Heap(uint32_t size = DEFAULT_SIZE) : size_(size) {}

  // Takes `bytes` for the record at `owner`. Throws HeapFull when no block is large enough.
  void take(const void* owner, uint32_t bytes);
  // Gives the record's bytes back. Unknown owners are ignored.
  void giveBack(const void* owner);

  uint32_t memAvail() const;
  uint32_t maxAvail() const;
  bool fragmented() const { return !holes_.empty(); }
  uint32_t size() const { return size_; }
  std::size_t liveBlocks() const { return blocks_.size(); }

 private:
  struct Block {
    uint32_t address;
    uint32_t bytes;
  };
  uint32_t size_;
  uint32_t top_ = 0;                      // first byte above every block
  std::map<uint32_t, uint32_t> holes_;    // address -> bytes, free space below top_
  std::unordered_map<const void*, Block> blocks_;
};

}  // namespace quorb
