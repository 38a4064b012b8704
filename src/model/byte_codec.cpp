/*
 * Moves numbers, lines and string records to and from a byte vector, the writer by appending and
 * the reader by advancing at_. A read past the end sets ended_, which stays set, so a caller can
 * read several fields and ask ended() once afterwards.
 */
#include "model/byte_codec.h"

#include <algorithm>
#include <string>

namespace quorb {

namespace {
constexpr uint8_t CR = 13, LF = 10, END_OF_FILE = 26;
}  // namespace

void ByteWriter::word(uint16_t value) {
  const auto high = static_cast<uint8_t>(value >> 8), low = static_cast<uint8_t>(value & 0xFF);
  byte(order_ == ByteOrder::HIGH_FIRST ? high : low);
  byte(order_ == ByteOrder::HIGH_FIRST ? low : high);
}

void ByteWriter::line(std::string_view text) {
  for (const char c : text) byte(static_cast<uint8_t>(c));
  byte(CR);
  byte(LF);
}

void ByteWriter::name(const NAMEN& value) {
  byte(static_cast<uint8_t>(value.size()));
  for (std::size_t i = 0; i < NAMENSLAENGE; ++i) byte(i < value.size() ? static_cast<uint8_t>(value[i]) : 0);
}

uint8_t ByteReader::byte() {
  if (at_ >= bytes_.size()) {
    ended_ = true;
    return END_OF_FILE;
  }
  return bytes_[at_++];
}

uint16_t ByteReader::word() {
  // Two statements fix which byte is read first; within one expression the order would be open.
  // Bytes 1 and 2 give 258 high byte first and 513 low byte first.
  const uint8_t first = byte();
  const uint8_t second = byte();
  return order_ == ByteOrder::HIGH_FIRST ? static_cast<uint16_t>(first << 8 | second)
                                         : static_cast<uint16_t>(second << 8 | first);
}

NAMEN ByteReader::line() {
  std::string text;
  while (text.size() < NAMENSLAENGE && at_ < bytes_.size() && bytes_[at_] != CR && bytes_[at_] != END_OF_FILE)
    text += static_cast<char>(bytes_[at_++]);
  while (at_ < bytes_.size() && bytes_[at_] != CR) ++at_;
  if (at_ >= bytes_.size()) {
    ended_ = true;
    return text;
  }
  ++at_;
  if (at_ < bytes_.size() && bytes_[at_] == LF) ++at_;
  return text;
}

NAMEN ByteReader::name() {
  const std::size_t length = std::min<std::size_t>(byte(), NAMENSLAENGE);
  std::string text;
  // Takes the full NAMENSLAENGE bytes even for a short name, so that the next read starts at the
  // next field.
  for (std::size_t i = 0; i < NAMENSLAENGE; ++i) {
    const auto c = static_cast<char>(byte());
    if (i < length) text += c;
  }
  return text;
}

}  // namespace quorb
