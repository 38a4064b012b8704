#include "modules/options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "model/state.h"
#include "model/text.h"
#include "modules/mutation_options.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "shell/settings_file.h"
#include "toolkit/dialogs.h"
#include "toolkit/help.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb::quorbopt {

namespace {

// What an entry of the screen sets in PICKVA.
enum class Feld { ATRI, TEXT, BLINKATT, BLINK, SOFORTLOSCHEN };
// How it is changed: an attribute by its colours and blink, the blink period as a number, immediate
// deletion as a switch.
enum class Art { ATTRIBUT, DAUER, SCHALTER };

Art artVon(Feld feld) {
  if (feld == Feld::BLINK) return Art::DAUER;
  if (feld == Feld::SOFORTLOSCHEN) return Art::SCHALTER;
  return Art::ATTRIBUT;
}

// One line of the screen. The highlight marker stands at (SPALTE, ZEILE), the name right after it,
// the sample of the current value at MUSTERSPALTE.
struct Eintrag {
  Feld FELD;
  int INDEX;               // ATRI[1..9] and TEXT[1..3]; 0 for the others
  std::string NAME;        // code page 437, as all texts here
  std::string BEDEUTUNG;   // beside the sample, for the arrow levels
  std::string ERKLAERUNG;  // under the colour choice; one or two lines
  int SPALTE, ZEILE, MUSTERSPALTE;
};

int wert(const PICKTYP& pick, const Eintrag& e) {
  switch (e.FELD) {
    case Feld::ATRI: return pick.ATRI[e.INDEX];
    case Feld::TEXT: return pick.TEXT[e.INDEX];
    case Feld::BLINKATT: return pick.BLINKATT;
    case Feld::BLINK: return pick.BLINK;
    case Feld::SOFORTLOSCHEN: return pick.SOFORTLOSCHEN ? 1 : 0;
  }
  return 0;
}

void setzeWert(PICKTYP& pick, const Eintrag& e, int neu) {
  const auto byte = static_cast<uint8_t>(neu);
  switch (e.FELD) {
    case Feld::ATRI: pick.ATRI[e.INDEX] = byte; break;
    case Feld::TEXT: pick.TEXT[e.INDEX] = byte; break;
    case Feld::BLINKATT: pick.BLINKATT = byte; break;
    case Feld::BLINK: pick.BLINK = byte; break;
    case Feld::SOFORTLOSCHEN: pick.SOFORTLOSCHEN = neu != 0; break;
  }
}

// The attribute byte: bits 0–3 foreground, 4–6 background, 7 blink.
int vordergrund(uint8_t a) { return a & 0x0F; }
int hintergrund(uint8_t a) { return (a >> 4) & 0x07; }
bool blinkt(uint8_t a) { return (a & 0x80) != 0; }
uint8_t mitVordergrund(uint8_t a, int farbe) { return static_cast<uint8_t>((a & 0xF0) | (farbe & 0x0F)); }
uint8_t mitHintergrund(uint8_t a, int farbe) { return static_cast<uint8_t>((a & 0x8F) | ((farbe & 0x07) << 4)); }

constexpr std::array<std::string_view, 16> FARBEN = {
    "Schwarz",    "Blau",     "Grün"_cp,     "Türkis"_cp,     "Rot",     "Violett",     "Braun", "Hellgrau",
    "Dunkelgrau", "Hellblau", "Hellgrün"_cp, "Helltürkis"_cp, "Hellrot", "Hellviolett", "Gelb",  "Weiß"_cp};

std::string zahl(int n, int breite = 0) { return rightAligned(n, breite); }

std::string aufBreite(std::string_view text, std::size_t breite) {
  std::string out(text);
  out.resize(std::max(breite, out.size()), ' ');
  return out;
}

// A sample: runs of cells, each in its own attribute.
struct Stueck {
  std::string TEXT;
  uint8_t ATTRIBUT;
};
using Muster = std::vector<Stueck>;

// Returns the column after the sample.
int zeigeMuster(const Muster& muster, int x, int y) {
  for (const Stueck& s : muster) {
    PRINT(s.TEXT, x, y, s.ATTRIBUT);
    x += static_cast<int>(s.TEXT.size());
  }
  return x;
}

// Where the screen's parts stand.
constexpr int LINKS = 0, LINKS_BREITE = 44, RECHTS = 45, RECHTS_BREITE = 35;
constexpr int AUSWAHL_OBEN = 16, HINWEIS_ZEILE = 24;
constexpr int FARBFELD_SPALTE = 15;  // first swatch of the colour rows
// The cell of the live blink sample.
constexpr int BLINK_SPALTE = 70, BLINK_ZEILE = 13;
// The help page of this screen in quorb.hlp.
constexpr uint16_t OPTIONS_HELP_PAGE = 20;

class Optionen {
 public:
  Optionen();
  void run();

 private:
  const Eintrag& gewaehlt() const { return eintraege_[auswahl_]; }
  int wert(const Eintrag& e) const { return quorbopt::wert(pick_, e); }
  void setze(const Eintrag& e, int neu) { setzeWert(pick_, e, neu); }

  void zeichnen();
  void tastenleiste();
  void PFEILATTRIB();
  void TEXTATTRIBUTE();
  void CURSOR();
  void kasten(int x, int y, int breite, int hoehe, std::string_view titel) const;
  void eintraegeIn(Feld feld) const;
  void eintragZeile(const Eintrag& e) const;
  Muster muster(const Eintrag& e) const;
  void auswahlKasten() const;
  std::string farbWarnung(const Eintrag& e) const;
  void farbwahl(const Eintrag& e) const;
  void farbzeile(int zeile, std::string_view name, int farben, int aktuell, uint8_t (*mit)(uint8_t, int),
                 uint8_t a) const;
  void hinweise() const;

  uint8_t warten();
  void blinkSchritt();
  void taste(uint8_t code);
  void aendereAttribut(const Eintrag& e, uint8_t code);
  void aendereDauer(const Eintrag& e, uint8_t code);
  void eingeben(const Eintrag& e);

  PICKTYP& pick_;
  PICKTYP standard_;
  std::vector<Eintrag> eintraege_;
  std::size_t auswahl_ = 0;
  uint8_t blinken_ = 0;
};

Eintrag pfeilEintrag(int k) {
  const std::string anzahl = zahl(k);
  std::string bedeutung = anzahl;
  bedeutung += " Pfeile überlagert"_cp;
  std::string erklaerung = "Farbe eines Feldes, in dem sich " + anzahl;
  erklaerung += " Pfeile überlagern."_cp;
  if (k == 1) {
    bedeutung = "einzelner Pfeil";
    erklaerung = "Farbe eines Pfeils, der allein in seinem Feld liegt.";
  } else if (k == 9) {
    bedeutung = "aktiv (Simulation)";
    erklaerung = std::string("Aktive Pfeile in der Simulation, und Felder mit 9 überlagerten Pfeilen."_cp);
  }
  return {Feld::ATRI, k, "Ebene " + anzahl, bedeutung, erklaerung, LINKS + 2, 3 + k, LINKS + 12};
}

Optionen::Optionen() : pick_(quorbbib().PICKVA) {
  setSettingsDefaults(standard_);
  standard_.TEXT[1] = 10;
  standard_.TEXT[2] = 6;
  standard_.TEXT[3] = 112;
  for (int k = 1; k <= 9; ++k) eintraege_.push_back(pfeilEintrag(k));
  eintraege_.push_back({Feld::SOFORTLOSCHEN, 0, std::string("Pfeile sofort löschen:"_cp), "",
                        std::string("Ja: Beim Löschen von Neuroden, Sensoren und Aktoren gehen ihre Pfeile mit.\n"
                                    "Nein: Die Pfeile bleiben und zeigen dann auf ein leeres Feld."_cp),
                        LINKS + 2, 14, LINKS + 26});
  const int spalte = RECHTS + 2, muster = RECHTS + 18;
  eintraege_.push_back({Feld::TEXT, 1, "Tastennamen", "",
                        "Tastennamen, Hervorhebungen und der Text, der gerade getippt wird.", spalte, 4, muster});
  eintraege_.push_back({Feld::TEXT, 2, "Normaler Text", "",
                        "Normaler Text: Tastenleiste, Titelzeile, Statuszeile und Uhr.", spalte, 5, muster});
  eintraege_.push_back({Feld::TEXT, 3, "Dialogboxen", "", "Dialogboxen und Meldungen.", spalte, 6, muster});
  eintraege_.push_back({Feld::BLINKATT, 0, "Cursorfarbe", "", "Farbe, in der der Cursor im Editor aufblinkt.",
                        spalte, 10, muster});
  eintraege_.push_back({Feld::BLINK, 0, "Blinkdauer", "",
                        std::string("Durchläufe der Warteschleife zwischen zwei Blinkschritten (0 heißt 256)."_cp),
                        spalte, 11, muster});
}

void Optionen::run() {
  const PICKTYP vorher = pick_;
  FENSTER(0, 24);
  uint8_t code = 0;
  do {
    zeichnen();
    code = warten();
    if (code != key::ESC) taste(code);
  } while (code != key::ESC);
  SCHLIESE(0, 24);
  // The network behind the menu shows its overlaps by colour; in the old colours the editor would
  // no longer read its levels from the screen.
  QUORBBIB& q = quorbbib();
  const bool neueFarben = !(vorher.ATRI == pick_.ATRI) || vorher.TEXT[2] != pick_.TEXT[2];
  if (neueFarben && q.EDITIERE.STAMM != nullptr) {
    const uint8_t aufgabe = q.AUFGABE;
    q.AUFGABE = 1;
    EDIEREN();
    q.AUFGABE = aufgabe;
  }
}

// Drawing. The whole screen is drawn anew after every key, so that a new text attribute shows at
// once in the bar, the boxes and the samples.

void Optionen::zeichnen() {
  tastenleiste();
  for (int zeile = 3; zeile <= 24; ++zeile) PRINT(std::string(80, ' '), 0, zeile, pick_.TEXT[2]);
  PFEILATTRIB();
  TEXTATTRIBUTE();
  CURSOR();
  auswahlKasten();
  hinweise();
}

void Optionen::tastenleiste() {
  QUORBBIB& q = quorbbib();
  const Art art = artVon(gewaehlt().FELD);
  for (std::string& label : q.FUNKT) label = LEERE_TASTE;
  q.FUNKT[0] = " Hilfe        ";
  if (art == Art::ATTRIBUT) q.FUNKT[1] = " Blinken      ";
  if (art == Art::SCHALTER) q.FUNKT[1] = " Ja/Nein      ";
  if (art != Art::SCHALTER) q.FUNKT[2] = " Zahl         ";
  q.FUNKT[4] = " Standard     ";
  q.FUNKT[5] = " Alle Standard";
  q.FUNKT[6] = " Evolution    ";
  q.KOPFZEILE = "Optionen";
  FUNK();
}

// The nine arrow attributes and, under a rule, immediate deletion.
void Optionen::PFEILATTRIB() {
  kasten(LINKS, 3, LINKS_BREITE, 13, "Pfeilattribute");
  PRINT(frameRow("╟"_cp, "─"_cp, LINKS_BREITE - 2, "╢"_cp), LINKS, 13, pick_.TEXT[3]);
  eintraegeIn(Feld::ATRI);
  eintraegeIn(Feld::SOFORTLOSCHEN);
}

void Optionen::TEXTATTRIBUTE() {
  kasten(RECHTS, 3, RECHTS_BREITE, 5, "Textattribute");
  eintraegeIn(Feld::TEXT);
}

// The editor cursor's colour and blink period, with a piece of editor grid whose middle dot blinks as
// the cursor does.
void Optionen::CURSOR() {
  kasten(RECHTS, 9, RECHTS_BREITE, 7, "Cursor");
  eintraegeIn(Feld::BLINKATT);
  eintraegeIn(Feld::BLINK);
  PRINT("So blinkt er:", RECHTS + 3, BLINK_ZEILE, pick_.TEXT[3]);
  PRINT("   .   .   .   ", BLINK_SPALTE - 7, BLINK_ZEILE, pick_.TEXT[2]);
}

void Optionen::kasten(int x, int y, int breite, int hoehe, std::string_view titel) const {
  const uint8_t box = pick_.TEXT[3];
  PRINT(frameRow("╔"_cp, "═"_cp, breite - 2, "╗"_cp), x, y, box);
  for (int zeile = y + 1; zeile < y + hoehe - 1; ++zeile)
    PRINT(frameRow("║"_cp, " ", breite - 2, "║"_cp), x, zeile, box);
  PRINT(frameRow("╚"_cp, "═"_cp, breite - 2, "╝"_cp), x, y + hoehe - 1, box);
  PRINT(" " + std::string(titel) + " ", x + (breite - static_cast<int>(titel.size()) - 2) / 2, y, box);
}

void Optionen::eintraegeIn(Feld feld) const {
  for (const Eintrag& e : eintraege_)
    if (e.FELD == feld) eintragZeile(e);
}

void Optionen::eintragZeile(const Eintrag& e) const {
  const bool aktiv = &e == &gewaehlt();
  const uint8_t a = aktiv ? pick_.TEXT[1] : pick_.TEXT[3];
  PRINT(aktiv ? "►"_cp : " ", e.SPALTE, e.ZEILE, a);
  PRINT(e.NAME, e.SPALTE + 1, e.ZEILE, a);
  const int danach = zeigeMuster(muster(e), e.MUSTERSPALTE, e.ZEILE);
  if (!e.BEDEUTUNG.empty()) PRINT(e.BEDEUTUNG, danach + 1, e.ZEILE, pick_.TEXT[3]);
}

// The current value as it will look: an arrow, the key bar, a title, a piece of dialog, the cursor on
// a grid dot; the period and the switch as text.
Muster Optionen::muster(const Eintrag& e) const {
  const auto a = static_cast<uint8_t>(wert(e));
  const uint8_t normal = pick_.TEXT[2], box = pick_.TEXT[3];
  switch (e.FELD) {
    case Feld::ATRI: return {{" ", normal}, {std::string("───────>"_cp), a}, {" ", normal}};
    case Feld::TEXT:
      if (e.INDEX == 1) return {{"F1", a}, {" Hilfe", normal}};
      if (e.INDEX == 2) return {{std::string(" Haupt Menü "_cp), a}};
      return {{" ", normal}, {std::string("║ Ja/Nein ║"_cp), a}, {" ", normal}};
    case Feld::BLINKATT: return {{"  ", normal}, {".", a}, {"  ", normal}};
    case Feld::BLINK: return {{zahl(a) + std::string(" Durchläufe"_cp), box}};
    case Feld::SOFORTLOSCHEN: return {{a != 0 ? "Ja" : "Nein", box}};
  }
  return {};
}

// The box under the lists: the colour choice of the selected attribute, or the selected setting.
void Optionen::auswahlKasten() const {
  const Eintrag& e = gewaehlt();
  const uint8_t box = pick_.TEXT[3];
  std::string name = e.NAME;
  if (name.back() == ':') name.pop_back();
  kasten(0, AUSWAHL_OBEN, 80, 8, name);
  if (artVon(e.FELD) == Art::ATTRIBUT) {
    farbwahl(e);
  } else {
    name += ':';
    PRINT(name, 2, AUSWAHL_OBEN + 1, box);
    zeigeMuster(muster(e), 3 + static_cast<int>(name.size()), AUSWAHL_OBEN + 1);
  }
  // The explanation, or what goes wrong with this colour, ends on the box's last inner row.
  const std::string warnung = farbWarnung(e);
  const std::string_view text = warnung.empty() ? std::string_view(e.ERKLAERUNG) : std::string_view(warnung);
  const auto umbruch = text.find('\n');
  if (umbruch == std::string_view::npos) {
    PRINT(text, 2, AUSWAHL_OBEN + 6, box);
  } else {
    PRINT(text.substr(0, umbruch), 2, AUSWAHL_OBEN + 5, box);
    PRINT(text.substr(umbruch + 1), 2, AUSWAHL_OBEN + 6, box);
  }
}

// The editor tells the overlap levels apart only by their colours, and takes a cell in normal text
// (a grid dot, an element) for level 9.
std::string Optionen::farbWarnung(const Eintrag& e) const {
  if (e.FELD != Feld::ATRI) return "";
  const uint8_t a = pick_.ATRI[e.INDEX];
  for (int k = 1; k <= 9; ++k)
    if (k != e.INDEX && pick_.ATRI[k] == a)
      return "Gleiche Farbe wie Ebene " + zahl(k) + ": die Zahl der Pfeile ist nicht mehr zu erkennen.";
  if (e.INDEX <= 8 && a == pick_.TEXT[2])
    return std::string("Gleiche Farbe wie normaler Text: Punkte und Neuroden zählen als Ebene "_cp) +
           zahl(e.INDEX) + ".";
  return "";
}

void Optionen::farbwahl(const Eintrag& e) const {
  const auto a = static_cast<uint8_t>(wert(e));
  const uint8_t box = pick_.TEXT[3];
  farbzeile(AUSWAHL_OBEN + 1, "Vordergrund", 16, vordergrund(a), mitVordergrund, a);
  farbzeile(AUSWAHL_OBEN + 3, "Hintergrund", 8, hintergrund(a), mitHintergrund, a);
  const int zeile = AUSWAHL_OBEN + 5;
  PRINT(std::string("Blinken: ") + (blinkt(a) ? "Ja" : "Nein"), 2, zeile, box);
  PRINT("Wert: " + zahl(a, 3), 20, zeile, box);
  PRINT("Muster:", 34, zeile, box);
  zeigeMuster(muster(e), 42, zeile);
}

// One swatch per colour, each the attribute with that colour, a marker under the current one and its
// name after the swatches.
void Optionen::farbzeile(int zeile, std::string_view name, int farben, int aktuell, uint8_t (*mit)(uint8_t, int),
                         uint8_t a) const {
  const uint8_t box = pick_.TEXT[3];
  PRINT(name, 2, zeile, box);
  for (int farbe = 0; farbe < farben; ++farbe) PRINT(" ■ "_cp, FARBFELD_SPALTE + 3 * farbe, zeile, mit(a, farbe));
  PRINT(aufBreite(FARBEN[static_cast<std::size_t>(aktuell)], 11), FARBFELD_SPALTE + 3 * farben + 1, zeile, box);
  PRINT("▲"_cp, FARBFELD_SPALTE + 3 * aktuell + 1, zeile + 1, box);
}

// The keys of the selected entry, named as in the key bar.
void Optionen::hinweise() const {
  std::vector<std::pair<std::string_view, std::string_view>> tasten = {{"↑↓"_cp, "Eintrag"}};
  switch (artVon(gewaehlt().FELD)) {
    case Art::ATTRIBUT:
      tasten.insert(tasten.end(), {{"←→"_cp, "Vordergrund"}, {"Bild↑↓"_cp, "Hintergrund"}, {"Enter", "Zahl"}});
      break;
    case Art::DAUER: tasten.insert(tasten.end(), {{"←→"_cp, "um 1"}, {"Bild↑↓"_cp, "um 10"}, {"Enter", "Zahl"}}); break;
    case Art::SCHALTER: tasten.insert(tasten.end(), {{"←→"_cp, "Ja/Nein"}, {"Enter", "Ja/Nein"}}); break;
  }
  int x = 1;
  for (const auto& [taste, text] : tasten) {
    PRINT(taste, x, HINWEIS_ZEILE, pick_.TEXT[1]);
    x += static_cast<int>(taste.size()) + 1;
    PRINT(text, x, HINWEIS_ZEILE, pick_.TEXT[2]);
    x += static_cast<int>(text.size()) + 3;
  }
}

// Input.

// Keeps the clock running and the sample blinking until a key is waiting.
uint8_t Optionen::warten() {
  do {
    DATUMUHRZEIT();
    blinkSchritt();
  } while (!machine().keyboard.keyWaiting());
  return EINGABE();
}

// As the editor blinks its cursor: every BLINK passes between BLINKATT and normal text.
void Optionen::blinkSchritt() {
  if (++blinken_ != pick_.BLINK) return;
  blinken_ = 0;
  const uint8_t jetzt = machine().screen.attribute(BLINK_SPALTE, BLINK_ZEILE);
  ATRIBUT(BLINK_SPALTE, BLINK_ZEILE, 1, jetzt == pick_.BLINKATT ? pick_.TEXT[2] : pick_.BLINKATT);
}

void Optionen::taste(uint8_t code) {
  const std::size_t anzahl = eintraege_.size();
  switch (code) {
    case key::F1: HILFE(OPTIONS_HELP_PAGE); return;
    case key::UP: auswahl_ = (auswahl_ + anzahl - 1) % anzahl; return;
    case key::DOWN: auswahl_ = (auswahl_ + 1) % anzahl; return;
    case key::F5: setze(gewaehlt(), quorbopt::wert(standard_, gewaehlt())); return;
    case key::F6:
      for (const Eintrag& e : eintraege_) setze(e, quorbopt::wert(standard_, e));
      return;
    case key::F7: MUTATIONSWERTE(); return;
    default: break;
  }
  const Eintrag& e = gewaehlt();
  switch (artVon(e.FELD)) {
    case Art::ATTRIBUT: aendereAttribut(e, code); break;
    case Art::DAUER: aendereDauer(e, code); break;
    case Art::SCHALTER:
      if (code == key::LEFT || code == key::RIGHT || code == key::F2 || code == key::ENTER) setze(e, 1 - wert(e));
      break;
  }
}

void Optionen::aendereAttribut(const Eintrag& e, uint8_t code) {
  const auto a = static_cast<uint8_t>(wert(e));
  switch (code) {
    case key::RIGHT: setze(e, mitVordergrund(a, vordergrund(a) + 1)); break;
    case key::LEFT: setze(e, mitVordergrund(a, vordergrund(a) + 15)); break;
    case key::PGUP: setze(e, mitHintergrund(a, hintergrund(a) + 1)); break;
    case key::PGDN: setze(e, mitHintergrund(a, hintergrund(a) + 7)); break;
    case key::F2: setze(e, a ^ 0x80); break;
    case key::ENTER:
    case key::F3: eingeben(e); break;
    default: break;
  }
}

void Optionen::aendereDauer(const Eintrag& e, uint8_t code) {
  int schritt = 0;
  switch (code) {
    case key::RIGHT: schritt = 1; break;
    case key::LEFT: schritt = -1; break;
    case key::PGUP: schritt = 10; break;
    case key::PGDN: schritt = -10; break;
    case key::ENTER:
    case key::F3: eingeben(e); return;
    default: return;
  }
  setze(e, std::clamp(wert(e) + schritt, 0, 255));
}

// The value as a number, through the program's number dialog.
void Optionen::eingeben(const Eintrag& e) {
  int32_t nummer = wert(e);
  uint8_t ende = 0;
  ZAHL(nummer, 0, 255, e.NAME, ende);
  if (ende == 2) setze(e, nummer);
}

}  // namespace

void OPTIONEN() { Optionen().run(); }

}  // namespace quorb::quorbopt
