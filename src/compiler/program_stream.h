// Reading a compiled program back: the header count and the neurode records over the TEXTE block
// chain, bounds-checked. The simulation, qrbtool and the tests walk the stream with this reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

namespace quorb {

// A neurode's output number when no arrow leaves its cell.
inline constexpr uint16_t NO_OUTPUT = 254 * 256 + 254;
// The number of an arrow that was given none.
inline constexpr uint16_t NO_NUMBER = 255 * 256 + 255;

struct NeurodeRecord {
  std::size_t offset = 0;             // stream byte of R
  std::vector<uint16_t> exciting;     // input numbers, as stored
  std::vector<uint16_t> inhibiting;
  uint8_t storedThreshold = 0;        // SCHWELLWERT + 1, modulo 256
  uint16_t output = NO_OUTPUT;

  // The number of active exciting inputs at which the neurode fires.
  uint8_t threshold() const { return static_cast<uint8_t>(storedThreshold - 1); }
};

struct ProgramStream {
  uint16_t count = 0;                 // header C: neurodes plus sensors and actors
  std::vector<NeurodeRecord> records;
  std::size_t length = 0;             // bytes from the header up to and including the end marker
  std::string problem;                // what is wrong with the stream (code page 437); empty when sound

  bool sound() const { return problem.empty(); }
};

// Walks the stream of a species with `items` sensors and actors: C - items neurode records (C and
// the difference counted modulo 65536), then the end marker. A single block whose byte 2 is the
// end marker is the empty program, whatever bytes 0 and 1 hold (the translation leaves them when
// there is nothing to translate). A stream that runs past its last block, or has no end marker
// after its records, is reported as damaged; no byte outside the blocks is read.
ProgramStream readProgramStream(const TEXTE* first, std::size_t items);

// The stream's bytes from 0 up to `length`, or up to the end of the chain when it is shorter.
std::vector<uint8_t> programBytes(const TEXTE* first, std::size_t length);

}  // namespace quorb
