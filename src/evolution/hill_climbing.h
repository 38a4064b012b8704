// Learning as hill climbing: each pass (DURCHLAUF) makes ENDEZAHL mutants of the current network and
// keeps the best of them when it is at least as good; the run ends when every bit that counts is right
// or after MAXDURCHLAUF × 10 passes. Written against the three steps it needs, so that the learning
// screen runs it on real networks and the tests on anything:
//   mutiere(const Netz&) -> Netz       a copy of the network, mutated and translated
//   bewerte(const Netz&) -> uint32_t   its GENAU
//   fortschritt(uint16_t durchlauf, uint32_t genau) -> bool   after each pass; false stops the run
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace quorb {

struct Lernstand {
  uint16_t DURCHLAUF = 0;  // passes made
  uint32_t GENAU = 0;      // of the network kept
  bool ALLESRICHTIG = false;
};

template <class Netz, class Mutiere, class Bewerte, class Fortschritt>
Lernstand LERNE(Netz& netz, uint32_t ziel, uint8_t ENDEZAHL, uint8_t MAXDURCHLAUF, Mutiere&& mutiere,
                Bewerte&& bewerte, Fortschritt&& fortschritt) {
  Lernstand stand;
  stand.GENAU = bewerte(std::as_const(netz));
  const uint32_t durchlaeufe = uint32_t{MAXDURCHLAUF} * 10;
  while (stand.GENAU < ziel && stand.DURCHLAUF < durchlaeufe) {
    ++stand.DURCHLAUF;
    std::optional<Netz> bester;
    uint32_t besterWert = 0;
    for (int i = 0; i < ENDEZAHL; ++i) {
      Netz mutant = mutiere(std::as_const(netz));
      const uint32_t wert = bewerte(std::as_const(mutant));
      if (!bester || wert > besterWert) {
        bester.emplace(std::move(mutant));
        besterWert = wert;
      }
    }
    if (bester && besterWert >= stand.GENAU) {
      netz = std::move(*bester);
      stand.GENAU = besterWert;
    }
    if (!fortschritt(stand.DURCHLAUF, stand.GENAU)) break;
  }
  stand.ALLESRICHTIG = stand.GENAU >= ziel;
  return stand;
}

}  // namespace quorb
