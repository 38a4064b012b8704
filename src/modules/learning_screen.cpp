#include "modules/learning_screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "evolution/learning.h"
#include "model/state.h"
#include "model/text.h"
#include "modules/species_choice.h"
#include "modules/species_saving.h"
#include "modules/world_picture.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "simulation/learning_run.h"
#include "species/species_library.h"
#include "toolkit/dialogs.h"
#include "toolkit/help.h"
#include "toolkit/info.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

constexpr int STATUS_ROW = 3, NAME_ROW = 4, KIND_ROW = 5, FIRST_ROW = 6, LAST_ROW = 22, RESULT_ROW = 23, HINT_ROW = 24;
constexpr int ROWS_SHOWN = LAST_ROW - FIRST_ROW + 1;
constexpr int NUMBER_WIDTH = 6, CELL_WIDTH = 11, COLUMNS_SHOWN = (80 - NUMBER_WIDTH) / CELL_WIDTH;
constexpr int VALUE_WIDTH = 9;

// The progress picture: GENAU (up) over the passes (across).
constexpr int PLOT_LEFT = 56, PLOT_RIGHT = 616;
constexpr uint8_t AXIS = 7, CURVE = 10;

// A fresh table: every group of the species a column, no rows.
LearningTable freshTable(const STAMMBIBLIOTHEK& species) {
  LearningTable table;
  table.species = species.NAME;
  for (const LearningGroup& g : learningGroups(species)) (g.input ? table.inputs : table.outputs).push_back({g.name, false, 255, {}});
  return table;
}

class LearningScreen {
 public:
  LearningScreen(sim::Simulation& world, STAMMZ species) : q_(world.state()), world_(world), species_(species) {}
  void run();

 private:
  // ---- The table ----
  std::size_t columns() const { return table_.inputs.size() + table_.outputs.size(); }
  LearningColumn& column(std::size_t i) { return i < table_.inputs.size() ? table_.inputs[i] : table_.outputs[i - table_.inputs.size()]; }
  bool isOutput(std::size_t i) const { return i >= table_.inputs.size(); }
  void openTable();
  void keepTable();
  void keepTableFile();
  bool writeTableFile();
  std::optional<std::vector<uint8_t>> tableFile() const;
  bool fileHoldsTheTable(const std::vector<uint8_t>& bytes) const;
  bool mayReplaceTableFile(std::string_view title, bool seenCounts) const;
  void noteTableFile() { fileSeen_ = tableFile(); }

  // ---- Drawing ----
  void bar();
  void draw();
  void drawStatus();
  void drawHeader();
  void drawRows();
  void follow();

  // ---- Commands ----
  bool command(KeyPress key);
  void editCell();
  void addRow();
  void removeRow();
  void toggleHex();
  void askMask();
  void load();
  void save();
  void learn();
  std::string resultLine(const sim::LearningRun& run, const std::string& outcome) const;
  std::string kept(sim::LearningRun& run);

  // ---- The run ----
  bool toGraphics();
  void toText();
  void drawProgressFrame(uint32_t goal, uint32_t passes);
  void drawProgress(uint32_t goal, uint32_t passes);
  bool askKeep();
  bool escapePressed();

  QUORBBIB& q_;
  sim::Simulation& world_;
  STAMMZ species_;
  LearningTable table_;
  std::size_t row_ = 0, column_ = 0, firstRow_ = 0, firstColumn_ = 0;
  std::string result_;  // the last run's outcome, shown below the table
  std::vector<uint32_t> curve_;  // GENAU after each pass of the run, from pass 0
  bool graphics_ = false;
  std::optional<std::vector<uint8_t>> fileSeen_;  // NAME.LRN as this screen last read or wrote it
};

void LearningScreen::run() {
  openTable();
  machine().console.clrscr();
  bar();
  for (;;) {
    draw();
    waitForKeyWithClock();
    if (!command(readKeyPress())) break;
  }
  keepTable();
  keepTableFile();
}

// A table with rows goes to NAME.LRN when the screen is left, so that a typed table outlives the
// program; a file there that holds another table is replaced only when the user says so.
void LearningScreen::keepTableFile() {
  if (table_.rows() == 0 || !checkLearningTable(table_, *species_).empty()) return;
  if (mayReplaceTableFile("Tabelle sichern", false)) writeTableFile();
}

// Whether NAME.LRN may take the table on the screen: there is none, it holds this table, it is as
// this screen last read or wrote it (when `seenCounts`), or the user says so; a file there that
// cannot be read (too large, not readable) is asked about with its reason.
bool LearningScreen::mayReplaceTableFile(std::string_view title, bool seenCounts) const {
  const std::string file = lrnFileName(species_->NAME);
  if (!world_.files().fileExists(file)) return true;
  std::vector<uint8_t> bytes;
  if (const int error = world_.files().readFile(file, bytes, LRN_MOST_BYTES); error != doserror::NONE)
    return askToReplace(title, file + " ist nicht lesbar: " + failureSentence(error));
  if ((seenCounts && bytes == fileSeen_) || fileHoldsTheTable(bytes)) return true;
  return askToReplace(title, file + std::string(" enthält eine andere Tabelle."_cp));
}

// NAME.LRN as it is now; nothing when there is none or it cannot be read.
std::optional<std::vector<uint8_t>> LearningScreen::tableFile() const {
  std::vector<uint8_t> bytes;
  if (world_.files().readFile(lrnFileName(species_->NAME), bytes, LRN_MOST_BYTES) != doserror::NONE) return std::nullopt;
  return bytes;
}

// Whether the file's table is the one on the screen, however its lines are written.
bool LearningScreen::fileHoldsTheTable(const std::vector<uint8_t>& bytes) const {
  const TableReading reading = readLrnFile(bytes, *species_);
  return reading.problem.empty() && writeLrn(reading.table) == writeLrn(table_);
}

// The table in LERN when it belongs to the species, else its NAME.LRN when there is one, else a
// table of every group of the species.
void LearningScreen::openTable() {
  table_ = freshTable(*species_);
  if (q_.LERN != nullptr && sameName(q_.LERN->NAME.view(), species_->NAME.view())) {
    const TableReading reading = tableFromRecords(*q_.LERN);
    if (reading.problem.empty() && checkLearningTable(reading.table, *species_).empty()) table_ = reading.table;
    return;
  }
  if (!world_.files().exists(lrnFileName(species_->NAME))) return;
  const std::string problem = loadLrn(q_, world_.files(), *species_);
  if (!problem.empty()) {
    showError(problem);
    return;
  }
  table_ = tableFromRecords(*q_.LERN).table;
  noteTableFile();
}

// LERN holds the table when the screen is left (the old learning data goes).
void LearningScreen::keepTable() {
  releaseLearningTree(q_.LERN);
  q_.LERN = buildLearningRecords(table_);
}

void LearningScreen::bar() {
  showKeyBar({"Lernen",
              {" Hilfe        ", " Lernen       ", " Laden        ", " Sichern      ", " Zeile neu    ",
               " Zeile weg    ", " Hex/Dez      ", " Maske        ", " Lernart      "}});
}

void LearningScreen::draw() {
  follow();
  drawStatus();
  drawHeader();
  drawRows();
  PRINT(padded(result_, 80), 0, RESULT_ROW, q_.PICKVA.TEXT[1]);
  printKeyHints({{"Pfeile", "wählen"_cp}, {"Enter", "Wert"}, {"Bild auf/ab", "blättern"_cp}, {"Esc", "zurück"_cp}});
}

void LearningScreen::drawStatus() {
  const std::string line = " Art " + padded(species_->NAME.str(), 21) + "Zeilen" + rightAligned(static_cast<long>(table_.rows()), 4) +
                           "  Bits" + rightAligned(countedBits(table_), 5) + "  Lernart: " +
                           (q_.LERNART ? "ersetzt das Netz" : "neue Art");
  PRINT(padded(line, 80), 0, STATUS_ROW, q_.PICKVA.TEXT[2]);
}

void LearningScreen::drawHeader() {
  std::string names = padded("  Nr.", NUMBER_WIDTH), kinds(NUMBER_WIDTH, ' ');
  for (std::size_t i = firstColumn_; i < columns() && i < firstColumn_ + COLUMNS_SHOWN; ++i) {
    const LearningColumn& c = column(i);
    names += padded(c.name.str().substr(0, CELL_WIDTH - 1), CELL_WIDTH);
    kinds += padded(isOutput(i) ? "Aus " + valueText(c.mask, true) : std::string("Ein"), CELL_WIDTH);
  }
  PRINT(padded(names, 80), 0, NAME_ROW, q_.PICKVA.TEXT[1]);
  PRINT(padded(kinds, 80), 0, KIND_ROW, q_.PICKVA.TEXT[2]);
}

void LearningScreen::drawRows() {
  const PICKTYP& pick = q_.PICKVA;
  for (int r = 0; r < ROWS_SHOWN; ++r) {
    const std::size_t row = firstRow_ + static_cast<std::size_t>(r);
    std::string line;
    if (row < table_.rows()) {
      line = rightAligned(static_cast<long>(row + 1), 4) + "  ";
      for (std::size_t i = firstColumn_; i < columns() && i < firstColumn_ + COLUMNS_SHOWN; ++i)
        line += padded(valueText(column(i).values[row], column(i).hex), CELL_WIDTH);
    }
    PRINT(padded(line, 80), 0, FIRST_ROW + r, pick.TEXT[2]);
  }
  if (table_.rows() == 0) {
    PRINT("Die Tabelle hat noch keine Zeile: F5 legt eine an.", NUMBER_WIDTH, FIRST_ROW, pick.TEXT[2]);
    return;
  }
  const int x = NUMBER_WIDTH + static_cast<int>(column_ - firstColumn_) * CELL_WIDTH;
  ATRIBUT(static_cast<uint8_t>(x), static_cast<uint8_t>(FIRST_ROW + row_ - firstRow_), VALUE_WIDTH, pick.TEXT[3]);
}

// The cursor cell stays in view.
void LearningScreen::follow() {
  if (table_.rows() > 0) row_ = std::min(row_, table_.rows() - 1);
  else row_ = 0;
  if (columns() > 0) column_ = std::min(column_, columns() - 1);
  firstRow_ = std::min(firstRow_, row_);
  if (row_ >= firstRow_ + ROWS_SHOWN) firstRow_ = row_ - ROWS_SHOWN + 1;
  firstColumn_ = std::min(firstColumn_, column_);
  if (column_ >= firstColumn_ + COLUMNS_SHOWN) firstColumn_ = column_ - COLUMNS_SHOWN + 1;
}

// False when the screen is left.
bool LearningScreen::command(KeyPress key) {
  if (!key.extended) {
    if (key.code == key::ESC) return false;
    if (key.code == key::ENTER) editCell();
    return true;
  }
  switch (key.code) {
    case key::F1:
      HILFE(HELP_LEARNING);
      bar();
      break;
    case key::F2: learn(); break;
    case key::F3: load(); break;
    case key::F4: save(); break;
    case key::F5: addRow(); break;
    case key::F6: removeRow(); break;
    case key::F7: toggleHex(); break;
    case key::F8: askMask(); break;
    case key::F9: q_.LERNART = !q_.LERNART; break;
    case key::UP: row_ = row_ > 0 ? row_ - 1 : 0; break;
    case key::DOWN: ++row_; break;
    case key::LEFT: column_ = column_ > 0 ? column_ - 1 : 0; break;
    case key::RIGHT: ++column_; break;
    case key::PGUP: row_ = row_ > ROWS_SHOWN ? row_ - ROWS_SHOWN : 0; break;
    case key::PGDN: row_ += ROWS_SHOWN; break;
    default: break;
  }
  return true;
}

// The value is typed over the cell: decimal, or hexadecimal after 0x.
void LearningScreen::editCell() {
  if (table_.rows() == 0 || columns() == 0) return;
  LearningColumn& c = column(column_);
  NAMEN text = valueText(c.values[row_], c.hex);
  uint8_t end = 0;
  const int x = NUMBER_WIDTH + static_cast<int>(column_ - firstColumn_) * CELL_WIDTH;
  LESEN(text, static_cast<uint8_t>(x), static_cast<uint8_t>(FIRST_ROW + row_ - firstRow_), VALUE_WIDTH, VALUE_WIDTH,
        q_.PICKVA.TEXT[3], q_.PICKVA.TEXT[1], end);
  if (end != 2) return;
  std::string typed = text.str();
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  uint8_t value = 0;
  if (!readValue(typed, value)) {
    showError(std::string("Der Wert »"_cp) + typed + std::string("« ist kein Byte (0 bis 255)."_cp));
    return;
  }
  c.values[row_] = value;
}

// A row of zeros after the cursor's row.
void LearningScreen::addRow() {
  if (table_.rows() >= LEARNING_ROW_LIMIT) {
    showError(std::string("Eine Tabelle hat höchstens 255 Zeilen."_cp));
    return;
  }
  const std::size_t at = table_.rows() == 0 ? 0 : row_ + 1;
  for (std::size_t i = 0; i < columns(); ++i) {
    std::vector<uint8_t>& values = column(i).values;
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), 0);
  }
  row_ = at;
}

void LearningScreen::removeRow() {
  if (table_.rows() == 0) return;
  for (std::size_t i = 0; i < columns(); ++i) {
    std::vector<uint8_t>& values = column(i).values;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(row_));
  }
}

void LearningScreen::toggleHex() {
  if (columns() > 0) column(column_).hex = !column(column_).hex;
}

// The mask of an output column: the bits that count.
void LearningScreen::askMask() {
  if (columns() == 0 || !isOutput(column_)) return;
  LearningColumn& c = column(column_);
  int32_t mask = c.mask;
  uint8_t end = 0;
  ZAHL(mask, 0, 255, "Maske von " + c.name.str(), end);
  if (end == 2) c.mask = static_cast<uint8_t>(mask);
}

// A table with rows is replaced by the file only when the user says so.
void LearningScreen::load() {
  const std::string file = lrnFileName(species_->NAME);
  if (table_.rows() > 0 && world_.files().exists(file) &&
      !askToReplace("Laden", file + " tritt an die Stelle der Tabelle mit " + std::to_string(table_.rows()) + " Zeilen."))
    return;
  const std::string problem = loadLrn(q_, world_.files(), *species_);
  if (!problem.empty()) {
    showError(problem);
    return;
  }
  table_ = tableFromRecords(*q_.LERN).table;
  noteTableFile();
  result_ = " " + file + " geladen.";
}

// The file is replaced without a question when it is the one this screen read or wrote.
void LearningScreen::save() {
  const std::string problem = checkLearningTable(table_, *species_);
  if (!problem.empty()) {
    showError("Die Tabelle ist so nicht zu sichern: " + problem + ".");
    return;
  }
  if (!mayReplaceTableFile("Sichern", true)) return;
  keepTable();
  if (writeTableFile()) result_ = " " + lrnFileName(species_->NAME) + " gesichert.";
}

// NAME.LRN written from LERN; a failure is named in a box.
bool LearningScreen::writeTableFile() {
  const std::string file = lrnFileName(species_->NAME);
  const int error = saveLrn(q_, world_.files());
  if (error != doserror::NONE) showError(file + " ist nicht zu schreiben: " + failureReason(error));
  else noteTableFile();
  return error == doserror::NONE;
}

// ---- The run ----

void LearningScreen::learn() {
  std::string problem = checkLearningTable(table_, *species_);
  if (problem.empty() && table_.rows() == 0) problem = "die Tabelle hat keine Zeile";
  if (!problem.empty()) {
    showError("So ist nicht zu lernen: " + problem + ".");
    return;
  }
  if (!knowNetwork(world_, species_, problem)) {
    showError(problem);
    return;
  }
  sim::LearningRun run(world_, species_, table_);
  if (!run.problem().empty()) {
    showError("So ist nicht zu lernen: " + run.problem() + ".");
    return;
  }
  const uint32_t goal = run.goal(), passes = uint32_t{q_.MUTATIONVAR.MAXDURCHLAUF} * 10;
  curve_ = {run.accuracy()};
  toGraphics();
  drawProgressFrame(goal, passes);
  drawProgress(goal, passes);
  while (!run.finished()) {
    run.pass();
    curve_.push_back(run.accuracy());
    drawProgress(goal, passes);
    if (escapePressed()) break;
  }
  if (!run.problem().empty()) {
    toText();
    showError("Das Lernen ist abgebrochen: " + run.problem() + ".");
    return;
  }
  if (run.passes() == 0) {  // every bit right already, or MAXDURCHLAUF 0
    toText();
    const std::string genau = "GENAU " + std::to_string(run.accuracy()) + " von " + std::to_string(goal) + ".";
    result_ = run.allRight() ? " Das Netz kann die Tabelle schon: " + genau : " MAXDURCHLAUF ist 0, kein Durchlauf: " + genau;
    return;
  }
  const bool keep = askKeep();
  toText();
  result_ = resultLine(run, keep ? kept(run) : " Verworfen.");
}

// The run and what became of its result, on one row: the shorter forms for long names.
std::string LearningScreen::resultLine(const sim::LearningRun& run, const std::string& outcome) const {
  const std::string genau = " GENAU " + std::to_string(run.accuracy()) + " von " + std::to_string(run.goal());
  const std::string passes = " Durchlauf " + std::to_string(run.passes()) + ":";
  for (const std::string& line : {passes + genau + (run.allRight() ? ", alle Bits stimmen." : ".") + outcome,
                                  passes + genau + "." + outcome})
    if (line.size() <= 80) return line;
  return genau + "." + outcome;
}

// The result kept; a new species goes to its creature file at once, as no file holds it yet and the
// program's end saves only the edited one.
std::string LearningScreen::kept(sim::LearningRun& run) {
  const STAMMZ species = run.keep();
  if (species == nullptr) {
    showError(std::string("Es ist kein Name für eine neue Art mehr frei."_cp));
    return "";
  }
  if (species == species_) return " Behalten in " + species->NAME.str() + ".";
  const SpeciesSaving saving = saveSpecies(world_, species);
  for (const std::string& problem : saving.problems) showError(problem);
  return " Behalten als neue Art " + species->NAME.str() + (saving.written.empty() ? ", nicht gesichert." : ".");
}

// Keys typed while the run goes: Esc stops it after its pass.
bool LearningScreen::escapePressed() {
  Keyboard& keyboard = machine().keyboard;
  while (keyboard.keyWaitingNow())
    if (keyboard.readKey() == key::ESC) return true;
  return false;
}

bool LearningScreen::toGraphics() {
  bool failed = false;
  GRA(failed);
  graphics_ = !failed;
  machine().console.clrscr();
  return graphics_;
}

void LearningScreen::toText() {
  if (graphics_) {
    leaveGraphicsMode();
    graphics_ = false;
  }
  machine().console.clrscr();
  bar();
}

int plotTop() { return textPixelRow(4); }
int plotBottom() { return textPixelRow(22) - 1; }

void LearningScreen::drawProgressFrame(uint32_t goal, uint32_t passes) {
  const PICKTYP& pick = q_.PICKVA;
  PRINT(padded(" Lernen: " + species_->NAME.str(), 40), 0, 0, pick.TEXT[2]);
  PRINT(rightAligned(goal, 6), 0, 4, pick.TEXT[2]);
  PRINT(rightAligned(0, 6), 0, 21, pick.TEXT[2]);
  PRINT(" GENAU", 0, 3, pick.TEXT[2]);
  PRINT("0", PLOT_LEFT / 8, 22, pick.TEXT[2]);
  const std::string last = std::to_string(passes);
  PRINT(last, PLOT_RIGHT / 8 - static_cast<int>(last.size()) + 1, 22, pick.TEXT[2]);
  PRINT("Durchlauf", PLOT_RIGHT / 8 - 18, 22, pick.TEXT[2]);
  printKeyHints({{"Esc", "hält an"_cp}});
  if (!graphics_) return;
  Graphics& g = machine().graphics;
  g.setViewPort(0, 0, graph::WIDTH - 1, graph::HEIGHT - 1, true);
  g.clearViewPort();
  g.setColor(AXIS);
  g.line(PLOT_LEFT, plotTop(), PLOT_LEFT, plotBottom());
  g.line(PLOT_LEFT, plotBottom(), PLOT_RIGHT, plotBottom());
  g.line(PLOT_LEFT - 3, plotTop(), PLOT_LEFT, plotTop());
  mirrorTextRows(0, 24);
}

// The status line and the curve so far; each pass adds its piece of the curve.
void LearningScreen::drawProgress(uint32_t goal, uint32_t passes) {
  const uint32_t pass = static_cast<uint32_t>(curve_.size() - 1);
  const std::string line = " Durchlauf " + std::to_string(pass) + " von " + std::to_string(passes) + "   GENAU " +
                           std::to_string(curve_.back()) + " von " + std::to_string(goal);
  PRINT(padded(line, 60), 0, 1, q_.PICKVA.TEXT[2]);
  if (!graphics_) return;
  Graphics& g = machine().graphics;
  const auto x = [&](uint32_t p) { return PLOT_LEFT + static_cast<int>(uint64_t{p} * (PLOT_RIGHT - PLOT_LEFT) / std::max<uint32_t>(1, passes)); };
  const auto y = [&](uint32_t v) {
    return plotBottom() - static_cast<int>(uint64_t{v} * static_cast<uint64_t>(plotBottom() - plotTop()) / std::max<uint32_t>(1, goal));
  };
  g.setColor(CURVE);
  if (pass == 0) g.putPixel(x(0), y(curve_[0]), CURVE);
  else g.line(x(pass - 1), y(curve_[pass - 1]), x(pass), y(curve_[pass]));
  mirrorTextRows(1, 1);
}

bool LearningScreen::askKeep() {
  PRINT(padded(std::string(" Ergebnis behalten? J/N"), 40), 0, HINT_ROW, q_.PICKVA.TEXT[1]);
  if (graphics_) mirrorTextRows(HINT_ROW, HINT_ROW);
  for (;;) {
    waitForKeyWithClock();
    const uint8_t code = machine().keyboard.readKey();
    if (capitalKey(code) == 'J') return true;
    if (capitalKey(code) == 'N' || code == key::ESC) return false;
  }
}

}  // namespace

void learningScreen(sim::Simulation& world) {
  QUORBBIB& q = world.state();
  const STAMMZ edited = q.EDITIERE.STAMM;
  const STAMMZ species = chooseProgramSpecies(edited != nullptr && !edited->QUORBART ? edited : nullptr);
  if (species == nullptr) {
    bool programs = false;
    for (STAMMZ s = q.STAMM; s != nullptr; s = s->WEITER) programs = programs || !s->QUORBART;
    if (!programs) showError("Die Bibliothek hat kein Programm; nur Programme lernen aus einer Tabelle.");
    return;
  }
  LearningScreen(world, species).run();
}

}  // namespace quorb::quorbsim
