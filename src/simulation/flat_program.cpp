/*
 * Turns a species' program stream and item list into a FlatProgram, and runs such a program
 * outside the world. Decoding first gathers the arrow numbers in use into a sorted list whose
 * positions become the wire indices; neurodes and items can be translated only after that, because
 * wireOf searches the list. A run reads one wire array and writes another, so the order of the
 * neurodes does not affect the result.
 */
#include "simulation/flat_program.h"

#include "model/kinds.h"

#include <algorithm>

#include "compiler/program_stream.h"
#include "compiler/translate.h"
#include "platform/cp437.h"
#include "world/world.h"

namespace quorb::sim {

namespace {

bool isWire(uint16_t number) { return number != NO_NUMBER; }

// Every arrow number the program names: the records' inputs and outputs and the items' AN_AUS.
std::vector<uint16_t> numbersUsed(const ProgramStream& stream, const IOTEXT* items) {
  std::vector<uint16_t> numbers;
  for (const NeurodeRecord& r : stream.records) {
    for (const uint16_t n : r.exciting) numbers.push_back(n);
    for (const uint16_t n : r.inhibiting) numbers.push_back(n);
    if (r.output != NO_OUTPUT) numbers.push_back(r.output);
  }
  for (const IOTEXT* item = items; item != nullptr; item = item->WEITER) numbers.push_back(arrowNumberOf(item->AN_AUS));
  std::erase_if(numbers, [](uint16_t n) { return !isWire(n); });
  std::sort(numbers.begin(), numbers.end());
  // Sorted and without duplicates, as wireOf's binary search needs: 300, 7, 300 becomes 7, 300,
  // and arrow 300 is wire 1.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// An input that names no wire can neither excite nor inhibit; it is left out.
void addInputs(FlatProgram& p, const std::vector<uint16_t>& numbers, uint32_t& count) {
  for (const uint16_t n : numbers) {
    if (!isWire(n)) continue;
    p.inputs.push_back(p.wireOf(n));
    // Counted only when kept, so that the counts match the places taken in `inputs`.
    ++count;
  }
}

FlatItem flatItem(const FlatProgram& p, const IOTEXT& item) {
  FlatItem flat;
  flat.item = &item;
  flat.art = item.ART;
  flat.wire = p.wireOf(arrowNumberOf(item.AN_AUS));
  flat.bit = bitOfName(item.NAME);
  return flat;
}

}  // namespace

WireIndex FlatProgram::wireOf(uint16_t number) const {
  const auto at = std::lower_bound(wireNumbers.begin(), wireNumbers.end(), number);
  if (at == wireNumbers.end() || *at != number) return NO_WIRE;
  return static_cast<WireIndex>(at - wireNumbers.begin());
}

uint8_t bitOfName(const NAMEN& name) {
  if (name.empty() || name[0] < '0' || name[0] > '7') return NO_BIT;
  return static_cast<uint8_t>(name[0] - '0');
}

DecodedProgram decodeProgram(const STAMMBIBLIOTHEK& species) {
  DecodedProgram decoded;
  const ProgramStream stream = readProgramStream(species.PROGRAMM, countList(species.SENSOREN));
  if (!stream.sound()) {
    decoded.problem = "Die Art " + species.NAME.str() + std::string(" hat ein beschädigtes Programm: "_cp) + stream.problem;
    return decoded;
  }
  FlatProgram& p = decoded.program;
  p.wireNumbers = numbersUsed(stream, species.SENSOREN);
  for (const NeurodeRecord& r : stream.records) {
    FlatNeurode n;
    // Taken before the neurode's inputs are appended. The exciting ones must go in first, since
    // fireNeurodes tells the two kinds apart by the counts alone: with 10 inputs already there, 2
    // exciting and 1 inhibiting take places 10, 11 and 12.
    n.firstInput = static_cast<uint32_t>(p.inputs.size());
    addInputs(p, r.exciting, n.exciting);
    addInputs(p, r.inhibiting, n.inhibiting);
    n.threshold = r.threshold();
    n.output = r.output == NO_OUTPUT ? NO_WIRE : p.wireOf(r.output);
    p.neurodes.push_back(n);
  }
  for (const IOTEXT* item = species.SENSOREN; item != nullptr; item = item->WEITER) {
    (isSensor(item->ART) ? p.sensors : p.actors).push_back(flatItem(p, *item));
    if (item->ART == ARTEN::DIODE) p.diodeFields.emplace_back(item->AWINKEL, item->EWINKEL);
    p.outputs = p.outputs || item->ART == ARTEN::BYTAUS || item->ART == ARTEN::PORTAUS || item->ART == ARTEN::BILD;
    // A motor was put among the actors just above, so actors.back() is this item.
    if (item->ART == ARTEN::MOTOR && p.actors.back().wire != NO_WIRE)
      (isLeftMotor(item->NAME) ? p.leftMotors : p.rightMotors).push_back(p.actors.back().wire);
  }
  return decoded;
}

std::vector<uint8_t> runProgram(const FlatProgram& p, int ticks, uint8_t key, const uint8_t* ports,
                                const std::function<void(int tick, const std::vector<uint8_t>& wires)>& watch) {
  std::vector<uint8_t> alt(p.wireCount(), 0), neu(p.wireCount(), 0);
  if (watch) watch(0, alt);
  for (int t = 1; t <= ticks; ++t) {
    // After the swap `neu` still holds the wires of two ticks ago; uncleared, a wire once on would
    // come back without a cause.
    std::fill(neu.begin(), neu.end(), 0);
    for (const FlatItem& s : p.sensors)
      if (s.wire != NO_WIRE && inputBit(s, key, ports)) neu[s.wire] = 1;
    fireNeurodes(p, alt.data(), neu.data());
    std::swap(alt, neu);
    if (watch) watch(t, alt);
  }
  // The last swap left the newest wires in `alt`; with 0 ticks they are all off.
  return alt;
}

}  // namespace quorb::sim
