// A species' program decoded once into a flat form that the tick runs over: per neurode its
// threshold, its exciting and inhibiting inputs and its output, as indices of the wires the program
// uses; the sensors and actors with their wires. The same form serves the world's tick, a program
// run on set inputs (learning) and the program generator, which writes the same rules out as C.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/records.h"
#include "simulation/geometry.h"

namespace quorb::sim {

// An index into a creature's wires; NO_WIRE for an item or neurode without one.
using WireIndex = uint32_t;
inline constexpr WireIndex NO_WIRE = UINT32_MAX;
// The bit of an input or output byte named by an item whose name begins with no digit 0..7.
inline constexpr uint8_t NO_BIT = 8;

struct FlatNeurode {
  uint32_t firstInput = 0;       // into FlatProgram::inputs: the exciting inputs, then the inhibiting
  uint32_t exciting = 0;
  uint32_t inhibiting = 0;
  uint16_t threshold = 0;        // fires at this many active exciting inputs, 0..255
  WireIndex output = NO_WIRE;
};

struct FlatItem {
  const IOTEXT* item = nullptr;  // the species' sensor or actor
  ARTEN art = ARTEN::DIODE;
  WireIndex wire = NO_WIRE;
  uint8_t bit = NO_BIT;          // TASTE, BYT, POR, BYTAUS, PORTAUS: the digit that begins the name
};

struct FlatProgram {
  std::vector<uint16_t> wireNumbers;  // wire index -> arrow number, ascending
  std::vector<FlatNeurode> neurodes;  // in stream order
  std::vector<WireIndex> inputs;
  std::vector<FlatItem> sensors;      // DIODE, BYT, POR, TASTE, in list order
  std::vector<FlatItem> actors;       // LICH, MOTOR, BYTAUS, PORTAUS, BILD, LAUT, in list order
  std::vector<FieldTest> diodeFields; // the diodes' fields of view, in list order
  // The wires of the motors of each side: a wheel turns when any of its side is active.
  std::vector<WireIndex> leftMotors, rightMotors;
  bool outputs = false;               // an actor writes beyond the creature: BYTAUS, PORTAUS, BILD

  std::size_t wireCount() const { return wireNumbers.size(); }
  // The index of an arrow number, NO_WIRE when the program does not use it.
  WireIndex wireOf(uint16_t number) const;
  // The private wire blocks that hold every number of the program.
  std::size_t blocksNeeded() const { return wireNumbers.empty() ? 0 : wireNumbers.back() / 256 + 1; }
};

struct DecodedProgram {
  FlatProgram program;
  std::string problem;  // code page 437; empty when the program is sound
  bool sound() const { return problem.empty(); }
};

// Decodes the species' program stream with its sensors and actors.
DecodedProgram decodeProgram(const STAMMBIBLIOTHEK& species);

// The bit of a byte named by an item: the digit that begins its name, NO_BIT for none.
uint8_t bitOfName(const NAMEN& name);

// Step 2 of a tick: every neurode reads `alt` and, when it fires, sets its output in `neu`. It fires
// when none of its inhibiting inputs is active and at least `threshold` exciting inputs are.
inline void fireNeurodes(const FlatProgram& p, const uint8_t* alt, uint8_t* neu) {
  const WireIndex* inputs = p.inputs.data();
  for (const FlatNeurode& n : p.neurodes) {
    const WireIndex* in = inputs + n.firstInput;
    bool vetoed = false;
    for (uint32_t i = n.exciting; i < n.exciting + n.inhibiting && !vetoed; ++i) vetoed = alt[in[i]] != 0;
    if (vetoed) continue;
    uint32_t active = 0;
    for (uint32_t i = 0; i < n.exciting && active < n.threshold; ++i) active += alt[in[i]];
    if (active >= n.threshold && n.output != NO_WIRE) neu[n.output] = 1;
  }
}

// Step 1 for the inputs of programs: a key bit of the tick's key byte, a bit of an input byte
// (its byte record) or of an input port. False for every other kind.
inline bool inputBit(const FlatItem& s, uint8_t key, const uint8_t* ports) {
  const auto bit = [&](uint8_t value) { return s.bit < NO_BIT && (value >> s.bit & 1) != 0; };
  switch (s.art) {
    case ARTEN::TASTE: return bit(key);
    case ARTEN::BYT: return s.item->BYTEHAND != nullptr && bit(s.item->BYTEHAND->EINAUS);
    case ARTEN::POR: return bit(ports[s.item->NUMMER]);
    default: return false;
  }
}

// A program run outside the world, from every wire off, on fixed inputs (the key byte, the input
// bytes in their byte records, the ports): `watch(tick, wires)` at tick 0 (all off) and after each of
// `ticks` ticks; the wires after the last. Learning evaluates a network this way, for each row of its table.
std::vector<uint8_t> runProgram(const FlatProgram& p, int ticks, uint8_t key, const uint8_t* ports,
                                const std::function<void(int tick, const std::vector<uint8_t>& wires)>& watch = {});

}  // namespace quorb::sim
