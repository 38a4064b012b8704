#include "evolution/mutation.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/arrow_index.h"
#include "compiler/translate.h"
#include "model/kinds.h"
#include "editor/editor.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/text.h"

namespace quorb {

namespace {

constexpr int HOECHSTZAHL = 65535;    // records of one list, as the creature file counts them
constexpr uint16_t HOECHSTEINGAENGE = 255;  // inputs of one kind on a neurode, as its record counts them
constexpr int SUCHWEITE = 16;               // rings of cells searched for a free cell
constexpr int VERSUCHE = 8;                 // draws for a new arrow between cells not yet joined
constexpr uint8_t NEUE_SCHWELLE = 1;        // a new neurode passes on its one input

bool istSensor(ARTEN art) { return isSensor(art); }
bool istAktor(ARTEN art) { return isActor(art); }

uint64_t verbindung(Cell von, Cell nach) { return uint64_t{von} << 32 | nach; }

// The cells of the network with what stands on them, and the cells an arrow may start or end on.
class Netzbild {
 public:
  struct Inhalt {
    NEURODZ neurode = nullptr;
    IOZ item = nullptr;
    uint16_t reiz = 0, hemm = 0;  // inputs of a neurode
    bool gespeist = false;        // an arrow ends here
  };

  explicit Netzbild(const EDITTYP& netz) {
    for (NEURODZ n = netz.NEURODEN; n != nullptr; n = n->WEITER) zellen_[cellOf(n->X, n->Y)].neurode = n;
    for (IOZ i = netz.STAMM->SENSOREN; i != nullptr; i = i->WEITER) zellen_[cellOf(i->X, i->Y)].item = i;
    for (SCHRIFTP s = netz.SCHRIFT; s != nullptr; s = s->WEITER) zellen_[cellOf(s->X, s->Y)];
    for (PFEILZ p = netz.PFEILE; p != nullptr; p = p->WEITER) {
      const Cell von = cellOf(p->XANFANG, p->YANFANG), nach = cellOf(p->XENDE, p->YENDE);
      zellen_[von];
      Inhalt& ende = zellen_[nach];
      ende.gespeist = true;
      ++(p->ANREGEND ? ende.reiz : ende.hemm);
      verbunden_.insert(verbindung(von, nach));
    }
  }

  bool belegt(int x, int y) const { return zellen_.count(cellOf(static_cast<int16_t>(x), static_cast<int16_t>(y))) != 0; }
  bool verbunden(Cell von, Cell nach) const { return verbunden_.count(verbindung(von, nach)) != 0; }
  const Inhalt* an(int16_t x, int16_t y) const {
    const auto gefunden = zellen_.find(cellOf(x, y));
    return gefunden == zellen_.end() ? nullptr : &gefunden->second;
  }

  // A neurode takes one more input of the kind while it has fewer than 255.
  static bool hatPlatz(const Inhalt& z, bool anregend) {
    return (anregend ? z.reiz : z.hemm) < HOECHSTEINGAENGE;
  }

 private:
  std::unordered_map<Cell, Inhalt> zellen_;
  std::unordered_set<uint64_t> verbunden_;
};

struct Stelle {
  int16_t x, y;
};

// Cells that may start an arrow: neurodes, then sensors, in list order.
std::vector<Stelle> quellen(const EDITTYP& netz) {
  std::vector<Stelle> liste;
  for (NEURODZ n = netz.NEURODEN; n != nullptr; n = n->WEITER) liste.push_back({n->X, n->Y});
  for (IOZ i = netz.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    if (istSensor(i->ART)) liste.push_back({i->X, i->Y});
  return liste;
}

// Cells that may take an arrow of the kind: neurodes with room for it, and actors not fed yet (an
// actor reads only its first arrow, and which is first changes with the order of a saved file).
std::vector<Stelle> ziele(const EDITTYP& netz, const Netzbild& bild, bool anregend) {
  std::vector<Stelle> liste;
  for (NEURODZ n = netz.NEURODEN; n != nullptr; n = n->WEITER)
    if (Netzbild::hatPlatz(*bild.an(n->X, n->Y), anregend)) liste.push_back({n->X, n->Y});
  for (IOZ i = netz.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    if (istAktor(i->ART) && !bild.an(i->X, i->Y)->gespeist) liste.push_back({i->X, i->Y});
  return liste;
}

template <class T>
const T& ziehe(const std::vector<T>& liste, Zufall& zufall) {
  return liste[zufall.below(static_cast<uint32_t>(liste.size()))];
}

bool zieheJa(Zufall& zufall) { return zufall.below(2) == 0; }

// A cell on which nothing stands and no arrow ends, as close to the given one as there is, within
// the editor's grid: the nearest ring of cells around it that has one, a random cell of that ring.
std::optional<Stelle> freieZelle(const Netzbild& bild, Stelle mitte, Zufall& zufall) {
  for (int r = 1; r <= SUCHWEITE; ++r) {
    std::vector<Stelle> frei;
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        const int x = mitte.x + dx, y = mitte.y + dy;
        if (x < 0 || y < 0 || x > GRID_LIMIT || y > GRID_LIMIT || bild.belegt(x, y)) continue;
        frei.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
      }
    }
    if (!frei.empty()) return ziehe(frei, zufall);
  }
  return std::nullopt;
}

// The editor puts a new arrow at the head of the list.
void neuerPfeil(EDITTYP& netz, Stelle von, Stelle nach, bool anregend) {
  PFEILZ p = allocate<PFEILT>();
  p->XANFANG = von.x;
  p->YANFANG = von.y;
  p->XENDE = nach.x;
  p->YENDE = nach.y;
  p->ANREGEND = anregend;
  p->WEITER = netz.PFEILE;
  netz.PFEILE = p;
}

// ... and a new neurode at the end of its list.
void neueNeurode(EDITTYP& netz, Stelle an, uint8_t schwelle) {
  NEURODZ n = allocate<NEUROD>();
  n->X = an.x;
  n->Y = an.y;
  n->SCHWELLWERT = schwelle;
  NEURODZ* ende = &netz.NEURODEN;
  while (*ende != nullptr) ende = &(*ende)->WEITER;
  *ende = n;
}

int anzahlDerArt(const IOZ liste, ARTEN art) {
  int anzahl = 0;
  for (IOZ i = liste; i != nullptr; i = i->WEITER) anzahl += i->ART == art;
  return anzahl;
}

// A new lamp or diode at the head of the species' list, with a field of 45° steps.
void neuesLicht(EDITTYP& netz, ARTEN art, Stelle an, Zufall& zufall) {
  STAMMZ stamm = netz.STAMM;
  const int nummer = anzahlDerArt(stamm->SENSOREN, art) + 1;
  IOZ i = allocate<IOTEXT>();
  i->NAME = (art == ARTEN::LICH ? "LAMPE" : "DIODE") + std::to_string(nummer);
  i->X = an.x;
  i->Y = an.y;
  i->ART = art;
  i->AWINKEL = static_cast<int16_t>(45 * zufall.below(8));
  i->EWINKEL = ABSWINKEL(static_cast<int16_t>(i->AWINKEL + 45 * (1 + zufall.below(7))));
  i->WEITER = stamm->SENSOREN;
  stamm->SENSOREN = i;
}

bool platzFuer(int jetzt, int neu) { return jetzt + neu <= HOECHSTZAHL; }

// The changes.

bool neuerSchwellwert(EDITTYP& netz, const MUTATIONSTYP& m, Zufall& zufall) {
  std::vector<NEURODZ> neuroden;
  for (NEURODZ n = netz.NEURODEN; n != nullptr; n = n->WEITER) neuroden.push_back(n);
  if (neuroden.empty() || m.NEURODENVERANDWERT == 0) return false;
  NEURODZ n = ziehe(neuroden, zufall);
  const int weite = 1 + static_cast<int>(zufall.below(m.NEURODENVERANDWERT));
  const int richtung = zieheJa(zufall) ? 1 : -1;
  int neu = n->SCHWELLWERT + richtung * weite;
  if (neu < 0 || neu > 255) neu = n->SCHWELLWERT - richtung * weite;  // from the edge it moves inward
  n->SCHWELLWERT = static_cast<uint8_t>(std::clamp(neu, 0, 255));
  return true;
}

// Only arrows into neurodes: into an actor the kind means nothing.
bool anderePfeilart(EDITTYP& netz, Zufall& zufall) {
  const Netzbild bild(netz);
  std::vector<PFEILZ> pfeile;
  for (PFEILZ p = netz.PFEILE; p != nullptr; p = p->WEITER) {
    const Netzbild::Inhalt* ende = bild.an(p->XENDE, p->YENDE);
    if (ende->neurode != nullptr && Netzbild::hatPlatz(*ende, !p->ANREGEND)) pfeile.push_back(p);
  }
  if (pfeile.empty()) return false;
  PFEILZ p = ziehe(pfeile, zufall);
  p->ANREGEND = !p->ANREGEND;
  return true;
}

bool neuerPfeil(EDITTYP& netz, Zufall& zufall) {
  if (!platzFuer(countList(netz.PFEILE), 1)) return false;
  const Netzbild bild(netz);
  const std::vector<Stelle> von = quellen(netz);
  if (von.empty()) return false;
  const bool anregend = zieheJa(zufall);
  const std::vector<Stelle> nach = ziele(netz, bild, anregend);
  if (nach.empty()) return false;
  for (int versuch = 0; versuch < VERSUCHE; ++versuch) {
    const Stelle a = ziehe(von, zufall), b = ziehe(nach, zufall);
    if (bild.verbunden(cellOf(a.x, a.y), cellOf(b.x, b.y))) continue;
    neuerPfeil(netz, a, b, anregend);
    return true;
  }
  return false;
}

// On a free cell beside the arrow's source: an exciting arrow in, an arrow of either kind out.
bool neueNeurode(EDITTYP& netz, Zufall& zufall) {
  if (!platzFuer(countList(netz.NEURODEN), 1) || !platzFuer(countList(netz.PFEILE), 2)) return false;
  const Netzbild bild(netz);
  const std::vector<Stelle> von = quellen(netz);
  if (von.empty()) return false;
  const bool anregend = zieheJa(zufall);
  const std::vector<Stelle> nach = ziele(netz, bild, anregend);
  if (nach.empty()) return false;
  const Stelle a = ziehe(von, zufall), b = ziehe(nach, zufall);
  const std::optional<Stelle> neu = freieZelle(bild, a, zufall);
  if (!neu) return false;
  neueNeurode(netz, *neu, NEUE_SCHWELLE);
  neuerPfeil(netz, a, *neu, true);
  neuerPfeil(netz, *neu, b, anregend);
  return true;
}

bool drehe(EDITTYP& netz, ARTEN art, Zufall& zufall) {
  if (!netz.STAMM->QUORBART) return false;
  std::vector<IOZ> items;
  for (IOZ i = netz.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    if (i->ART == art) items.push_back(i);
  if (items.empty()) return false;
  IOZ i = ziehe(items, zufall);
  const auto winkel = static_cast<int16_t>(45 * (1 + zufall.below(7)));
  i->AWINKEL = ABSWINKEL(static_cast<int16_t>(ABSWINKEL(i->AWINKEL) + winkel));
  i->EWINKEL = ABSWINKEL(static_cast<int16_t>(ABSWINKEL(i->EWINKEL) + winkel));
  return true;
}

// A lamp fed from a neurode or sensor, on a free cell beside it.
bool neueLampe(EDITTYP& netz, Zufall& zufall) {
  STAMMZ stamm = netz.STAMM;
  if (!stamm->QUORBART || anzahlDerArt(stamm->SENSOREN, ARTEN::LICH) >= LICHTER) return false;
  if (!platzFuer(countList(stamm->SENSOREN), 1) || !platzFuer(countList(netz.PFEILE), 1)) return false;
  const Netzbild bild(netz);
  const std::vector<Stelle> von = quellen(netz);
  if (von.empty()) return false;
  const Stelle a = ziehe(von, zufall);
  const std::optional<Stelle> neu = freieZelle(bild, a, zufall);
  if (!neu) return false;
  neuesLicht(netz, ARTEN::LICH, *neu, zufall);
  neuerPfeil(netz, a, *neu, true);
  return true;
}

// A diode feeding a neurode or actor, on a free cell beside it.
bool neueDiode(EDITTYP& netz, Zufall& zufall) {
  STAMMZ stamm = netz.STAMM;
  if (!stamm->QUORBART) return false;
  if (!platzFuer(countList(stamm->SENSOREN), 1) || !platzFuer(countList(netz.PFEILE), 1)) return false;
  const Netzbild bild(netz);
  const bool anregend = zieheJa(zufall);
  const std::vector<Stelle> nach = ziele(netz, bild, anregend);
  if (nach.empty()) return false;
  const Stelle b = ziehe(nach, zufall);
  const std::optional<Stelle> neu = freieZelle(bild, b, zufall);
  if (!neu) return false;
  neuesLicht(netz, ARTEN::DIODE, *neu, zufall);
  neuerPfeil(netz, *neu, b, anregend);
  return true;
}

}  // namespace

std::array<uint8_t, MUTATIONSARTEN> gewichte(const MUTATIONSTYP& m) {
  return {m.NEURODENWERT, m.PFEILART, m.NEUPFEIL, m.NEUNEUROD, m.ANDERELICHT, m.ANDERESENSOR, m.NEULICHT, m.NEUSENSOR};
}

bool veraendere(EDITTYP& netz, MUTATIONSART art, const MUTATIONSTYP& m, Zufall& zufall) {
  switch (art) {
    case MUTATIONSART::NEURODENWERT: return neuerSchwellwert(netz, m, zufall);
    case MUTATIONSART::PFEILART: return anderePfeilart(netz, zufall);
    case MUTATIONSART::NEUPFEIL: return neuerPfeil(netz, zufall);
    case MUTATIONSART::NEUNEUROD: return neueNeurode(netz, zufall);
    case MUTATIONSART::ANDERELICHT: return drehe(netz, ARTEN::LICH, zufall);
    case MUTATIONSART::ANDERESENSOR: return drehe(netz, ARTEN::DIODE, zufall);
    case MUTATIONSART::NEULICHT: return neueLampe(netz, zufall);
    case MUTATIONSART::NEUSENSOR: return neueDiode(netz, zufall);
  }
  return false;
}

int VERANDERE(EDITTYP& netz, const MUTATIONSTYP& m, Zufall& zufall) {
  int gemacht = 0;
  for (int n = 0; n < m.VERANDZAHL; ++n) {
    std::array<uint8_t, MUTATIONSARTEN> offen = gewichte(m);
    for (;;) {
      uint32_t summe = 0;
      for (const uint8_t g : offen) summe += g;
      if (summe == 0) break;
      uint32_t wahl = zufall.below(summe);
      int art = 0;
      while (wahl >= offen[static_cast<std::size_t>(art)]) wahl -= offen[static_cast<std::size_t>(art++)];
      if (veraendere(netz, static_cast<MUTATIONSART>(art), m, zufall)) {
        ++gemacht;
        break;
      }
      offen[static_cast<std::size_t>(art)] = 0;
    }
  }
  return gemacht;
}

std::string netzFehler(const EDITTYP& netz) {
  if (netz.STAMM == nullptr) return "das Netz hat keine Art";
  const IOZ items = netz.STAMM->SENSOREN;
  if (countList(netz.NEURODEN) > HOECHSTZAHL || countList(netz.PFEILE) > HOECHSTZAHL ||
      countList(netz.SCHRIFT) > HOECHSTZAHL || countList(items) > HOECHSTZAHL)
    return "mehr als 65535 Elemente einer Art";
  std::unordered_map<Cell, int> elemente;
  const auto imGitter = [](int x, int y) { return x >= 0 && y >= 0 && x <= GRID_LIMIT && y <= GRID_LIMIT; };
  for (NEURODZ n = netz.NEURODEN; n != nullptr; n = n->WEITER) {
    if (!imGitter(n->X, n->Y)) return std::string("eine Neurode außerhalb des Gitters"_cp);
    ++elemente[cellOf(n->X, n->Y)];
  }
  for (IOZ i = items; i != nullptr; i = i->WEITER) {
    if (!imGitter(i->X, i->Y)) return std::string("ein Sensor oder Aktor außerhalb des Gitters"_cp);
    if ((i->ART == ARTEN::LICH || i->ART == ARTEN::DIODE) &&
        (i->AWINKEL < 0 || i->AWINKEL > 359 || i->EWINKEL < 0 || i->EWINKEL > 359))
      return std::string("ein Winkel außerhalb von 0 bis 359"_cp);
    ++elemente[cellOf(i->X, i->Y)];
  }
  for (const auto& [z, anzahl] : elemente)
    if (anzahl > 1) return "zwei Elemente auf einem Feld";
  const Netzbild bild(netz);
  for (PFEILZ p = netz.PFEILE; p != nullptr; p = p->WEITER) {
    const Netzbild::Inhalt* von = bild.an(p->XANFANG, p->YANFANG);
    const Netzbild::Inhalt* nach = bild.an(p->XENDE, p->YENDE);
    if (von->neurode == nullptr && (von->item == nullptr || !istSensor(von->item->ART)))
      return "ein Pfeil, der nicht an einer Neurode oder einem Sensor beginnt";
    if (nach->neurode == nullptr && (nach->item == nullptr || !istAktor(nach->item->ART)))
      return "ein Pfeil, der nicht an einer Neurode oder einem Aktor endet";
    if (nach->neurode != nullptr && (nach->reiz > HOECHSTEINGAENGE || nach->hemm > HOECHSTEINGAENGE))
      return std::string("eine Neurode mit mehr als 255 Eingängen einer Art"_cp);
  }
  return "";
}

}  // namespace quorb
