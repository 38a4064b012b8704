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
enum class Field { ATRI, TEXT, BLINKATT, BLINK, SOFORTLOSCHEN };
// How it is changed: an attribute by its colours and blink, the blink period as a number, immediate
// deletion as a switch.
enum class Kind { ATTRIBUTE, PERIOD, SWITCH };

Kind kindOf(Field field) {
  if (field == Field::BLINK) return Kind::PERIOD;
  if (field == Field::SOFORTLOSCHEN) return Kind::SWITCH;
  return Kind::ATTRIBUTE;
}

// One line of the screen. The highlight marker stands at (column, row), the name right after it,
// the sample of the current value at sampleColumn.
struct Entry {
  Field field;
  int index;                // ATRI[1..9] and TEXT[1..3]; 0 for the others
  std::string name;         // code page 437, as all texts here
  std::string meaning;      // beside the sample, for the arrow levels
  std::string explanation;  // under the colour choice; one or two lines
  int column, row, sampleColumn;
};

int valueIn(const PICKTYP& pick, const Entry& e) {
  switch (e.field) {
    case Field::ATRI: return pick.ATRI[e.index];
    case Field::TEXT: return pick.TEXT[e.index];
    case Field::BLINKATT: return pick.BLINKATT;
    case Field::BLINK: return pick.BLINK;
    case Field::SOFORTLOSCHEN: return pick.SOFORTLOSCHEN ? 1 : 0;
  }
  return 0;
}

void setValueIn(PICKTYP& pick, const Entry& e, int value) {
  const auto byte = static_cast<uint8_t>(value);
  switch (e.field) {
    case Field::ATRI: pick.ATRI[e.index] = byte; break;
    case Field::TEXT: pick.TEXT[e.index] = byte; break;
    case Field::BLINKATT: pick.BLINKATT = byte; break;
    case Field::BLINK: pick.BLINK = byte; break;
    case Field::SOFORTLOSCHEN: pick.SOFORTLOSCHEN = value != 0; break;
  }
}

// The attribute byte: bits 0–3 foreground, 4–6 background, 7 blink.
int foreground(uint8_t a) { return a & 0x0F; }
int background(uint8_t a) { return (a >> 4) & 0x07; }
bool blinks(uint8_t a) { return (a & 0x80) != 0; }
uint8_t withForeground(uint8_t a, int colour) { return static_cast<uint8_t>((a & 0xF0) | (colour & 0x0F)); }
uint8_t withBackground(uint8_t a, int colour) { return static_cast<uint8_t>((a & 0x8F) | ((colour & 0x07) << 4)); }

constexpr std::array<std::string_view, 16> COLOUR_NAMES = {
    "Schwarz",    "Blau",     "Grün"_cp,     "Türkis"_cp,     "Rot",     "Violett",     "Braun", "Hellgrau",
    "Dunkelgrau", "Hellblau", "Hellgrün"_cp, "Helltürkis"_cp, "Hellrot", "Hellviolett", "Gelb",  "Weiß"_cp};

std::string number(int n, int width = 0) { return rightAligned(n, width); }

// A sample: runs of cells, each in its own attribute.
struct Piece {
  std::string text;
  uint8_t attribute;
};
using Sample = std::vector<Piece>;

// Returns the column after the sample.
int showSample(const Sample& sample, int x, int y) {
  for (const Piece& s : sample) {
    PRINT(s.text, x, y, s.attribute);
    x += static_cast<int>(s.text.size());
  }
  return x;
}

// Where the screen's parts stand.
constexpr int LEFT_BOX = 0, LEFT_BOX_WIDTH = 44, RIGHT_BOX = 45, RIGHT_BOX_WIDTH = 35;
constexpr int CHOICE_TOP = 16;
constexpr int SWATCH_COLUMN = 15;  // first swatch of the colour rows
// The cell of the live blink sample.
constexpr int BLINK_COLUMN = 70, BLINK_ROW = 13;
// The help page of this screen in quorb.hlp.
constexpr uint16_t OPTIONS_HELP_PAGE = 20;

class OptionsScreen {
 public:
  OptionsScreen();
  void run();

 private:
  const Entry& selected() const { return entries_[selection_]; }
  int value(const Entry& e) const { return valueIn(pick_, e); }
  void set(const Entry& e, int value) { setValueIn(pick_, e, value); }

  void draw();
  void drawKeyBar();
  void PFEILATTRIB();
  void TEXTATTRIBUTE();
  void CURSOR();
  void drawBox(int x, int y, int width, int height, std::string_view title) const;
  void drawEntriesOf(Field field) const;
  void drawEntry(const Entry& e) const;
  Sample sample(const Entry& e) const;
  void drawChoiceBox() const;
  std::string colourWarning(const Entry& e) const;
  void drawColourChoice(const Entry& e) const;
  void drawColourRow(int row, std::string_view name, int colours, int current, uint8_t (*with)(uint8_t, int),
                 uint8_t a) const;
  void drawKeyHints() const;

  uint8_t waitForKey();
  void blinkStep();
  void handleKey(uint8_t code);
  void changeAttribute(const Entry& e, uint8_t code);
  void changePeriod(const Entry& e, uint8_t code);
  void typeValue(const Entry& e);

  PICKTYP& pick_;
  PICKTYP defaults_;
  std::vector<Entry> entries_;
  std::size_t selection_ = 0;
  uint8_t blinkCount_ = 0;
};

Entry arrowEntry(int k) {
  const std::string countText = number(k);
  std::string meaning = countText;
  meaning += " Pfeile überlagert"_cp;
  std::string explanation = "Farbe eines Feldes, in dem sich " + countText;
  explanation += " Pfeile überlagern."_cp;
  if (k == 1) {
    meaning = "einzelner Pfeil";
    explanation = "Farbe eines Pfeils, der allein in seinem Feld liegt.";
  } else if (k == 9) {
    meaning = "aktiv (Simulation)";
    explanation = std::string("Aktive Pfeile in der Simulation, und Felder mit 9 überlagerten Pfeilen."_cp);
  }
  return {Field::ATRI, k, "Ebene " + countText, meaning, explanation, LEFT_BOX + 2, 3 + k, LEFT_BOX + 12};
}

OptionsScreen::OptionsScreen() : pick_(quorbbib().PICKVA) {
  setSettingsDefaults(defaults_);
  setTextDefaults(defaults_);
  for (int k = 1; k <= 9; ++k) entries_.push_back(arrowEntry(k));
  entries_.push_back({Field::SOFORTLOSCHEN, 0, std::string("Pfeile sofort löschen:"_cp), "",
                        std::string("Ja: Beim Löschen von Neuroden, Sensoren und Aktoren gehen ihre Pfeile mit.\n"
                                    "Nein: Die Pfeile bleiben und zeigen dann auf ein leeres Feld."_cp),
                        LEFT_BOX + 2, 14, LEFT_BOX + 26});
  const int column = RIGHT_BOX + 2, sample = RIGHT_BOX + 18;
  entries_.push_back({Field::TEXT, 1, "Tastennamen", "",
                        "Tastennamen, Hervorhebungen und der Text, der gerade getippt wird.", column, 4, sample});
  entries_.push_back({Field::TEXT, 2, "Normaler Text", "",
                        "Normaler Text: Tastenleiste, Titelzeile, Statuszeile und Uhr.", column, 5, sample});
  entries_.push_back({Field::TEXT, 3, "Dialogboxen", "", "Dialogboxen und Meldungen.", column, 6, sample});
  entries_.push_back({Field::BLINKATT, 0, "Cursorfarbe", "", "Farbe, in der der Cursor im Editor aufblinkt.",
                        column, 10, sample});
  entries_.push_back({Field::BLINK, 0, "Blinkdauer", "",
                        std::string("Durchläufe der Warteschleife zwischen zwei Blinkschritten (0 heißt 256)."_cp),
                        column, 11, sample});
}

void OptionsScreen::run() {
  const PICKTYP before = pick_;
  FENSTER(0, 24);
  uint8_t code = 0;
  do {
    draw();
    code = waitForKey();
    if (code != key::ESC) handleKey(code);
  } while (code != key::ESC);
  SCHLIESE(0, 24);
  // The network behind the menu shows its overlaps by colour; in the old colours the editor would
  // no longer read its levels from the screen.
  const bool coloursChanged = !(before.ATRI == pick_.ATRI) || before.TEXT[2] != pick_.TEXT[2];
  if (coloursChanged && quorbbib().EDITIERE.STAMM != nullptr) runEditor(1);
}

// Drawing. The whole screen is drawn anew after every key, so that a new text attribute shows at
// once in the bar, the boxes and the samples.

void OptionsScreen::draw() {
  drawKeyBar();
  for (int row = 3; row <= 24; ++row) PRINT(std::string(80, ' '), 0, row, pick_.TEXT[2]);
  PFEILATTRIB();
  TEXTATTRIBUTE();
  CURSOR();
  drawChoiceBox();
  drawKeyHints();
}

void OptionsScreen::drawKeyBar() {
  const Kind kind = kindOf(selected().field);
  KeyBar bar{"Optionen", {" Hilfe        ", "", "", "", " Standard     ", " Alle Standard", " Evolution    "}};
  if (kind == Kind::ATTRIBUTE) bar.labels[1] = " Blinken      ";
  if (kind == Kind::SWITCH) bar.labels[1] = " Ja/Nein      ";
  if (kind != Kind::SWITCH) bar.labels[2] = " Zahl         ";
  showKeyBar(bar);
}

// The nine arrow attributes and, under a rule, immediate deletion.
void OptionsScreen::PFEILATTRIB() {
  drawBox(LEFT_BOX, 3, LEFT_BOX_WIDTH, 13, "Pfeilattribute");
  PRINT(frameRow("╟"_cp, "─"_cp, LEFT_BOX_WIDTH - 2, "╢"_cp), LEFT_BOX, 13, pick_.TEXT[3]);
  drawEntriesOf(Field::ATRI);
  drawEntriesOf(Field::SOFORTLOSCHEN);
}

void OptionsScreen::TEXTATTRIBUTE() {
  drawBox(RIGHT_BOX, 3, RIGHT_BOX_WIDTH, 5, "Textattribute");
  drawEntriesOf(Field::TEXT);
}

// The editor cursor's colour and blink period, with a piece of editor grid whose middle dot blinks as
// the cursor does.
void OptionsScreen::CURSOR() {
  drawBox(RIGHT_BOX, 9, RIGHT_BOX_WIDTH, 7, "Cursor");
  drawEntriesOf(Field::BLINKATT);
  drawEntriesOf(Field::BLINK);
  PRINT("So blinkt er:", RIGHT_BOX + 3, BLINK_ROW, pick_.TEXT[3]);
  PRINT("   .   .   .   ", BLINK_COLUMN - 7, BLINK_ROW, pick_.TEXT[2]);
}

void OptionsScreen::drawBox(int x, int y, int width, int height, std::string_view title) const {
  drawFrame(x, y, width, height, title, pick_.TEXT[3]);
}

void OptionsScreen::drawEntriesOf(Field field) const {
  for (const Entry& e : entries_)
    if (e.field == field) drawEntry(e);
}

void OptionsScreen::drawEntry(const Entry& e) const {
  const bool isSelected = &e == &selected();
  const uint8_t a = isSelected ? pick_.TEXT[1] : pick_.TEXT[3];
  PRINT(isSelected ? "►"_cp : " ", e.column, e.row, a);
  PRINT(e.name, e.column + 1, e.row, a);
  const int after = showSample(sample(e), e.sampleColumn, e.row);
  if (!e.meaning.empty()) PRINT(e.meaning, after + 1, e.row, pick_.TEXT[3]);
}

// The current value as it will look: an arrow, the key bar, a title, a piece of dialog, the cursor on
// a grid dot; the period and the switch as text.
Sample OptionsScreen::sample(const Entry& e) const {
  const auto a = static_cast<uint8_t>(value(e));
  const uint8_t normal = pick_.TEXT[2], box = pick_.TEXT[3];
  switch (e.field) {
    case Field::ATRI: return {{" ", normal}, {std::string("───────>"_cp), a}, {" ", normal}};
    case Field::TEXT:
      if (e.index == 1) return {{"F1", a}, {" Hilfe", normal}};
      if (e.index == 2) return {{std::string(" Haupt Menü "_cp), a}};
      return {{" ", normal}, {std::string("║ Ja/Nein ║"_cp), a}, {" ", normal}};
    case Field::BLINKATT: return {{"  ", normal}, {".", a}, {"  ", normal}};
    case Field::BLINK: return {{number(a) + std::string(" Durchläufe"_cp), box}};
    case Field::SOFORTLOSCHEN: return {{a != 0 ? "Ja" : "Nein", box}};
  }
  return {};
}

// The box under the lists: the colour choice of the selected attribute, or the selected setting.
void OptionsScreen::drawChoiceBox() const {
  const Entry& e = selected();
  const uint8_t box = pick_.TEXT[3];
  std::string name = e.name;
  if (name.back() == ':') name.pop_back();
  drawBox(0, CHOICE_TOP, 80, 8, name);
  if (kindOf(e.field) == Kind::ATTRIBUTE) {
    drawColourChoice(e);
  } else {
    name += ':';
    PRINT(name, 2, CHOICE_TOP + 1, box);
    showSample(sample(e), 3 + static_cast<int>(name.size()), CHOICE_TOP + 1);
  }
  // The explanation, or what goes wrong with this colour, ends on the box's last inner row.
  const std::string warning = colourWarning(e);
  const std::string_view text = warning.empty() ? std::string_view(e.explanation) : std::string_view(warning);
  const auto lineBreak = text.find('\n');
  if (lineBreak == std::string_view::npos) {
    PRINT(text, 2, CHOICE_TOP + 6, box);
  } else {
    PRINT(text.substr(0, lineBreak), 2, CHOICE_TOP + 5, box);
    PRINT(text.substr(lineBreak + 1), 2, CHOICE_TOP + 6, box);
  }
}

// The editor tells the overlap levels apart only by their colours, and takes a cell in normal text
// (a grid dot, an element) for level 9.
std::string OptionsScreen::colourWarning(const Entry& e) const {
  if (e.field != Field::ATRI) return "";
  const uint8_t a = pick_.ATRI[e.index];
  for (int k = 1; k <= 9; ++k)
    if (k != e.index && pick_.ATRI[k] == a)
      return "Gleiche Farbe wie Ebene " + number(k) + ": die Zahl der Pfeile ist nicht mehr zu erkennen.";
  if (e.index <= 8 && a == pick_.TEXT[2])
    return std::string("Gleiche Farbe wie normaler Text: Punkte und Neuroden zählen als Ebene "_cp) +
           number(e.index) + ".";
  return "";
}

void OptionsScreen::drawColourChoice(const Entry& e) const {
  const auto a = static_cast<uint8_t>(value(e));
  const uint8_t box = pick_.TEXT[3];
  drawColourRow(CHOICE_TOP + 1, "Vordergrund", 16, foreground(a), withForeground, a);
  drawColourRow(CHOICE_TOP + 3, "Hintergrund", 8, background(a), withBackground, a);
  const int row = CHOICE_TOP + 5;
  PRINT(std::string("Blinken: ") + (blinks(a) ? "Ja" : "Nein"), 2, row, box);
  PRINT("Wert: " + number(a, 3), 20, row, box);
  PRINT("Muster:", 34, row, box);
  showSample(sample(e), 42, row);
}

// One swatch per colour, each the attribute with that colour, a marker under the current one and its
// name after the swatches.
void OptionsScreen::drawColourRow(int row, std::string_view name, int colours, int current, uint8_t (*with)(uint8_t, int),
                         uint8_t a) const {
  const uint8_t box = pick_.TEXT[3];
  PRINT(name, 2, row, box);
  for (int colour = 0; colour < colours; ++colour) PRINT(" ■ "_cp, SWATCH_COLUMN + 3 * colour, row, with(a, colour));
  PRINT(padded(std::string(COLOUR_NAMES[static_cast<std::size_t>(current)]), 11), SWATCH_COLUMN + 3 * colours + 1, row, box);
  PRINT("▲"_cp, SWATCH_COLUMN + 3 * current + 1, row + 1, box);
}

// The keys of the selected entry, named as in the key bar.
void OptionsScreen::drawKeyHints() const {
  std::vector<KeyHint> keys = {{"↑↓"_cp, "Eintrag"}};
  switch (kindOf(selected().field)) {
    case Kind::ATTRIBUTE:
      keys.insert(keys.end(), {{"←→"_cp, "Vordergrund"}, {"Bild↑↓"_cp, "Hintergrund"}, {"Enter", "Zahl"}});
      break;
    case Kind::PERIOD: keys.insert(keys.end(), {{"←→"_cp, "um 1"}, {"Bild↑↓"_cp, "um 10"}, {"Enter", "Zahl"}}); break;
    case Kind::SWITCH: keys.insert(keys.end(), {{"←→"_cp, "Ja/Nein"}, {"Enter", "Ja/Nein"}}); break;
  }
  printKeyHints(keys);
}

// Input.

// Keeps the clock running and the sample blinking until a key is waiting.
uint8_t OptionsScreen::waitForKey() {
  do {
    DATUMUHRZEIT();
    blinkStep();
  } while (!machine().keyboard.keyWaiting());
  return EINGABE();
}

// As the editor blinks its cursor: every BLINK passes between BLINKATT and normal text.
void OptionsScreen::blinkStep() {
  if (++blinkCount_ != pick_.BLINK) return;
  blinkCount_ = 0;
  const uint8_t now = machine().screen.attribute(BLINK_COLUMN, BLINK_ROW);
  ATRIBUT(BLINK_COLUMN, BLINK_ROW, 1, now == pick_.BLINKATT ? pick_.TEXT[2] : pick_.BLINKATT);
}

void OptionsScreen::handleKey(uint8_t code) {
  const std::size_t count = entries_.size();
  switch (code) {
    case key::F1: HILFE(OPTIONS_HELP_PAGE); return;
    case key::UP: selection_ = (selection_ + count - 1) % count; return;
    case key::DOWN: selection_ = (selection_ + 1) % count; return;
    case key::F5: set(selected(), valueIn(defaults_, selected())); return;
    case key::F6:
      for (const Entry& e : entries_) set(e, valueIn(defaults_, e));
      return;
    case key::F7: MUTATIONSWERTE(); return;
    default: break;
  }
  const Entry& e = selected();
  switch (kindOf(e.field)) {
    case Kind::ATTRIBUTE: changeAttribute(e, code); break;
    case Kind::PERIOD: changePeriod(e, code); break;
    case Kind::SWITCH:
      if (code == key::LEFT || code == key::RIGHT || code == key::F2 || code == key::ENTER) set(e, 1 - value(e));
      break;
  }
}

void OptionsScreen::changeAttribute(const Entry& e, uint8_t code) {
  const auto a = static_cast<uint8_t>(value(e));
  switch (code) {
    case key::RIGHT: set(e, withForeground(a, foreground(a) + 1)); break;
    case key::LEFT: set(e, withForeground(a, foreground(a) + 15)); break;
    case key::PGUP: set(e, withBackground(a, background(a) + 1)); break;
    case key::PGDN: set(e, withBackground(a, background(a) + 7)); break;
    case key::F2: set(e, a ^ 0x80); break;
    case key::ENTER:
    case key::F3: typeValue(e); break;
    default: break;
  }
}

void OptionsScreen::changePeriod(const Entry& e, uint8_t code) {
  int step = 0;
  switch (code) {
    case key::RIGHT: step = 1; break;
    case key::LEFT: step = -1; break;
    case key::PGUP: step = 10; break;
    case key::PGDN: step = -10; break;
    case key::ENTER:
    case key::F3: typeValue(e); return;
    default: return;
  }
  set(e, std::clamp(value(e) + step, 0, 255));
}

// The value as a number, through the program's number dialog.
void OptionsScreen::typeValue(const Entry& e) {
  int32_t typed = value(e);
  uint8_t ending = 0;
  ZAHL(typed, 0, 255, e.name, ending);
  if (ending == 2) set(e, typed);
}

}  // namespace

void OPTIONEN() { OptionsScreen().run(); }

}  // namespace quorb::quorbopt
