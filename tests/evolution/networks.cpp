/*
 * Builds small networks in EDITIERE for the evolution tests and turns a network into a picture
 * that can be compared. newSpecies comes first, as it sets up the edited species to which items,
 * neurodes and arrows are then added. pictureOf copies the three lists into multisets, so their
 * order does not matter but duplicates still count.
 */
#include "evolution/networks.h"

#include "model/state.h"
#include "platform/machine.h"
#include "species/species_library.h"

namespace quorb::test {

NetworkPicture pictureOf(const EDITTYP& network) {
  NetworkPicture b;
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) b.neurodes.emplace(n->X, n->Y, n->SCHWELLWERT);
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER)
    b.arrows.emplace(p->XANFANG, p->YANFANG, p->XENDE, p->YENDE, p->ANREGEND);
  // NUMMER and BYTEHAND stay out of the picture, so networks that differ only in those compare
  // equal.
  for (IOZ i = network.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    b.items.emplace(i->NAME.str(), i->X, i->Y, static_cast<int>(i->ART), i->AWINKEL, i->EWINKEL);
  return b;
}

STAMMZ EvolutionFixture::newSpecies(const std::string& name, bool creature) {
  // EDITINST takes no argument, so the name has to be in PICKVA before the call.
  state->PICKVA.QUORB = name;
  EDITINST();
  state->EDITIERE.STAMM->QUORBART = creature;
  return state->EDITIERE.STAMM;
}

IOZ EvolutionFixture::addFieldItem(ARTEN kind, const std::string& name, int16_t x, int16_t y, int16_t startAngle,
                                  int16_t endAngle) {
  IOZ i = addItem(kind, name, x, y);
  i->AWINKEL = startAngle;
  i->EWINKEL = endAngle;
  return i;
}

void EvolutionFixture::addBitGroup(const std::string& name, ARTEN kind, int16_t x, int16_t y) {
  BYTEZ byte = nullptr;
  // Kinds other than BYT and BYTAUS get no byte record, and their BYTEHAND stays null.
  if (kind == ARTEN::BYT || kind == ARTEN::BYTAUS) {
    byte = pushFront(state->BYTEHANDLE, allocate<BYTETYP>());
  }
  for (int bit = 7; bit >= 0; --bit) {
    const std::string fullName = std::to_string(bit) + name + "    ";
    // Bit 7 lies leftmost at x and bit 0 at x + 7, so group A at x = 0 has its bit 0 at column 7,
    // where buildProgram starts an arrow.
    IOZ i = addItem(kind, fullName.substr(0, 20), static_cast<int16_t>(x + 7 - bit), y);
    i->BYTEHAND = byte;
    i->NUMMER = 888;
  }
}

void EvolutionFixture::buildBeetle() {
  newSpecies("KAEFER", true);
  addFieldItem(ARTEN::DIODE, "AUGE", 0, 2, 180, 0);
  addItem(ARTEN::MOTOR, "LINKS", 6, 1);
  addItem(ARTEN::MOTOR, "RECHTS", 6, 3);
  addFieldItem(ARTEN::LICH, "LAMPE", 6, 5, 0, 90);
  addNeurode(2, 2, 1);
  addNeurode(4, 2, 2);
  addArrow(0, 2, 2, 2);
  addArrow(2, 2, 4, 2);
  addArrow(4, 2, 6, 1);
  addArrow(4, 2, 6, 5, false);
}

void EvolutionFixture::buildProgram() {
  newSpecies("RECHNER", false);
  addBitGroup("A", ARTEN::BYT, 0, 0);
  addBitGroup("B", ARTEN::BYT, 0, 2);
  addBitGroup("Y", ARTEN::BYTAUS, 12, 1);
  addNeurode(10, 1, 2);
  addArrow(7, 0, 10, 1);
  addArrow(7, 2, 10, 1);
  // Y starts at column 12, so column 19 is its bit 0.
  addArrow(10, 1, 19, 1);
}

}  // namespace quorb::test
