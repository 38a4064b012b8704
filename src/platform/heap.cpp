/*
 * Hands out address ranges without touching real memory. Every hole is held in holes_ by address
 * and in bySize_ by size, with inHoles_ as their sum; addHole and removeHole change all three
 * together. The last part works out the heap's size from a setting or the machine's memory.
 */
#include "platform/heap.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace quorb {

void Heap::addHole(uint32_t address, uint32_t bytes) {
  holes_.emplace(address, bytes);
  bySize_.emplace(bytes, address);
  inHoles_ += bytes;
}

// The iterator is dead afterwards, so callers fetch any neighbour first.
void Heap::removeHole(std::map<uint32_t, uint32_t>::iterator hole) {
  bySize_.erase({hole->second, hole->first});
  inHoles_ -= hole->second;
  holes_.erase(hole);
}

uint32_t Heap::take(uint32_t bytes) {
  // Added in 64 bits, so a huge request cannot wrap around and pass.
  if (uint64_t{free()} < uint64_t{bytes} + kept()) throw HeapFull();
  // Pairs sort by size, then address. With holes of 64 at 200 and at 300, a request for 50 gets
  // 200 and leaves 14 at 250.
  const auto fitting = bySize_.lower_bound({bytes, 0});
  if (fitting != bySize_.end()) {
    const auto [holeBytes, address] = *fitting;
    removeHole(holes_.find(address));
    if (holeBytes > bytes) addHole(address + bytes, holeBytes - bytes);
    ++liveBlocks_;
    return address;
  }
  // Enough free bytes in total may still be split among holes too small to use.
  if (size_ - top_ < bytes) throw HeapFull();
  ++liveBlocks_;
  top_ += bytes;
  return top_ - bytes;
}

// Whether [address, address + bytes) lies below the top and in no hole; `next` is the first hole at
// or above the address.
bool Heap::taken(uint32_t address, uint32_t bytes, std::map<uint32_t, uint32_t>::iterator next) const {
  if (uint64_t{address} + bytes > top_) return false;
  if (bytes == 0) return true;
  if (next != holes_.end() && next->first < address + bytes) return false;
  return next == holes_.begin() || std::prev(next)->first + std::prev(next)->second <= address;
}

// The caller must pass the size it took, as no block sizes are recorded here.
void Heap::giveBack(uint32_t address, uint32_t bytes) {
  auto next = holes_.lower_bound(address);
  if (!taken(address, bytes, next)) return;
  --liveBlocks_;
  ++givenBack_;
  // Merge with the neighbouring holes.
  if (next != holes_.end() && next->first == address + bytes) {
    bytes += next->second;
    const auto after = std::next(next);
    removeHole(next);
    next = after;
  }
  if (next != holes_.begin()) {
    const auto previous = std::prev(next);
    if (previous->first + previous->second == address) {
      address = previous->first;
      bytes += previous->second;
      removeHole(previous);
    }
  }
  // A block ending at the top lowers it instead of leaving a hole: with top 100 and a hole 40..70,
  // returning 70..100 sets the top to 40.
  if (address + bytes == top_) {
    top_ = address;
  } else {
    addHole(address, bytes);
  }
}

uint32_t Heap::maxAvail() const {
  const uint32_t above = size_ - top_;
  // The cap applies the window reserve: 1000 bytes above the top with 200 kept give 800.
  return std::min(bySize_.empty() ? above : std::max(above, bySize_.rbegin()->first), memAvail());
}

HeapSetting heapSizeFor(const char* setting, uint64_t physicalBytes) {
  constexpr uint64_t MOST = std::numeric_limits<uint32_t>::max();
  constexpr uint64_t LEAST = 64 * 1024;
  if (setting == nullptr || *setting == '\0') {
    return {static_cast<uint32_t>(std::clamp<uint64_t>(physicalBytes / 4, Heap::DEFAULT_SIZE, MOST)), {}};
  }
  char* end = nullptr;
  const unsigned long long number = std::strtoull(setting, &end, 10);
  uint64_t unit = 1;
  switch (*end) {
    case 'k': case 'K': unit = 1024; ++end; break;
    case 'm': case 'M': unit = 1024 * 1024; ++end; break;
    case 'g': case 'G': unit = 1024 * 1024 * 1024; ++end; break;
    default: break;
  }
  // The division comes first, so the product cannot overflow. "4G" passes and is stored as one
  // byte less.
  const bool tooLarge = number > (MOST + 1) / unit || number * unit > MOST + 1;
  // strtoull accepts a minus sign and wraps the value, hence the separate test.
  if (end == setting || *end != '\0' || *setting == '-' || tooLarge || number * unit < LEAST)
    return {Heap::DEFAULT_SIZE, "QUORB_HEAP ist keine Speichergröße (Bytes, oder mit K, M, G; 64K bis 4G)"};
  return {static_cast<uint32_t>(std::min<uint64_t>(number * unit, MOST)), {}};
}

HeapSetting machineHeapSize() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // An unknown memory size counts as 0, which heapSizeFor raises to DEFAULT_SIZE.
  const uint64_t physical = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
  return heapSizeFor(std::getenv("QUORB_HEAP"), physical);
}

}  // namespace quorb
