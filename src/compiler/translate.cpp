#include "compiler/translate.h"

#include "compiler/arrow_index.h"
#include "compiler/progress.h"
#include "model/state.h"
#include "platform/machine.h"

// The program is a byte stream over the species' TEXTE chain: a two-byte count C of neurodes and
// items, one record per neurode (R, H, the exciting and the inhibiting input numbers in arrow-list
// order, threshold + 1, output number or 254 254) and the end marker 255. The original program
// walked the whole arrow list for every neurode and inserted each input in place, moving the bytes
// behind it; here the arrows are indexed by their cells once (arrow_index.h) and every record is
// written straight through, so the work grows with the network, not with its square.

namespace quorb {

ANSCHLUSS anschlussVon(ARTEN ART) {
  switch (ART) {
    case ARTEN::LICH:
    case ARTEN::MOTOR:
    case ARTEN::BYTAUS:
    case ARTEN::PORTAUS:
    case ARTEN::BILD:
    case ARTEN::LAUT:
      return ANSCHLUSS::ENDE;
    case ARTEN::DIODE:
    case ARTEN::BYT:
    case ARTEN::POR:
    case ARTEN::TASTE:
      return ANSCHLUSS::ANFANG;
  }
  return ANSCHLUSS::KEINER;
}

namespace {

constexpr uint8_t KEIN_AUSGANG = 254;
constexpr uint8_t ENDMARKE = 255;

// The write position over the block chain. Passing the last byte of a block links a new one, whose
// bytes are not cleared; the end marker is written without advancing.
class Schreibstelle {
 public:
  explicit Schreibstelle(TEXTZ erster) : AKTUELL(erster) {}

  void schreibe(uint8_t byte) {
    AKTUELL->PROG[POSITION] = byte;
    WEITER();
  }
  void schreibeNummer(uint32_t nummer) {
    schreibe(static_cast<uint8_t>(nummer >> 8));
    schreibe(static_cast<uint8_t>(nummer & 0xFF));
  }
  void schliesse() { AKTUELL->PROG[POSITION] = ENDMARKE; }

 private:
  void WEITER() {
    if (++POSITION != 0) return;
    TEXTZ neu = allocate<TEXTE>();
    neu->WEITER = nullptr;
    AKTUELL->WEITER = neu;
    AKTUELL = neu;
  }

  TEXTZ AKTUELL;
  uint8_t POSITION = 0;
};

// R and H are stored modulo 256, as the record has one byte for each: a neurode with 256 or more
// inputs of one kind still gets all its input numbers, but a reader cannot tell how many.
void schreibeNeurod(Schreibstelle& strom, const NEUROD& n, const Pfeilindex& index) {
  const auto REIZ = index.REIZ(n);
  const auto HEMM = index.HEMM(n);
  strom.schreibe(static_cast<uint8_t>(REIZ.size()));
  strom.schreibe(static_cast<uint8_t>(HEMM.size()));
  for (const uint16_t nummer : REIZ) strom.schreibeNummer(nummer);
  for (const uint16_t nummer : HEMM) strom.schreibeNummer(nummer);
  strom.schreibe(static_cast<uint8_t>(n.SCHWELLWERT + 1));
  if (const uint32_t aus = index.AUS(n); aus != Pfeilindex::FEHLT) {
    strom.schreibeNummer(aus);
  } else {
    strom.schreibe(KEIN_AUSGANG);
    strom.schreibe(KEIN_AUSGANG);
  }
}

}  // namespace

void UBERSETZE() {
  QUORBBIB& q = quorbbib();
  EDITTYP& e = q.EDITIERE;
  STAMMZ stamm = e.STAMM;
  Fortschritt fenster(stamm->NAME);
  releaseList(stamm->PROGRAMM->WEITER);
  if (e.PFEILE == nullptr || (e.NEURODEN == nullptr && stamm->SENSOREN == nullptr)) {
    stamm->PROGRAMM->PROG[2] = ENDMARKE;
    return;
  }

  const Pfeilindex index(e.NEURODEN, stamm->SENSOREN, e.PFEILE);
  q.PFEILANZAHL = index.PFEILANZAHL();
  Schreibstelle strom(stamm->PROGRAMM);
  strom.schreibeNummer(static_cast<uint16_t>(lange(e.NEURODEN) + lange(stamm->SENSOREN)));
  for (IOZ item = stamm->SENSOREN; item != nullptr; item = item->WEITER) item->AN_AUS = index.AN_AUS(*item);
  for (NEURODZ n = e.NEURODEN; n != nullptr; n = n->WEITER) {
    schreibeNeurod(strom, *n, index);
    fenster.zahle();
  }
  strom.schliesse();

  // The walks of the original leave their cursors at the end of the lists.
  e.NEUZ = nullptr;
  e.PFEIZ = nullptr;
  stamm->AKTSEN = nullptr;
}

}  // namespace quorb
