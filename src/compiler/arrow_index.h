// The arrows of the edited network numbered and indexed by their cells, so that the translation finds
// the arrows of a neurode, sensor or actor without walking the arrow list for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/records.h"

namespace quorb {

using Zelle = uint32_t;
inline Zelle zelle(int16_t x, int16_t y) {
  return uint32_t{static_cast<uint16_t>(x)} << 16 | static_cast<uint16_t>(y);
}

inline PO alsPO(uint16_t nummer) {
  PO p;
  p[1] = static_cast<uint8_t>(nummer >> 8);
  p[2] = static_cast<uint8_t>(nummer & 0xFF);
  return p;
}

template <class T>
std::size_t lange(const T* liste) {
  std::size_t anzahl = 0;
  for (; liste != nullptr; liste = liste->WEITER) ++anzahl;
  return anzahl;
}

// Cells to dense indices 0, 1, 2, ... in the order the cells are first met: open addressing with
// linear probing, at most half full.
class Zelltabelle {
 public:
  static constexpr uint32_t FEHLT = UINT32_MAX;
  explicit Zelltabelle(std::size_t erwartet);
  // The index of the cell; a new cell gets the next one.
  uint32_t index(Zelle z);
  // The index of the cell, FEHLT when it has none.
  uint32_t finde(Zelle z) const;
  uint32_t anzahl() const { return anzahl_; }

 private:
  struct Platz {
    Zelle zelle = 0;
    uint32_t index = FEHLT;
  };
  std::size_t suche(Zelle z) const;
  void wachse();

  std::vector<Platz> plaetze_;
  std::size_t maske_;
  uint32_t anzahl_ = 0;
};

class Pfeilindex {
 public:
  static constexpr uint32_t FEHLT = Zelltabelle::FEHLT;
  // Numbers every arrow (its NUMMER) in one walk over the list and gathers the inputs and outputs
  // of the cells that hold neurodes, sensors or actors.
  Pfeilindex(NEURODZ neuroden, IOZ items, PFEILZ pfeile);

  // The number of arrow numbers handed out, modulo 65536.
  uint16_t PFEILANZAHL() const { return NUMMER_; }
  // Numbers of the exciting and of the inhibiting arrows that end on the neurode's cell, in list order.
  std::span<const uint16_t> REIZ(const NEUROD& n) const;
  std::span<const uint16_t> HEMM(const NEUROD& n) const;
  // Number of the first arrow that leaves the neurode's cell; FEHLT when none does.
  uint32_t AUS(const NEUROD& n) const { return an(n.X, n.Y).aus; }
  PO AN_AUS(const IOTEXT& item) const;

 private:
  struct Zellanschluss {
    uint32_t kopf = FEHLT;              // number of the latest group of arrows leaving the cell
    uint32_t aus = FEHLT, ein = FEHLT;  // numbers of the first arrow leaving and entering it
    uint32_t reiz = 0, hemm = 0;        // numbers of its inputs
    uint32_t erster = 0;                // its exciting inputs from eingaenge_[erster], inhibiting behind
  };
  struct Eingang {
    uint32_t zelle;
    uint16_t nummer;
    bool anregend;
  };
  Zellanschluss& zelleVon(Zelle z);
  const Zellanschluss& an(int16_t x, int16_t y) const { return zellen_[tabelle_.finde(zelle(x, y))]; }
  uint16_t nummeriere(PFEILT& p);
  void lege(const std::vector<Eingang>& eingaenge);

  Zelltabelle tabelle_;
  std::vector<Zellanschluss> zellen_;
  uint32_t bediente_ = 0;  // the cells of neurodes and items have the indices below
  std::vector<uint16_t> eingaenge_;
  uint16_t NUMMER_ = 0;
};

}  // namespace quorb
