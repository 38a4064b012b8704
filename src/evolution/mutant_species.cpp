#include "evolution/mutant_species.h"

#include <algorithm>
#include <string>

#include "model/creature_file.h"
#include "model/species_library.h"
#include "model/state.h"
#include "platform/machine.h"
#include "toolkit/text.h"

namespace quorb {

namespace {

constexpr std::size_t DATEINAMENSLAENGE = 8;
constexpr uint16_t HOECHSTNUMMER = 65535;

NAMEN dateiName(const NAMEN& name) { return name.view().substr(0, DATEINAMENSLAENGE); }

bool nameVergeben(const NAMEN& name) {
  for (STAMMZ s = quorbbib().STAMM; s != nullptr; s = s->WEITER)
    if (GLEICH(dateiName(s->NAME), dateiName(name))) return true;
  return false;
}

uint16_t naechsteNummer() {
  QUORBBIB& q = quorbbib();
  const uint16_t nummer = q.MAXEVQRB == 0 ? 1 : q.MAXEVQRB;
  q.MAXEVQRB = nummer == HOECHSTNUMMER ? 1 : static_cast<uint16_t>(nummer + 1);
  return nummer;
}

STAMMZ findeArt(const NAMEN& name) {
  for (STAMMZ s = quorbbib().STAMM; s != nullptr; s = s->WEITER)
    if (GLEICH(s->NAME, name)) return s;
  return nullptr;
}

bool lebt(const NAMEN& name) {
  for (POSITZ p = quorbbib().POSITION; p != nullptr; p = p->WEITER)
    if (!p->TOD && GLEICH(p->NAME, name)) return true;
  return false;
}

void trageEin(STAMMZ eltern, const NAMEN& kind) {
  for (NAMEN& platz : eltern->NACHKOMMEN) {
    if (platz.empty()) {
      platz = kind;
      return;
    }
  }
}

void trageAus(const NAMEN& elternName, const NAMEN& kind) {
  STAMMZ eltern = findeArt(elternName);
  if (eltern == nullptr) return;
  for (NAMEN& platz : eltern->NACHKOMMEN)
    if (!platz.empty() && GLEICH(platz, kind)) platz = NAMEN();
}

}  // namespace

NAMEN mutantenName(const NAMEN& praefix, uint16_t nummer) {
  const std::string ziffern = std::to_string(nummer);
  std::string vorne = praefix.str();
  while (!vorne.empty() && vorne.back() == ' ') vorne.pop_back();
  vorne.resize(std::min(vorne.size(), DATEINAMENSLAENGE - ziffern.size()));
  return vorne + ziffern;
}

STAMMZ makeMutantSpecies(STAMMZ eltern, STAMMZ kopie) {
  QUORBBIB& q = quorbbib();
  NAMEN name;
  bool frei = false;
  for (uint32_t versuch = 0; versuch < HOECHSTNUMMER && !frei; ++versuch) {
    name = mutantenName(q.MUTATIONVAR.EVQRBNAME, naechsteNummer());
    frei = !nameVergeben(name);
  }
  if (!frei) return nullptr;
  kopie->NAME = name;
  kopie->QUORBART = eltern->QUORBART;
  kopie->VORFAHREN[1] = eltern->NAME;
  kopie->VORFAHREN[2] = "UNBEKANNT";
  for (NAMEN& platz : kopie->NACHKOMMEN) platz = NAMEN();
  kopie->FARBE = eltern->FARBE;
  kopie->MUSTER = eltern->MUSTER;
  kopie->BEWERTUNG = 0;
  kopie->AKTSEN = nullptr;
  if (kopie->PROGRAMM == nullptr) {
    kopie->PROGRAMM = allocate<TEXTE>();
    kopie->PROGRAMM->PROG[0] = 0;
    kopie->PROGRAMM->PROG[1] = 0;
    kopie->PROGRAMM->PROG[2] = 255;
  }
  kopie->WEITER = q.STAMM;
  q.STAMM = kopie;
  trageEin(eltern, name);
  return kopie;
}

void noteBirth(STAMMZ species) {
  if (species->BEWERTUNG < UINT16_MAX) ++species->BEWERTUNG;
}

bool hatKreaturDatei(STAMMZ species) {
  SearchRec gefunden;
  return machine().files.findFirst(creatureFileName(species->NAME), attr::ANY_FILE, gefunden) == doserror::NONE;
}

bool removeIfExtinct(STAMMZ species, bool hatDatei) {
  QUORBBIB& q = quorbbib();
  if (species == q.EDITIERE.STAMM || hatDatei || lebt(species->NAME)) return false;
  const NAMEN name = species->NAME, eltern = species->VORFAHREN[1];
  DELQUORBSTAMM(species, false, false);
  trageAus(eltern, name);
  return true;
}

bool removeIfExtinct(STAMMZ species) { return removeIfExtinct(species, hatKreaturDatei(species)); }

}  // namespace quorb
