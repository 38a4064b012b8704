/*
 * Joins the linked 256-byte blocks into one run of stream bytes and parses the header, the records
 * and the end marker from it. readProgramStream moves a single StreamReader forward through these
 * parts. The first mismatch sets the problem text and returns early, leaving length at 0 and
 * keeping the records read so far. programBytes copies raw bytes without parsing, so the caller
 * supplies the length.
 */
#include "compiler/program_stream.h"

#include "platform/cp437.h"

namespace quorb {

namespace {

constexpr uint8_t END_MARKER = 255;

// Stream byte i is PROG[i mod 256] of block i div 256; reading past the last block is remembered.
class StreamReader {
 public:
  explicit StreamReader(const TEXTE* first) {
    for (const TEXTE* block = first; block != nullptr; block = block->WEITER) blocks_.push_back(block);
  }

  bool has(std::size_t at) const { return at / 256 < blocks_.size(); }
  std::size_t blockCount() const { return blocks_.size(); }
  std::size_t size() const { return blocks_.size() * 256; }

  // Past the end it returns 255 without advancing. That equals a real end marker, so callers need
  // overrun() to tell the two apart.
  uint8_t byte() {
    if (!has(at_)) {
      overrun_ = true;
      return END_MARKER;
    }
    const uint8_t value = blocks_[at_ / 256]->PROG[static_cast<int>(at_ % 256)];
    ++at_;
    return value;
  }
  uint16_t number() {
    // The high byte gets its own statement because C++ leaves the operand order of | open. Bytes 1
    // and 4 give 260.
    const uint8_t high = byte();
    return static_cast<uint16_t>(high << 8 | byte());
  }
  std::size_t at() const { return at_; }
  bool overrun() const { return overrun_; }

 private:
  std::vector<const TEXTE*> blocks_;
  std::size_t at_ = 0;
  bool overrun_ = false;
};

bool readRecord(StreamReader& in, NeurodeRecord& record) {
  record.offset = in.at();
  const uint8_t R = in.byte();
  const uint8_t H = in.byte();
  // A record of R and H inputs needs 5 + 2 (R + H) bytes; refuse it before reading them.
  if (!in.has(record.offset + 4 + 2 * (std::size_t{R} + H))) return false;
  for (int i = 0; i < R; ++i) record.exciting.push_back(in.number());
  for (int i = 0; i < H; ++i) record.inhibiting.push_back(in.number());
  record.storedThreshold = in.byte();
  record.output = in.number();
  return !in.overrun();
}

}  // namespace

ProgramStream readProgramStream(const TEXTE* first, std::size_t items) {
  ProgramStream stream;
  StreamReader in(first);
  if (in.blockCount() == 0) {
    stream.problem = "das Programm fehlt";
    return stream;
  }
  stream.count = in.number();
  // A record at byte 2 with R = 255 would need at least 515 bytes, so in a single block a 255
  // there cannot start one.
  if (in.blockCount() == 1 && first->PROG[2] == END_MARKER) {
    stream.length = 3;
    return stream;
  }
  // The difference wraps: count 2 with 5 items gives 65533, which the size check below refuses
  // unless the chain holds 327668 bytes.
  const auto neurodes = static_cast<uint16_t>(stream.count - items);
  // Each record takes at least five bytes: a count past what the blocks hold is damage.
  if (std::size_t{neurodes} * 5 + 3 > in.size()) {
    stream.problem = "die Kopfzahl " + std::to_string(stream.count) + " passt nicht zum Programm";
    return stream;
  }
  stream.records.reserve(neurodes);
  for (uint16_t i = 0; i < neurodes; ++i) {
    NeurodeRecord record;
    if (!readRecord(in, record)) {
      stream.problem = std::string("Neurod ") + std::to_string(i + 1) + std::string(" läuft über das Programmende"_cp);
      return stream;
    }
    stream.records.push_back(std::move(record));
  }
  // Taken before the marker is read, as byte() advances the position.
  const std::size_t end = in.at();
  if (in.byte() != END_MARKER || in.overrun()) {
    stream.problem = "keine Endmarke nach " + std::to_string(neurodes) + " Neuroden";
    return stream;
  }
  stream.length = end + 1;
  return stream;
}

std::vector<uint8_t> programBytes(const TEXTE* first, std::size_t length) {
  std::vector<uint8_t> out;
  out.reserve(length);
  for (const TEXTE* block = first; block != nullptr && out.size() < length; block = block->WEITER)
    for (int i = 0; i < 256 && out.size() < length; ++i) out.push_back(block->PROG[i]);
  return out;
}

}  // namespace quorb
