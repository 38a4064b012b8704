#include "evolution/learning.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <optional>
#include <utility>

#include "model/creature_file.h"
#include "model/species_library.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/text.h"

namespace quorb {

namespace {

constexpr char EINGABEMARKE = 'E', AUSGABEMARKE = 'A';

std::optional<bool> istEingabegruppe(ARTEN art) {
  switch (art) {
    case ARTEN::BYT:
    case ARTEN::POR:
    case ARTEN::TASTE: return true;
    case ARTEN::BYTAUS:
    case ARTEN::PORTAUS: return false;
    default: return std::nullopt;
  }
}

std::string_view ohneRand(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A cell without its blanks and the quotes a spreadsheet may put around it.
std::string_view zellText(std::string_view text) {
  text = ohneRand(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = ohneRand(text.substr(1, text.size() - 2));
  return text;
}

std::string zeile(std::size_t nummer, std::string_view was) { return "Zeile " + std::to_string(nummer) + ": " + std::string(was); }

std::string inAnfuehrung(std::string_view text) { return std::string("»"_cp) + std::string(text) + std::string("«"_cp); }

const Lerngruppe* findeGruppe(const std::vector<Lerngruppe>& gruppen, const NAMEN& name) {
  for (const Lerngruppe& g : gruppen)
    if (GLEICH(g.NAME, name)) return &g;
  return nullptr;
}

// Where a group of the table goes wrong with the species; empty when it fits.
std::string gruppenFehler(const std::vector<Lerngruppe>& gruppen, const NAMEN& name, bool eingabe, const NAMEN& art) {
  int treffer = 0;
  for (const Lerngruppe& g : gruppen) treffer += GLEICH(g.NAME, name);
  const Lerngruppe* g = findeGruppe(gruppen, name);
  if (g == nullptr) return "die Gruppe " + inAnfuehrung(name) + " gibt es in " + art.str() + " nicht";
  if (treffer > 1) return "die Gruppe " + inAnfuehrung(name) + " ist in " + art.str() + " Ein- und Ausgabe zugleich";
  if (g->EINGABE != eingabe)
    return "die Gruppe " + inAnfuehrung(name) + " ist in " + art.str() + (g->EINGABE ? " eine Eingabe" : " eine Ausgabe");
  return "";
}

std::vector<std::string_view> zellen(std::string_view text, char trenner) {
  std::vector<std::string_view> liste;
  for (;;) {
    const auto stelle = text.find(trenner);
    liste.push_back(zellText(text.substr(0, stelle)));
    if (stelle == std::string_view::npos) return liste;
    text.remove_prefix(stelle + 1);
  }
}

bool istHex(std::string_view text) { return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

// The header: every cell a group of the species, an output group with its mask. `spalten` gets the
// columns in the order of the header.
std::string leseKopf(std::string_view text, char trenner, const STAMMBIBLIOTHEK& art, Lerntabelle& tabelle,
                     std::vector<Lernspalte*>& spalten) {
  const std::vector<Lerngruppe> gruppen = lerngruppen(art);
  std::vector<std::pair<bool, std::size_t>> orte;  // input or output, index in its list
  for (const std::string_view zelle : zellen(text, trenner)) {
    const auto strich = zelle.find('/');
    const NAMEN name = ohneRand(zelle.substr(0, strich));
    if (name.empty()) return "eine Spalte ohne Gruppennamen";
    const Lerngruppe* g = findeGruppe(gruppen, name);
    const std::string fehler = gruppenFehler(gruppen, name, g == nullptr || g->EINGABE, art.NAME);
    if (!fehler.empty()) return fehler;
    Lernspalte spalte;
    spalte.NAME = g->NAME;
    if (strich != std::string_view::npos) {
      const std::string_view maske = ohneRand(zelle.substr(strich + 1));
      if (g->EINGABE) return "die Eingabe " + inAnfuehrung(name) + " hat keine Maske";
      if (!leseWert(maske, spalte.MASKE)) return "die Maske " + inAnfuehrung(maske) + " ist kein Byte";
    }
    std::vector<Lernspalte>& liste = g->EINGABE ? tabelle.EIN : tabelle.AUS;
    orte.emplace_back(g->EINGABE, liste.size());
    liste.push_back(spalte);
  }
  for (const auto& [eingabe, index] : orte) spalten.push_back(&(eingabe ? tabelle.EIN : tabelle.AUS)[index]);
  return pruefeLerntabelle(tabelle, art);
}

std::string leseZeile(std::string_view text, char trenner, const std::vector<Lernspalte*>& spalten) {
  const std::vector<std::string_view> werte = zellen(text, trenner);
  if (werte.size() != spalten.size())
    return std::to_string(werte.size()) + " Werte statt " + std::to_string(spalten.size());
  for (std::size_t i = 0; i < werte.size(); ++i) {
    uint8_t wert = 0;
    if (!leseWert(werte[i], wert))
      return "der Wert " + inAnfuehrung(werte[i]) + " von " + spalten[i]->NAME.str() + " ist kein Byte (0 bis 255)";
    spalten[i]->WERTE.push_back(wert);
    spalten[i]->HEX = spalten[i]->HEX || istHex(werte[i]);
  }
  return "";
}

LERNENTYPZ baueGruppen(const std::vector<Lernspalte>& spalten, char marke) {
  LERNENTYPZ kopf = nullptr;
  LERNENTYPZ* ende = &kopf;
  for (const Lernspalte& s : spalten) {
    LERNENTYPZ g = allocate<LERNENTYP>();
    *ende = g;
    ende = &g->WEITER;
    g->NAME = s.NAME;
    g->MASKE = s.MASKE;
    g->HEX = s.HEX;
    g->AKTLERN = marke;
    LERNTEXTZ* text = &g->EINAUS;
    for (const uint8_t wert : s.WERTE) {
      *text = allocate<LERNTEXT>();
      (*text)->TEXT = wertText(wert, s.HEX);
      text = &(*text)->WEITER;
    }
  }
  return kopf;
}

std::string leseGruppen(LERNENTYPZ gruppe, std::vector<Lernspalte>& spalten) {
  for (; gruppe != nullptr; gruppe = gruppe->WEITER) {
    Lernspalte s{gruppe->NAME, gruppe->HEX, gruppe->MASKE, {}};
    for (LERNTEXTZ t = gruppe->EINAUS; t != nullptr; t = t->WEITER) {
      uint8_t wert = 0;
      if (!leseWert(ohneRand(t->TEXT.view()), wert))
        return "der Wert " + inAnfuehrung(t->TEXT.view()) + " von " + s.NAME.str() + " ist kein Byte (0 bis 255)";
      s.WERTE.push_back(wert);
    }
    spalten.push_back(std::move(s));
  }
  return "";
}

std::string kopfZelle(const Lernspalte& s, bool ausgabe) {
  std::string zelle = utf8FromCp437(s.NAME.view());
  if (ausgabe && s.MASKE != 255) zelle += "/" + wertText(s.MASKE, true);
  return zelle;
}

}  // namespace

std::vector<Lerngruppe> lerngruppen(const STAMMBIBLIOTHEK& art) {
  std::vector<Lerngruppe> gruppen;
  for (IOZ i = art.SENSOREN; i != nullptr; i = i->WEITER) {
    const std::optional<bool> eingabe = istEingabegruppe(i->ART);
    if (!eingabe || i->NAME.size() < 2) continue;
    const NAMEN name = ohneRand(i->NAME.view().substr(1));
    const bool schonDa = std::any_of(gruppen.begin(), gruppen.end(), [&](const Lerngruppe& g) {
      return g.EINGABE == *eingabe && GLEICH(g.NAME, name);
    });
    if (!schonDa && !name.empty()) gruppen.push_back({name, *eingabe});
  }
  return gruppen;
}

std::size_t Lerntabelle::zeilen() const {
  if (!AUS.empty()) return AUS.front().WERTE.size();
  return EIN.empty() ? 0 : EIN.front().WERTE.size();
}

std::string pruefeLerntabelle(const Lerntabelle& tabelle, const STAMMBIBLIOTHEK& art) {
  if (art.QUORBART) return art.NAME.str() + " ist kein Programm; nur Programme lernen aus einer Tabelle";
  if (tabelle.AUS.empty()) return "die Tabelle hat keine Ausgabegruppe";
  const std::vector<Lerngruppe> gruppen = lerngruppen(art);
  std::vector<NAMEN> gesehen;
  for (const auto& [liste, eingabe] : {std::pair{&tabelle.EIN, true}, std::pair{&tabelle.AUS, false}}) {
    for (const Lernspalte& s : *liste) {
      const std::string fehler = gruppenFehler(gruppen, s.NAME, eingabe, art.NAME);
      if (!fehler.empty()) return fehler;
      for (const NAMEN& g : gesehen)
        if (GLEICH(g, s.NAME)) return "die Gruppe " + inAnfuehrung(s.NAME) + " steht zweimal in der Tabelle";
      gesehen.push_back(s.NAME);
      if (s.WERTE.size() != tabelle.zeilen()) return "die Spalten sind verschieden lang";
    }
  }
  if (tabelle.zeilen() > LERNZEILEN) return std::string("mehr als 255 Zeilen"_cp);
  return "";
}

LERNTYPZ baueLern(const Lerntabelle& tabelle) {
  LERNTYPZ lern = allocate<LERNTYP>();
  lern->NAME = tabelle.ART;
  lern->MAXEINAUS = static_cast<uint8_t>(std::min(tabelle.zeilen(), LERNZEILEN));
  lern->MAXEIN = static_cast<uint8_t>(std::min<std::size_t>(tabelle.EIN.size(), 255));
  lern->ENDX = 0;
  lern->LERNEIN = baueGruppen(tabelle.EIN, EINGABEMARKE);
  lern->LERNAUS = baueGruppen(tabelle.AUS, AUSGABEMARKE);
  return lern;
}

Lernlesung alsTabelle(const LERNTYP& lern) {
  Lernlesung l;
  l.tabelle.ART = lern.NAME;
  l.fehler = leseGruppen(lern.LERNEIN, l.tabelle.EIN);
  if (l.fehler.empty()) l.fehler = leseGruppen(lern.LERNAUS, l.tabelle.AUS);
  return l;
}

std::string wertText(uint8_t wert, bool hex) {
  if (!hex) return std::to_string(wert);
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", wert);
  return text;
}

bool leseWert(std::string_view text, uint8_t& wert) {
  const bool hex = istHex(text);
  if (hex) text.remove_prefix(2);
  if (text.empty() || text.size() > 8) return false;
  uint32_t zahl = 0;
  for (const char c : text) {
    int ziffer = -1;
    if (c >= '0' && c <= '9') ziffer = c - '0';
    if (hex && c >= 'a' && c <= 'f') ziffer = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') ziffer = c - 'A' + 10;
    if (ziffer < 0) return false;
    zahl = zahl * (hex ? 16 : 10) + static_cast<uint32_t>(ziffer);
  }
  if (zahl > 255) return false;
  wert = static_cast<uint8_t>(zahl);
  return true;
}

std::string schreibeLRN(const Lerntabelle& tabelle) {
  std::vector<const Lernspalte*> spalten;
  std::string text;
  for (const Lernspalte& s : tabelle.EIN) {
    text += (spalten.empty() ? "" : ",") + kopfZelle(s, false);
    spalten.push_back(&s);
  }
  for (const Lernspalte& s : tabelle.AUS) {
    text += (spalten.empty() ? "" : ",") + kopfZelle(s, true);
    spalten.push_back(&s);
  }
  text += "\r\n";
  for (std::size_t z = 0; z < tabelle.zeilen(); ++z) {
    for (std::size_t i = 0; i < spalten.size(); ++i)
      text += (i == 0 ? "" : ",") + wertText(spalten[i]->WERTE[z], spalten[i]->HEX);
    text += "\r\n";
  }
  return text;
}

Lernlesung leseLRN(std::string_view text, const STAMMBIBLIOTHEK& art) {
  Lernlesung l;
  l.tabelle.ART = art.NAME;
  if (art.QUORBART) {
    l.fehler = pruefeLerntabelle(l.tabelle, art);
    return l;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Lernspalte*> spalten;
  char trenner = ',';
  bool kopf = true;
  for (std::size_t nummer = 1; !text.empty(); ++nummer) {
    const auto ende = text.find('\n');
    const std::string inhalt = cp437FromUtf8(ohneRand(text.substr(0, ende)));
    text.remove_prefix(ende == std::string_view::npos ? text.size() : ende + 1);
    if (inhalt.empty()) continue;
    if (kopf) {
      if (inhalt.find(';') != std::string::npos && inhalt.find(',') == std::string::npos) trenner = ';';
      l.fehler = leseKopf(inhalt, trenner, art, l.tabelle, spalten);
      kopf = false;
    } else if (l.tabelle.zeilen() >= LERNZEILEN) {
      l.fehler = std::string("mehr als 255 Zeilen"_cp);
    } else {
      l.fehler = leseZeile(inhalt, trenner, spalten);
    }
    if (!l.fehler.empty()) {
      l.fehler = zeile(nummer, l.fehler);
      return l;
    }
  }
  if (kopf) l.fehler = "die Datei ist leer";
  return l;
}

std::string lernDateiName(const NAMEN& art) { return DosFiles::localFileName(art.view().substr(0, 8)) + ".LRN"; }

std::string ladeLRN(const STAMMBIBLIOTHEK& art) {
  QUORBBIB& q = quorbbib();
  const std::string datei = lernDateiName(art.NAME);
  std::vector<uint8_t> bytes;
  constexpr std::size_t MOST = 1 << 20;  // far more than 255 rows of a table
  if (machine().files.readFile(datei, bytes, MOST) != doserror::NONE) return "Die Datei " + datei + " ist nicht lesbar.";
  const Lernlesung l = leseLRN(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), art);
  if (!l.fehler.empty()) return "Die Lerntabelle " + datei + " ist fehlerhaft: " + l.fehler + ".";
  LOSCHEALTLERN();
  q.LERN = baueLern(l.tabelle);
  return "";
}

int sichereLRN() {
  const QUORBBIB& q = quorbbib();
  if (q.LERN == nullptr) return doserror::NONE;
  const Lernlesung l = alsTabelle(*q.LERN);
  const std::string text = schreibeLRN(l.tabelle);
  return machine().files.replaceFile(lernDateiName(q.LERN->NAME), std::vector<uint8_t>(text.begin(), text.end()));
}

uint32_t GENAUIGKEIT(const Lerntabelle& tabelle, const Zeilenlauf& lauf) {
  uint32_t richtig = 0;
  std::vector<uint8_t> eingaben(tabelle.EIN.size());
  for (std::size_t z = 0; z < tabelle.zeilen(); ++z) {
    for (std::size_t i = 0; i < eingaben.size(); ++i) eingaben[i] = tabelle.EIN[i].WERTE[z];
    const std::vector<uint8_t> ausgaben = lauf(eingaben);
    for (std::size_t i = 0; i < tabelle.AUS.size(); ++i) {
      const Lernspalte& s = tabelle.AUS[i];
      const uint8_t ist = i < ausgaben.size() ? ausgaben[i] : 0;
      richtig += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(~(ist ^ s.WERTE[z]) & s.MASKE)));
    }
  }
  return richtig;
}

uint32_t zaehlendeBits(const Lerntabelle& tabelle) {
  uint32_t bits = 0;
  for (const Lernspalte& s : tabelle.AUS) bits += static_cast<uint32_t>(std::popcount(s.MASKE)) * static_cast<uint32_t>(s.WERTE.size());
  return bits;
}

}  // namespace quorb
