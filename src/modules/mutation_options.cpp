#include "modules/mutation_options.h"

#include <array>
#include <string>
#include <string_view>

#include "model/mutation_fields.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::quorbopt {

namespace {

// What a field means, in the order of MUTATIONSTYP: its line in the list and its explanation.
struct Bedeutung {
  std::string_view KURZ;
  std::string_view LANG;  // one or two lines, split at '\n'
};

constexpr std::array<Bedeutung, 25> BEDEUTUNGEN = {{
    {"Gew. Schwelle ändern", "Gewicht der Mutation, die den Schwellwert einer Neurode um höchstens\nNEURODENVERANDWERT hebt oder senkt."},
    {"Gew. Pfeilart ändern", "Gewicht der Mutation, die einen Pfeil zwischen anregend und hemmend wechselt."},
    {"Gew. neuer Pfeil", "Gewicht der Mutation, die einen Pfeil von einer Neurode oder einem Sensor\nzu einer Neurode oder einem Aktor zieht."},
    {"Gew. neue Neurode", "Gewicht der Mutation, die eine Neurode neben das Netz setzt,\nmit einem Pfeil hinein und einem hinaus."},
    {"Gew. Lichtfeld drehen", "Gewicht der Mutation, die das Lichtfeld einer Lampe um ein Vielfaches\nvon 45 Grad dreht (nur Quorbs)."},
    {"Gew. Sichtfeld drehen", "Gewicht der Mutation, die das Sichtfeld einer Photodiode um ein Vielfaches\nvon 45 Grad dreht (nur Quorbs)."},
    {"Gew. neue Lampe", "Gewicht der Mutation, die eine Lampe mit einem Pfeil hinzufügt\n(höchstens 10 Lampen je Art, nur Quorbs)."},
    {"Gew. neue Photodiode", "Gewicht der Mutation, die eine Photodiode mit einem Pfeil hinzufügt\n(nur Quorbs)."},
    {"Taktzähler", "Die Takte, die die Simulation gezählt hat."},
    {"Alarm nach Takten", "Erreicht der Taktzähler diesen Wert, hält die Simulation mit einer Meldung an."},
    {"Weltgrenze links", "Die linke Grenze der Welt (x)."},
    {"Weltgrenze rechts", "Die rechte Grenze der Welt (x)."},
    {"Weltgrenze oben", "Die obere Grenze der Welt (y wächst nach unten)."},
    {"Weltgrenze unten", "Die untere Grenze der Welt."},
    {"Energieverlust", "Energie, die ein Quorb in jedem Takt verliert, dazu 1 für jedes Rad,\ndas sich dreht."},
    {"Evolution", "0: Quorbs teilen sich nicht. 1: Ein Quorb, dessen Energie den Wert von\nABWANNTEILEN erreicht, teilt sich."},
    {"Mutation bei 1 von", "Ein Kind wird mit der Wahrscheinlichkeit 1 / VERANDHAUFIG eine neue Art\n(0 und 1: jedes Kind)."},
    {"Teilung ab Energie", "Die Energie, ab der sich ein Quorb teilt; jedes Kind bekommt die Hälfte."},
    {"Änderungen je Mutant", "So viele Änderungen macht eine Mutation am Netz."},
    {"Schwelle um höchstens", "So weit ändert eine Mutation den Schwellwert einer Neurode höchstens."},
    {"Protokoll", "Ja: Jede Geburt, jeder Tod und jede Mutation kommt als Zeile\nin die Datei QUORB.PRT."},
    {"Name der Mutanten", "Neue Arten heißen so, gefolgt von ihrer Nummer (EVQRB1, EVQRB2, ...)."},
    {"Lernen: Takte je Zeile", "Beim Lernen laufen für jede Zeile der Tabelle so viele Takte,\nbevor die Ausgaben gelesen werden."},
    {"Lernen: Mutanten", "Beim Lernen macht jeder Durchlauf so viele Mutanten des Netzes."},
    {"Lernen: Durchläufe÷10", "Das Lernen endet spätestens nach zehnmal so vielen Durchläufen."},
}};

constexpr int SPALTEN_ZEILEN = 13;  // entries in the left column
constexpr int LISTE_OBEN = 3, ERKLAERUNG_OBEN = 18, HINWEIS_ZEILE = 24;
constexpr int NAMENSBREITE = 22, WERTBREITE = 14;

class Mutationswerte {
 public:
  Mutationswerte() : m_(quorbbib().MUTATIONVAR) { setMutationStartValues(start_); }
  void run();

 private:
  const MutationField& feld(std::size_t i) const { return mutationFields()[i]; }
  std::string wertText(const MUTATIONSTYP& m, const MutationField& f) const;
  void zeichnen() const;
  void eintrag(std::size_t i) const;
  void erklaerung() const;
  void taste(uint8_t code);
  void aendere(const MutationField& f);
  void schritt(const MutationField& f, int um);
  void standard(const MutationField& f);

  MUTATIONSTYP& m_;
  MUTATIONSTYP start_;
  std::size_t auswahl_ = 0;
};

std::string cp(std::string_view utf8) { return cp437FromUtf8(utf8); }

void kasten(int oben, int hoehe, std::string_view titel) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  PRINT(frameRow("╔"_cp, "═"_cp, 78, "╗"_cp), 0, oben, box);
  for (int zeile = oben + 1; zeile < oben + hoehe - 1; ++zeile) PRINT(frameRow("║"_cp, " ", 78, "║"_cp), 0, zeile, box);
  PRINT(frameRow("╚"_cp, "═"_cp, 78, "╝"_cp), 0, oben + hoehe - 1, box);
  PRINT(" " + std::string(titel) + " ", 39 - static_cast<int>(titel.size() + 2) / 2, oben, box);
}

void Mutationswerte::run() {
  FENSTER(0, 24);
  uint8_t code = 0;
  do {
    zeichnen();
    waitForKeyWithClock();
    code = EINGABE();
    if (code != key::ESC) taste(code);
  } while (code != key::ESC);
  SCHLIESE(0, 24);
}

std::string Mutationswerte::wertText(const MUTATIONSTYP& m, const MutationField& f) const {
  if (f.type == FieldType::NAMEN) return m.EVQRBNAME.str();
  if (f.type == FieldType::BOOLEAN) return f.read(m) != 0 ? "Ja" : "Nein";
  return std::to_string(f.read(m));
}

void Mutationswerte::zeichnen() const {
  QUORBBIB& q = quorbbib();
  for (std::string& label : q.FUNKT) label = LEERE_TASTE;
  q.FUNKT[2] = " Ändern       "_cp;
  q.FUNKT[4] = " Startwert    ";
  q.FUNKT[5] = " Alle Start   ";
  q.KOPFZEILE = "Evolution";
  FUNK();
  for (int zeile = 3; zeile <= 24; ++zeile) PRINT(std::string(80, ' '), 0, zeile, q.PICKVA.TEXT[2]);
  kasten(LISTE_OBEN, SPALTEN_ZEILEN + 2, "Mutation, Evolution und Lernen");
  for (std::size_t i = 0; i < mutationFields().size(); ++i) eintrag(i);
  erklaerung();
  PRINT(cp(" ↑↓ Feld   Enter/F3 ändern   ←→ um 1   F5 Startwert   F6 alle Startwerte"), 0, HINWEIS_ZEILE,
        q.PICKVA.TEXT[2]);
}

void Mutationswerte::eintrag(std::size_t i) const {
  const PICKTYP& pick = quorbbib().PICKVA;
  const int spalte = i < SPALTEN_ZEILEN ? 2 : 40;
  const int zeile = LISTE_OBEN + 1 + static_cast<int>(i % SPALTEN_ZEILEN);
  const bool aktiv = i == auswahl_;
  const uint8_t a = aktiv ? pick.TEXT[1] : pick.TEXT[3];
  std::string name = cp(BEDEUTUNGEN[i].KURZ);
  name.resize(NAMENSBREITE, ' ');
  std::string wert = wertText(m_, feld(i)).substr(0, WERTBREITE);
  wert.insert(0, WERTBREITE - wert.size(), ' ');
  PRINT(aktiv ? "►"_cp : " ", spalte, zeile, a);
  PRINT(name + " " + wert, spalte + 1, zeile, a);
}

// The selected field by its name, its meaning, its range and start value.
void Mutationswerte::erklaerung() const {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  const MutationField& f = feld(auswahl_);
  kasten(ERKLAERUNG_OBEN, 6, f.name);
  const std::string text = cp(BEDEUTUNGEN[auswahl_].LANG);
  const auto umbruch = text.find('\n');
  PRINT(text.substr(0, umbruch), 2, ERKLAERUNG_OBEN + 1, box);
  if (umbruch != std::string::npos) PRINT(text.substr(umbruch + 1), 2, ERKLAERUNG_OBEN + 2, box);
  std::string bereich = "Ja oder Nein";
  if (f.type == FieldType::NAMEN) bereich = "bis 20 Zeichen";
  if (f.type != FieldType::NAMEN && f.type != FieldType::BOOLEAN)
    bereich = std::to_string(fieldMinimum(f.type)) + " bis " + std::to_string(fieldMaximum(f.type));
  PRINT("Bereich: " + bereich + "   Startwert: " + wertText(start_, f) + "   Wert: " + wertText(m_, f), 2,
        ERKLAERUNG_OBEN + 4, box);
}

void Mutationswerte::taste(uint8_t code) {
  const std::size_t anzahl = mutationFields().size();
  const MutationField& f = feld(auswahl_);
  switch (code) {
    case key::UP: auswahl_ = (auswahl_ + anzahl - 1) % anzahl; break;
    case key::DOWN: auswahl_ = (auswahl_ + 1) % anzahl; break;
    case key::ENTER:
    case key::F3: aendere(f); break;
    case key::LEFT: schritt(f, -1); break;
    case key::RIGHT: schritt(f, 1); break;
    case key::F5: standard(f); break;
    case key::F6:
      for (const MutationField& g : mutationFields()) standard(g);
      break;
    default: break;
  }
}

void Mutationswerte::aendere(const MutationField& f) {
  if (f.type == FieldType::BOOLEAN) {
    f.write(m_, f.read(m_) == 0 ? 1 : 0);
  } else if (f.type == FieldType::NAMEN) {
    NAMEN name = m_.EVQRBNAME;
    bool abbruch = false;
    NAM(name, "Name der Mutanten", abbruch);
    const std::string_view ohneBlank = name.view().substr(0, name.view().find(' '));
    if (!abbruch && !ohneBlank.empty()) m_.EVQRBNAME = ohneBlank;
  } else {
    int32_t zahl = static_cast<int32_t>(f.read(m_));
    uint8_t ende = 0;
    ZAHLBEREICH(zahl, static_cast<int32_t>(fieldMinimum(f.type)), static_cast<int32_t>(fieldMaximum(f.type)),
                std::string(f.name), ende);
    if (ende == 2) f.write(m_, zahl);
  }
}

void Mutationswerte::schritt(const MutationField& f, int um) {
  if (f.type == FieldType::NAMEN) return;
  if (f.type == FieldType::BOOLEAN) {
    f.write(m_, f.read(m_) == 0 ? 1 : 0);
    return;
  }
  const int64_t neu = f.read(m_) + um;
  if (neu >= fieldMinimum(f.type) && neu <= fieldMaximum(f.type)) f.write(m_, neu);
}

void Mutationswerte::standard(const MutationField& f) {
  if (f.type == FieldType::NAMEN) {
    m_.EVQRBNAME = start_.EVQRBNAME;
  } else {
    f.write(m_, f.read(start_));
  }
}

}  // namespace

void MUTATIONSWERTE() { Mutationswerte().run(); }

}  // namespace quorb::quorbopt
