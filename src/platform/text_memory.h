// The 4000-byte text screen: 25 rows of 80 cells, each a code page 437 character then its attribute.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorb {

inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCREEN_ROWS = 25;
inline constexpr std::size_t ROW_BYTES = SCREEN_COLUMNS * 2;
inline constexpr std::size_t TEXT_MEMORY_BYTES = ROW_BYTES * SCREEN_ROWS;

class TextMemory {
 public:
  TextMemory() { clear(0x07); }

  uint8_t read(std::size_t offset) const { return bytes_[offset]; }
  void write(std::size_t offset, uint8_t value) {
    if (offset >= TEXT_MEMORY_BYTES || bytes_[offset] == value) return;
    bytes_[offset] = value;
    ++version_;
  }

  static constexpr std::size_t offsetOf(int column, int row) {
    return static_cast<std::size_t>(row) * ROW_BYTES + static_cast<std::size_t>(column) * 2;
  }
  uint8_t character(int column, int row) const { return bytes_[offsetOf(column, row)]; }
  uint8_t attribute(int column, int row) const { return bytes_[offsetOf(column, row) + 1]; }
  void setCell(int column, int row, uint8_t character, uint8_t attribute) {
    write(offsetOf(column, row), character);
    write(offsetOf(column, row) + 1, attribute);
  }

  void copyRowOut(int row, uint8_t* into) const;
  void copyRowIn(int row, const uint8_t* from);
  void clear(uint8_t attribute);

  const std::array<uint8_t, TEXT_MEMORY_BYTES>& bytes() const { return bytes_; }
  // Grows with every change, so a display knows when there is something to send.
  uint64_t version() const { return version_; }

 private:
  std::array<uint8_t, TEXT_MEMORY_BYTES> bytes_{};
  uint64_t version_ = 0;
};

}  // namespace quorb
