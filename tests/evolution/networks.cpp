#include "evolution/networks.h"

#include "model/species_library.h"
#include "model/state.h"
#include "platform/machine.h"

namespace quorb::test {

Netzbild bildVon(const EDITTYP& netz) {
  Netzbild b;
  for (NEURODZ n = netz.NEURODEN; n != nullptr; n = n->WEITER) b.neuroden.emplace(n->X, n->Y, n->SCHWELLWERT);
  for (PFEILZ p = netz.PFEILE; p != nullptr; p = p->WEITER)
    b.pfeile.emplace(p->XANFANG, p->YANFANG, p->XENDE, p->YENDE, p->ANREGEND);
  for (IOZ i = netz.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    b.items.emplace(i->NAME.str(), i->X, i->Y, static_cast<int>(i->ART), i->AWINKEL, i->EWINKEL);
  return b;
}

STAMMZ EvolutionFixture::neueArt(const std::string& name, bool quorb) {
  state->PICKVA.QUORB = name;
  EDITINST();
  state->EDITIERE.STAMM->QUORBART = quorb;
  return state->EDITIERE.STAMM;
}

IOZ EvolutionFixture::feld(ARTEN art, const std::string& name, int16_t x, int16_t y, int16_t awinkel,
                           int16_t ewinkel) {
  IOZ i = addItem(art, name, x, y);
  i->AWINKEL = awinkel;
  i->EWINKEL = ewinkel;
  return i;
}

void EvolutionFixture::bitgruppe(const std::string& name, ARTEN art, int16_t x, int16_t y) {
  BYTEZ byte = nullptr;
  if (art == ARTEN::BYT || art == ARTEN::BYTAUS) {
    byte = allocate<BYTETYP>();
    byte->WEITER = state->BYTEHANDLE;
    state->BYTEHANDLE = byte;
  }
  for (int bit = 7; bit >= 0; --bit) {
    const std::string ganz = std::to_string(bit) + name + "    ";
    IOZ i = addItem(art, ganz.substr(0, 20), static_cast<int16_t>(x + 7 - bit), y);
    i->BYTEHAND = byte;
    i->NUMMER = 888;
  }
}

void EvolutionFixture::kaefer() {
  neueArt("KAEFER", true);
  feld(ARTEN::DIODE, "AUGE", 0, 2, 180, 0);
  addItem(ARTEN::MOTOR, "LINKS", 6, 1);
  addItem(ARTEN::MOTOR, "RECHTS", 6, 3);
  feld(ARTEN::LICH, "LAMPE", 6, 5, 0, 90);
  addNeurode(2, 2, 1);
  addNeurode(4, 2, 2);
  addArrow(0, 2, 2, 2);
  addArrow(2, 2, 4, 2);
  addArrow(4, 2, 6, 1);
  addArrow(4, 2, 6, 5, false);
}

void EvolutionFixture::programm() {
  neueArt("RECHNER", false);
  bitgruppe("A", ARTEN::BYT, 0, 0);
  bitgruppe("B", ARTEN::BYT, 0, 2);
  bitgruppe("Y", ARTEN::BYTAUS, 12, 1);
  addNeurode(10, 1, 2);
  addArrow(7, 0, 10, 1);
  addArrow(7, 2, 10, 1);
  addArrow(10, 1, 19, 1);
}

}  // namespace quorb::test
