#include "platform/heap.h"

#include <algorithm>

namespace quorb {

void Heap::take(const void* owner, uint32_t bytes) {
  for (auto it = holes_.begin(); it != holes_.end(); ++it) {
    if (it->second < bytes) continue;
    const uint32_t address = it->first;
    const uint32_t rest = it->second - bytes;
    holes_.erase(it);
    if (rest > 0) holes_.emplace(address + bytes, rest);
    blocks_[owner] = {address, bytes};
    return;
  }
  if (size_ - top_ < bytes) throw HeapFull();
  blocks_[owner] = {top_, bytes};
  top_ += bytes;
}

void Heap::giveBack(const void* owner) {
  const auto found = blocks_.find(owner);
  if (found == blocks_.end()) return;
  uint32_t address = found->second.address;
  uint32_t bytes = found->second.bytes;
  blocks_.erase(found);
  // Merge with the neighbouring holes.
  auto next = holes_.lower_bound(address);
  if (next != holes_.end() && next->first == address + bytes) {
    bytes += next->second;
    next = holes_.erase(next);
  }
  if (next != holes_.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == address) {
      address = previous->first;
      bytes += previous->second;
      holes_.erase(previous);
    }
  }
  if (address + bytes == top_) {
    top_ = address;
  } else {
    holes_.emplace(address, bytes);
  }
}

uint32_t Heap::memAvail() const {
  uint32_t free = size_ - top_;
  for (const auto& [address, bytes] : holes_) free += bytes;
  return free;
}

uint32_t Heap::maxAvail() const {
  uint32_t largest = size_ - top_;
  for (const auto& [address, bytes] : holes_) largest = std::max(largest, bytes);
  return largest;
}

}  // namespace quorb
