#include "compiler/arrow_index.h"

#include <bit>

#include "compiler/translate.h"

namespace quorb {

namespace {
constexpr uint32_t KEINE_NUMMER = 0xFFFF;  // (255, 255)
}  // namespace

Zelltabelle::Zelltabelle(std::size_t erwartet)
    : plaetze_(std::bit_ceil(2 * erwartet + 2)), maske_(plaetze_.size() - 1) {}

std::size_t Zelltabelle::suche(Zelle z) const {
  std::size_t i = static_cast<std::size_t>((uint64_t{z} * 0x9E3779B97F4A7C15ull) >> 32) & maske_;
  while (plaetze_[i].index != FEHLT && plaetze_[i].zelle != z) i = (i + 1) & maske_;
  return i;
}

uint32_t Zelltabelle::index(Zelle z) {
  Platz* p = &plaetze_[suche(z)];
  if (p->index != FEHLT) return p->index;
  if (2 * (anzahl_ + 1) > plaetze_.size()) {
    wachse();
    p = &plaetze_[suche(z)];
  }
  *p = {z, anzahl_++};
  return p->index;
}

uint32_t Zelltabelle::finde(Zelle z) const { return plaetze_[suche(z)].index; }

void Zelltabelle::wachse() {
  std::vector<Platz> alt(2 * plaetze_.size());
  alt.swap(plaetze_);
  maske_ = plaetze_.size() - 1;
  for (const Platz& p : alt)
    if (p.index != FEHLT) plaetze_[suche(p.zelle)] = p;
}

Pfeilindex::Pfeilindex(NEURODZ neuroden, IOZ items, PFEILZ pfeile) : tabelle_(lange(neuroden) + lange(items)) {
  for (NEURODZ n = neuroden; n != nullptr; n = n->WEITER) zelleVon(zelle(n->X, n->Y));
  for (IOZ i = items; i != nullptr; i = i->WEITER) zelleVon(zelle(i->X, i->Y));
  bediente_ = tabelle_.anzahl();
  std::vector<Eingang> eingaenge;
  for (PFEILZ p = pfeile; p != nullptr; p = p->WEITER) {
    const uint16_t nummer = nummeriere(*p);
    const uint32_t ziel = tabelle_.finde(zelle(p->XENDE, p->YENDE));
    if (ziel < bediente_) eingaenge.push_back({ziel, nummer, p->ANREGEND});
  }
  lege(eingaenge);
}

Pfeilindex::Zellanschluss& Pfeilindex::zelleVon(Zelle z) {
  const uint32_t index = tabelle_.index(z);
  if (index == zellen_.size()) zellen_.emplace_back();
  return zellen_[index];
}

// The arrow takes the number of the latest group head with its start cell. It heads a new group
// when there is none, or when that head got (255, 255), which the list walk of the original reads as
// "not numbered yet" (possible only once the 16-bit counter has come round). The number of heads,
// PFEILANZAHL, thus stays equal to the counter.
uint16_t Pfeilindex::nummeriere(PFEILT& p) {
  Zellanschluss& start = zelleVon(zelle(p.XANFANG, p.YANFANG));
  if (start.kopf == FEHLT || start.kopf == KEINE_NUMMER) start.kopf = NUMMER_++;
  if (start.aus == FEHLT) start.aus = start.kopf;
  const auto nummer = static_cast<uint16_t>(start.kopf);
  p.NUMMER = alsPO(nummer);
  return nummer;
}

// Counts the inputs of every cell, then lays them out cell by cell: the exciting ones, then the
// inhibiting ones, each in list order.
void Pfeilindex::lege(const std::vector<Eingang>& eingaenge) {
  for (const Eingang& e : eingaenge) {
    Zellanschluss& z = zellen_[e.zelle];
    if (z.ein == FEHLT) z.ein = e.nummer;
    ++(e.anregend ? z.reiz : z.hemm);
  }
  uint32_t summe = 0;
  for (Zellanschluss& z : zellen_) {
    z.erster = summe;
    summe += z.reiz + z.hemm;
    z.reiz = z.hemm = 0;
  }
  eingaenge_.resize(summe);
  for (const bool anregend : {true, false}) {
    for (const Eingang& e : eingaenge) {
      if (e.anregend != anregend) continue;
      Zellanschluss& z = zellen_[e.zelle];
      const uint32_t stelle = anregend ? z.reiz++ : z.reiz + z.hemm++;
      eingaenge_[z.erster + stelle] = e.nummer;
    }
  }
}

std::span<const uint16_t> Pfeilindex::REIZ(const NEUROD& n) const {
  const Zellanschluss& z = an(n.X, n.Y);
  return {eingaenge_.data() + z.erster, z.reiz};
}

std::span<const uint16_t> Pfeilindex::HEMM(const NEUROD& n) const {
  const Zellanschluss& z = an(n.X, n.Y);
  return {eingaenge_.data() + z.erster + z.reiz, z.hemm};
}

PO Pfeilindex::AN_AUS(const IOTEXT& item) const {
  const Zellanschluss& z = an(item.X, item.Y);
  const ANSCHLUSS seite = anschlussVon(item.ART);
  const uint32_t nummer = seite == ANSCHLUSS::ENDE ? z.ein : seite == ANSCHLUSS::ANFANG ? z.aus : FEHLT;
  return nummer == FEHLT ? keinPfeil() : alsPO(static_cast<uint16_t>(nummer));
}

}  // namespace quorb
