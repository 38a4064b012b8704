// Reading and writing files field by field in a given byte order: the creature file is high byte
// first, QUORB.PCK low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/records.h"

namespace quorb {

enum class ByteOrder { HIGH_FIRST, LOW_FIRST };

class ByteWriter {
 public:
  explicit ByteWriter(ByteOrder order) : order_(order) {}

  void byte(uint8_t value) { bytes_.push_back(value); }
  void boolean(bool value) { byte(value ? 1 : 0); }
  void word(uint16_t value);
  // Two's complement, as a word.
  void integer(int16_t value) { word(static_cast<uint16_t>(value)); }
  // The text and CR LF.
  void line(std::string_view text);
  // A string record: the length byte, then NAMENSLAENGE bytes, the unused ones 0.
  void name(const NAMEN& value);

  std::vector<uint8_t> bytes() && { return std::move(bytes_); }

 private:
  ByteOrder order_;
  std::vector<uint8_t> bytes_;
};

// Past the end it delivers 26 (the end-of-file character) and remembers that the bytes ended early.
class ByteReader {
 public:
  ByteReader(const std::vector<uint8_t>& bytes, ByteOrder order) : bytes_(bytes), order_(order) {}

  uint8_t byte();
  bool boolean() { return byte() != 0; }
  uint16_t word();
  int16_t integer() { return static_cast<int16_t>(word()); }
  // A line up to CR (and the LF after it), of which the first NAMENSLAENGE characters are kept; a
  // line without its CR ends the bytes.
  NAMEN line();
  // A string record as ByteWriter::name writes it; a length over NAMENSLAENGE is cut to it.
  NAMEN name();

  bool ended() const { return ended_; }

 private:
  const std::vector<uint8_t>& bytes_;
  ByteOrder order_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

}  // namespace quorb
