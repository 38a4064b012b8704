/*
 * Translates lists of neurodes, arrows and items into arrow numbers and a byte stream. UBERSETZE
 * numbers the arrows first, since the later steps refer to those numbers; then it looks up the
 * number for each item and appends a record for each neurode. Program holds the growing stream and
 * the places where a record is still being filled.
 */
#include "support/reference_translation.h"

#include <utility>

#include "model/kinds.h"

namespace quorb::reference {

namespace {

template <class T>
std::vector<const T*> listed(const T* head) {
  std::vector<const T*> out;
  for (; head != nullptr; head = head->WEITER) out.push_back(head);
  return out;
}

bool startsOn(const PFEILT& p, int16_t x, int16_t y) { return p.XANFANG == x && p.YANFANG == y; }
bool endsOn(const PFEILT& p, int16_t x, int16_t y) { return p.XENDE == x && p.YENDE == y; }

// The write position and the two insertion places as stream offsets (block * 256 + index), over a
// vector that always holds the byte at the write position.
class Program {
 public:
  std::vector<uint8_t> bytes = std::vector<uint8_t>(1);
  std::size_t POSITION = 0;
  std::size_t REIZSTELLE = 0;
  std::size_t HEMMSTELLE = 0;

  void WEITER() {
    ++POSITION;
    if (bytes.size() <= POSITION) bytes.resize(POSITION + 1);
  }
  void put(uint8_t byte) {
    bytes[POSITION] = byte;
    WEITER();
  }
  // Moves the bytes from STELLE up to the one before the write position one place on.
  void EINFUG(std::size_t STELLE) {
    // Runs downwards so that no byte is overwritten before it has been copied.
    for (std::size_t i = POSITION; i > STELLE; --i) bytes[i] = bytes[i - 1];
    WEITER();
  }
  void SCHIB() { ++HEMMSTELLE; }
  // Exciting numbers lie before the inhibiting ones, so inserting one moves the inhibiting place
  // on as well.
  void SCHUB() {
    ++REIZSTELLE;
    SCHIB();
  }
  void insertExciting(const PO& nummer) {
    for (int k = 1; k <= 2; ++k) {
      EINFUG(REIZSTELLE);
      bytes[REIZSTELLE] = nummer[k];
      SCHUB();
    }
  }
  void insertInhibiting(const PO& nummer) {
    for (int k = 1; k <= 2; ++k) {
      EINFUG(HEMMSTELLE);
      bytes[HEMMSTELLE] = nummer[k];
      SCHIB();
    }
  }
};

// Each group head gives its number to every arrow behind it with the same start cell; the walk then
// goes on to the next arrow still without a number.
uint16_t numberArrows(const std::vector<const PFEILT*>& pfeile, std::vector<PO>& nummern) {
  // noArrow marks an arrow still without a number. With start cells A, B, A, C the first number
  // goes to arrows 0 and 2, the second to 1 and the third to 3, and the function returns 3.
  nummern.assign(pfeile.size(), noArrow());
  PO NUMMER;
  uint16_t PFEILANZAHL = 0;
  std::size_t current = 0;
  while (current < pfeile.size()) {
    ++PFEILANZAHL;
    nummern[current] = NUMMER;
    const PFEILT& head = *pfeile[current];
    for (std::size_t j = current + 1; j < pfeile.size(); ++j)
      if (startsOn(*pfeile[j], head.XANFANG, head.YANFANG)) nummern[j] = NUMMER;
    // Byte 2 is the low one: when it wraps from 255 to 0, byte 1 takes the carry.
    if (++NUMMER[2] == 0) ++NUMMER[1];
    do ++current;
    while (current < pfeile.size() && nummern[current] != noArrow());
  }
  return PFEILANZAHL;
}

// The first fitting arrow in list order decides; noArrow is the answer when none fits.
PO connect(const IOTEXT& item, const std::vector<const PFEILT*>& pfeile, const std::vector<PO>& nummern) {
  const ArrowEnd seite = connectingEnd(item.ART);
  for (std::size_t j = 0; j < pfeile.size(); ++j) {
    if (seite == ArrowEnd::END && endsOn(*pfeile[j], item.X, item.Y)) return nummern[j];
    if (seite == ArrowEnd::START && startsOn(*pfeile[j], item.X, item.Y)) return nummern[j];
  }
  return noArrow();
}

void writeNeurode(Program& program, const NEUROD& n, const std::vector<const PFEILT*>& pfeile,
                  const std::vector<PO>& nummern) {
  uint16_t REIZ = 0;
  uint16_t HEMM = 0;
  const std::size_t REIZPOINT = program.POSITION;
  program.WEITER();
  const std::size_t HEMMPOINT = program.POSITION;
  program.WEITER();
  bool AXOM = true;
  // Both places start at the threshold byte, so inserted numbers push it back. Threshold 3 with
  // one exciting arrow numbered 0, 5 and none leaving becomes 1, 0, 0, 5, 4, 254, 254.
  program.REIZSTELLE = program.HEMMSTELLE = program.POSITION;
  program.put(static_cast<uint8_t>(n.SCHWELLWERT + 1));
  for (std::size_t j = 0; j < pfeile.size(); ++j) {
    const PFEILT& p = *pfeile[j];
    // One number is enough, as arrows from the same cell share it.
    if (startsOn(p, n.X, n.Y) && AXOM) {
      AXOM = false;
      program.put(nummern[j][1]);
      program.put(nummern[j][2]);
    }
    if (!endsOn(p, n.X, n.Y)) continue;
    if (p.ANREGEND) {
      ++REIZ;
      program.insertExciting(nummern[j]);
    } else {
      ++HEMM;
      program.insertInhibiting(nummern[j]);
    }
  }
  // The counts are known only after the walk, so they go into the two bytes skipped at the start
  // of the record.
  program.bytes[REIZPOINT] = static_cast<uint8_t>(REIZ & 0xFF);
  program.bytes[HEMMPOINT] = static_cast<uint8_t>(HEMM & 0xFF);
  if (AXOM) {
    program.put(254);
    program.put(254);
  }
}

}  // namespace

Translation UBERSETZE(const NEUROD* neuroden, const PFEILT* pfeile, const IOTEXT* items) {
  Translation out;
  if (pfeile == nullptr || (neuroden == nullptr && items == nullptr)) return out;
  out.numbered = true;
  const auto arrows = listed(pfeile);
  const auto neurodes = listed(neuroden);
  const auto sensors = listed(items);
  out.pfeilanzahl = numberArrows(arrows, out.arrowNumbers);

  Program program;
  // The count covers the items too, although only neurodes get a record in the stream; 258 is
  // written as 1, 2.
  const auto C = static_cast<uint16_t>(neurodes.size() + sensors.size());
  program.put(static_cast<uint8_t>(C >> 8));
  program.put(static_cast<uint8_t>(C & 0xFF));
  for (const IOTEXT* item : sensors) out.anAus.push_back(connect(*item, arrows, out.arrowNumbers));
  for (const NEUROD* n : neurodes) writeNeurode(program, *n, arrows, out.arrowNumbers);
  // The write position already has its byte, so 255 closes the stream without moving on.
  program.bytes[program.POSITION] = 255;
  program.bytes.resize(program.POSITION + 1);
  out.stream = std::move(program.bytes);
  return out;
}

}  // namespace quorb::reference
