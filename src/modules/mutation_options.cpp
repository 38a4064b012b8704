/*
 * Shows the fields of MUTATIONVAR as a two-column list with an explanation box below it, and lets
 * the user change them. The page works on the shared state itself, not on a copy, so a change
 * holds as soon as its key is handled and Esc only leaves. One index ties the parts together: it
 * picks the field from mutationFields() and its text from MEANINGS. The loop redraws the whole
 * page before each key, so the handlers only change the selection or a value and draw nothing of
 * the page themselves.
 */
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
#include "toolkit/help.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb::quorbopt {

namespace {

// What a field means, in the order of MUTATIONSTYP: its line in the list and its explanation.
struct Meaning {
  std::string_view shortText;
  std::string_view longText;  // one or two lines, split at '\n'
};

// Matched to mutationFields() by position alone, so a field that is added or moved there needs its
// text at the same place here. The texts are UTF-8 and are converted when drawn. A long text may
// hold one '\n' at most, since only the first is split.
constexpr std::array<Meaning, 25> MEANINGS = {{
    {"Gew. Schwelle ändern", "Gewicht der Mutation, die den Schwellwert einer Neurode um höchstens\nNEURODENVERANDWERT hebt oder senkt (nur in Netzen mit Neuroden)."},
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

constexpr int COLUMN_ROWS = 13;  // entries in the left column
// The list box is 15 rows high and fills rows 3 to 17, so the explanation starts at 18; with its 6
// rows it ends at 23, leaving row 24 to the key hints.
constexpr int LIST_TOP = 3, EXPLANATION_TOP = 18;
// An entry takes the marker, 22 for the name, a blank and 14 for the value, 38 columns in all: the
// left one fills 2 to 39 and the right one starts at 40.
constexpr int NAME_WIDTH = 22, VALUE_WIDTH = 14;

class MutationValuesPage {
 public:
  // Binds m_ to the shared values and fills start_, a separate set that serves the display of
  // start values and the resets.
  MutationValuesPage() : m_(quorbbib().MUTATIONVAR) { setMutationStartValues(start_); }
  void run();

 private:
  const MutationField& field(std::size_t i) const { return mutationFields()[i]; }
  std::string valueText(const MUTATIONSTYP& m, const MutationField& f) const;
  void draw() const;
  void drawEntry(std::size_t i) const;
  void drawExplanation() const;
  void handleKey(uint8_t code);
  void change(const MutationField& f);
  void step(const MutationField& f, int by);
  void reset(const MutationField& f);

  MUTATIONSTYP& m_;
  MUTATIONSTYP start_;
  std::size_t selection_ = 0;
};

std::string cp(std::string_view utf8) { return cp437FromUtf8(utf8); }

// Centres the title by its byte count plus two: 30 characters give column 39 - 16 = 23. A title
// with other than ASCII letters must therefore come in CP437, one byte a character.
void drawBox(int top, int height, std::string_view title) {
  drawFrame(0, top, 80, height, title, 39 - static_cast<int>(title.size() + 2) / 2, quorbbib().PICKVA.TEXT[3]);
}

void MutationValuesPage::run() {
  FENSTER(0, 24);
  uint8_t code = 0;
  do {
    draw();
    waitForKeyWithClock();
    code = EINGABE();
    if (code != key::ESC) handleKey(code);
  } while (code != key::ESC);
  SCHLIESE(0, 24);
}

// Takes the set of values as a parameter so that current and start values are written alike. The
// name is handled first because it is text, while the other types go through the numeric read.
std::string MutationValuesPage::valueText(const MUTATIONSTYP& m, const MutationField& f) const {
  if (f.type == FieldType::NAMEN) return m.EVQRBNAME.str();
  if (f.type == FieldType::BOOLEAN) return f.read(m) != 0 ? "Ja" : "Nein";
  return std::to_string(f.read(m));
}

void MutationValuesPage::draw() const {
  QUORBBIB& q = quorbbib();
  showKeyBar({"Evolution", {" Hilfe        ", "", std::string(" Ändern       "_cp), "", " Startwert    ", " Alle Start   "}});
  // Blanks the rows first, so that a shorter explanation leaves nothing of the previous one.
  for (int row = 3; row <= 24; ++row) PRINT(std::string(80, ' '), 0, row, q.PICKVA.TEXT[2]);
  drawBox(LIST_TOP, COLUMN_ROWS + 2, "Mutation, Evolution und Lernen");
  for (std::size_t i = 0; i < mutationFields().size(); ++i) drawEntry(i);
  drawExplanation();
  printKeyHints({{"↑↓"_cp, "Feld"}, {"Enter/F3", "ändern"_cp}, {"←→"_cp, "um 1"}, {"F5", "Startwert"},
                 {"F6", "alle Startwerte"}});
}

void MutationValuesPage::drawEntry(std::size_t i) const {
  const PICKTYP& pick = quorbbib().PICKVA;
  const int column = i < COLUMN_ROWS ? 2 : 40;
  // Index 14, for example, is in the right column at row 3 + 1 + 1 = 5.
  const int row = LIST_TOP + 1 + static_cast<int>(i % COLUMN_ROWS);
  const bool selected = i == selection_;
  const uint8_t a = selected ? pick.TEXT[1] : pick.TEXT[3];
  std::string name = cp(MEANINGS[i].shortText);
  // Pads or cuts by bytes, which fits the columns only because the text is already CP437 here.
  name.resize(NAME_WIDTH, ' ');
  std::string value = valueText(m_, field(i)).substr(0, VALUE_WIDTH);
  // The value was cut to VALUE_WIDTH above, so this unsigned difference cannot fall below zero;
  // "Ja" gets 12 blanks. A longer name is cut only in the list, the explanation shows it whole.
  value.insert(0, VALUE_WIDTH - value.size(), ' ');
  PRINT(selected ? "►"_cp : " ", column, row, a);
  PRINT(name + " " + value, column + 1, row, a);
}

// The selected field by its name, its meaning, its range and start value.
void MutationValuesPage::drawExplanation() const {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  const MutationField& f = field(selection_);
  drawBox(EXPLANATION_TOP, 6, f.name);
  const std::string text = cp(MEANINGS[selection_].longText);
  const auto lineBreak = text.find('\n');
  // Without a line break the position is npos, and substr then yields the whole text.
  PRINT(text.substr(0, lineBreak), 2, EXPLANATION_TOP + 1, box);
  if (lineBreak != std::string::npos) PRINT(text.substr(lineBreak + 1), 2, EXPLANATION_TOP + 2, box);
  std::string range = "Ja oder Nein";
  if (f.type == FieldType::NAMEN) range = "bis 20 Zeichen";
  if (f.type != FieldType::NAMEN && f.type != FieldType::BOOLEAN)
    range = std::to_string(fieldMinimum(f.type)) + " bis " + std::to_string(fieldMaximum(f.type));
  PRINT("Bereich: " + range + "   Startwert: " + valueText(start_, f) + "   Wert: " + valueText(m_, f), 2,
        EXPLANATION_TOP + 4, box);
}

void MutationValuesPage::handleKey(uint8_t code) {
  const std::size_t count = mutationFields().size();
  const MutationField& f = field(selection_);
  switch (code) {
    case key::F1: HILFE(HELP_MUTATION_VALUES); break;
    // The count is added before the subtraction because the index is unsigned: with 25 fields, 0
    // goes to 24 % 25 = 24, the last one.
    case key::UP: selection_ = (selection_ + count - 1) % count; break;
    case key::DOWN: selection_ = (selection_ + 1) % count; break;
    case key::ENTER:
    case key::F3: change(f); break;
    case key::LEFT: step(f, -1); break;
    case key::RIGHT: step(f, 1); break;
    case key::F5: reset(f); break;
    case key::F6:
      for (const MutationField& g : mutationFields()) reset(g);
      break;
    default: break;
  }
}

// Switches a Boolean at once and asks for a name or number in a dialog; the shared value stays as
// it was when the dialog is cancelled.
void MutationValuesPage::change(const MutationField& f) {
  if (f.type == FieldType::BOOLEAN) {
    f.write(m_, f.read(m_) == 0 ? 1 : 0);
  } else if (f.type == FieldType::NAMEN) {
    // The whole name typed: one with a blank inside is refused with the reason and asked again.
    NAMEN name = m_.EVQRBNAME;
    for (bool cancelled = false; !cancelled;) {
      askWholeName(name, "Name der Mutanten", cancelled);
      const std::string typed = plainName(name.view());
      // An empty name counts as a cancel and leaves the old one.
      if (cancelled || typed.empty()) return;
      // An empty answer means the name was accepted; otherwise it is the reason, and the loop asks
      // again.
      const std::string why = setMutationField(m_, f.name, typed);
      if (why.empty()) return;
      showError("Name der Mutanten: " + why + ".");
    }
  } else {
    int32_t number = static_cast<int32_t>(f.read(m_));
    uint8_t ending = 0;
    ZAHLBEREICH(number, static_cast<int32_t>(fieldMinimum(f.type)), static_cast<int32_t>(fieldMaximum(f.type)),
                std::string(f.name), ending);
    // Only ending 2 takes the number over; with another ending it is dropped.
    if (ending == 2) f.write(m_, number);
  }
}

// Either arrow switches a Boolean, and a name has no step. A number at its limit stays there, as
// the next value is checked against the range before it is written.
void MutationValuesPage::step(const MutationField& f, int by) {
  if (f.type == FieldType::NAMEN) return;
  if (f.type == FieldType::BOOLEAN) {
    f.write(m_, f.read(m_) == 0 ? 1 : 0);
    return;
  }
  const int64_t next = f.read(m_) + by;
  if (next >= fieldMinimum(f.type) && next <= fieldMaximum(f.type)) f.write(m_, next);
}

// The name is copied directly, the other types pass through the field's numeric read and write.
void MutationValuesPage::reset(const MutationField& f) {
  if (f.type == FieldType::NAMEN) {
    m_.EVQRBNAME = start_.EVQRBNAME;
  } else {
    f.write(m_, f.read(start_));
  }
}

}  // namespace

// Each call builds a new page, so the selection begins at the first field, while changed values
// remain in the shared state.
void MUTATIONSWERTE() { MutationValuesPage().run(); }

}  // namespace quorb::quorbopt
