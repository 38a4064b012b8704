#include "compiler/translate.h"

#include <array>
#include <vector>

#include "compiler/arrow_index.h"
#include "platform/cp437.h"
#include "platform/machine.h"

// The program is a byte stream over the species' TEXTE chain: a two-byte count C of neurodes and
// items, one record per neurode (R, H, the exciting and the inhibiting input numbers in arrow-list
// order, threshold + 1, output number or 254 254) and the end marker 255. The original program
// walked the whole arrow list for every neurode and inserted each input in place, moving the bytes
// behind it; here the arrows are indexed by their cells once (arrow_index.h) and every record is
// written straight through, so the work grows with the network, not with its square.

namespace quorb {

namespace {

constexpr uint8_t NO_OUTPUT = 254;
constexpr uint8_t END_MARKER = 255;

// The write position over the block chain. Passing the last byte of a block links a new one, whose
// bytes are not cleared; the end marker is written without advancing.
class StreamWriter {
 public:
  explicit StreamWriter(TEXTZ first) : AKTUELL(first) {}

  void write(uint8_t byte) {
    AKTUELL->PROG[POSITION] = byte;
    advance();
  }
  void writeNumber(uint32_t number) {
    write(static_cast<uint8_t>(number >> 8));
    write(static_cast<uint8_t>(number & 0xFF));
  }
  void close() { AKTUELL->PROG[POSITION] = END_MARKER; }

 private:
  void advance() {
    if (++POSITION != 0) return;
    TEXTZ next = allocate<TEXTE>();
    next->WEITER = nullptr;
    AKTUELL->WEITER = next;
    AKTUELL = next;
  }

  TEXTZ AKTUELL;
  uint8_t POSITION = 0;
};

// R and H are stored modulo 256, as the record has one byte for each: a neurode with 256 or more
// inputs of one kind still gets all its input numbers, but a reader cannot tell how many.
void writeNeurode(StreamWriter& stream, const NEUROD& n, const ArrowIndex& index) {
  const auto REIZ = index.REIZ(n);
  const auto HEMM = index.HEMM(n);
  stream.write(static_cast<uint8_t>(REIZ.size()));
  stream.write(static_cast<uint8_t>(HEMM.size()));
  for (const uint16_t number : REIZ) stream.writeNumber(number);
  for (const uint16_t number : HEMM) stream.writeNumber(number);
  stream.write(static_cast<uint8_t>(n.SCHWELLWERT + 1));
  if (const uint32_t AUS = index.AUS(n); AUS != ArrowIndex::NONE) {
    stream.writeNumber(AUS);
  } else {
    stream.write(NO_OUTPUT);
    stream.write(NO_OUTPUT);
  }
}

}  // namespace

std::optional<uint16_t> translateNetwork(EDITTYP& network, const std::function<void()>& perNeurode) {
  STAMMZ species = network.STAMM;
  releaseList(species->PROGRAMM->WEITER);
  if (network.PFEILE == nullptr || (network.NEURODEN == nullptr && species->SENSOREN == nullptr)) {
    species->PROGRAMM->PROG[2] = END_MARKER;
    // Without arrows no item is wired, whatever wire the last translation gave it.
    for (IOZ item = species->SENSOREN; item != nullptr; item = item->WEITER) item->AN_AUS = noArrow();
    return std::nullopt;
  }

  const ArrowIndex index(network.NEURODEN, species->SENSOREN, network.PFEILE);
  StreamWriter stream(species->PROGRAMM);
  stream.writeNumber(static_cast<uint16_t>(countList(network.NEURODEN) + countList(species->SENSOREN)));
  for (IOZ item = species->SENSOREN; item != nullptr; item = item->WEITER) item->AN_AUS = index.AN_AUS(*item);
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) {
    writeNeurode(stream, *n, index);
    if (perNeurode) perNeurode();
  }
  stream.close();

  // The walks of the original leave their cursors at the end of the lists.
  network.NEUZ = nullptr;
  network.PFEIZ = nullptr;
  species->AKTSEN = nullptr;
  return index.PFEILANZAHL();
}

std::string overfullNeurode(const EDITTYP& network) {
  constexpr uint32_t MOST_INPUTS = 255;
  CellTable cells(static_cast<std::size_t>(countList(network.NEURODEN)));
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) cells.index(cellOf(n->X, n->Y));
  std::vector<std::array<uint32_t, 2>> inputs(cells.size(), {0, 0});  // exciting, inhibiting
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER)
    if (const uint32_t at = cells.find(cellOf(p->XENDE, p->YENDE)); at != CellTable::NONE) ++inputs[at][p->ANREGEND ? 0 : 1];
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) {
    const auto& count = inputs[cells.find(cellOf(n->X, n->Y))];
    for (const int kind : {0, 1}) {
      if (count[kind] <= MOST_INPUTS) continue;
      return "Neurode auf " + std::to_string(n->X) + "," + std::to_string(n->Y) + ": " + std::to_string(count[kind]) +
             (kind == 0 ? " anregende" : " hemmende") + std::string(" Eingänge (höchstens 255)"_cp);
    }
  }
  return {};
}

}  // namespace quorb
