#include "modules/simulation_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "modules/evolution_menu.h"
#include "modules/family_tree.h"
#include "modules/learning_screen.h"
#include "modules/mutation_options.h"
#include "modules/program_screen.h"
#include "modules/run_pacing.h"
#include "modules/species_choice.h"
#include "modules/species_history.h"
#include "modules/species_picture.h"
#include "modules/species_saving.h"
#include "modules/world_picture.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "simulation/simulation.h"
#include "simulation/world_file.h"
#include "toolkit/dialogs.h"
#include "toolkit/help.h"
#include "toolkit/info.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"
#include "model/text.h"

namespace quorb::quorbsim {

namespace {

enum class Screen : uint8_t { WORLD, NETWORK, PROGRAM, PICTURE, SPECIES };

// A key as read: an ordinary character, or the second code of an extended key.
struct Key {
  bool extended = false;
  uint8_t code = 0;
  bool is(uint8_t scanCode) const { return extended && code == scanCode; }
  bool isCharacter(char c) const { return !extended && capitalKey(code) == static_cast<uint8_t>(c); }
};

Key readKey() {
  Keyboard& keyboard = machine().keyboard;
  const uint8_t code = keyboard.readCode();
  if (code == 0) return {true, keyboard.readCode()};
  return {false, code};
}

constexpr int STATUS_ROW = 3, HINT_ROW = 24;
constexpr std::string_view BACK_TO_THE_WORLD = "zurück zur Welt"_cp;
constexpr int CATCH_PIXELS = 8;   // a creature or lamp this near the cursor is the one meant
constexpr int CURSOR_STEP = 4;    // pixels per cursor key: one braille dot
constexpr int CURSOR_LEAP = 10;   // steps of Home, End, PgUp, PgDn
constexpr uint16_t WATCHABLE_PACE = 40;  // ms a tick when PAUSE is 0: 25 ticks a second
constexpr uint16_t SLOWEST_PACE = 10240;

// The pace as ticks a second, for the status line; 0 ms is full speed.
std::string paceText(uint16_t ms) {
  if (ms == 0) return "max T/s";
  const int tenths = (10000 + ms / 2) / ms;
  if (tenths % 10 == 0 || tenths >= 1000) return std::to_string(tenths / 10) + " T/s";
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " T/s";
}

// The world view's field between the counts and the pace.
constexpr std::size_t INFO_WIDTH = 19;

// The first of the texts that fits the width (the last one when none does).
std::string firstThatFits(std::initializer_list<std::string> texts, std::size_t width) {
  for (const std::string& text : texts)
    if (text.size() <= width) return text;
  return *(texts.end() - 1);
}

// A name between figures, cut to the room they leave in the width: a figure is never cut.
std::string aroundName(const std::string& before, std::string_view name, const std::string& after, std::size_t width) {
  const std::string plain = plainName(name);
  const std::size_t figures = before.size() + after.size() + 1;
  if (plain.empty() || figures >= width) return before + after;
  return before + " " + plain.substr(0, width - figures) + after;
}

std::string withExtension(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.find('.') == std::string::npos) name += ".WLT";
  return name;
}

// A box in rows 10 to 12 until a key is pressed; the key is read.
void noticeBox(std::string_view text) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  const int width = static_cast<int>(text.size()) + 4, column = (80 - width) / 2;
  FENSTER(10, 12);
  PRINT(frameRow("╔"_cp, "═"_cp, width - 2, "╗"_cp), column, 10, box);
  PRINT(std::string("║ "_cp) + std::string(text) + std::string(" ║"_cp), column, 11, box);
  PRINT(frameRow("╚"_cp, "═"_cp, width - 2, "╝"_cp), column, 12, box);
  machine().console.bell();
  waitForKeyWithClock();
  readKey();
  SCHLIESE(10, 12);
}

class Session : public sim::TickObserver {
 public:
  Session();
  void run();
  // The world as it is left, for the next start.
  std::string worldText() const { return sim::worldFileText(world_); }

 private:
  // ---- The loop ----
  void waitWhilePaused();
  void runSlice();
  void handle(Key key);
  void guarded(const std::function<void()>& step);
  void command(Key key);
  void tick();
  void knowNetworks();
  void showProtocolProblem();
  void tickEnded(const sim::Simulation& world) override;

  // ---- Screens ----
  void enter(Screen screen);
  void present();
  void presentWorld();
  void presentNetwork(uint8_t aufgabe);
  void presentProgram();
  void bar();
  void clock();
  bool toGraphics();
  void toText();
  template <class Dialog>
  void inTextMode(Dialog dialog);

  std::string runningMark() const;
  std::string countsStatus(std::size_t species) const;
  void worldStatus();
  void networkStatus();
  void programStatus();
  void speciesStatus();

  // ---- Commands ----
  bool runCommand(Key key);
  void worldCommand(Key key);
  void networkCommand(Key key);
  void programCommand(Key key);
  void pictureCommand(Key key);
  void speciesCommand(Key key);
  void evolution();
  void saveSpecies();
  void help(uint16_t page);
  void start(uint32_t ticks);
  void halt();
  void moveCursor(int dx, int dy);
  void worldMouse();
  void followCursor();
  void zoom(int by);
  void place();
  void placeLamp();
  void removeAtCursor();
  void askHeading();
  void askPause();
  bool paceCommand(Key key);
  void askTicks();
  void loadWorld();
  void saveWorld();
  sim::WorldProblem restore(const std::string& text);
  void setInput();
  void selectNear();

  // ---- State ----
  View view() const;
  std::optional<std::size_t> creatureNumbered(std::optional<uint16_t> number) const;
  std::optional<std::size_t> programCreature() const;
  std::vector<IoGroup> settableInputs(std::size_t creature) const;

  QUORBBIB& q_;
  sim::Simulation world_;
  Screen screen_ = Screen::WORLD;
  bool graphics_ = false, graphicsRefused_ = false;
  bool running_ = false, leaving_ = false;
  bool protocolProblemShown_ = false;
  uint32_t ticksLeft_ = 0;  // 0: no end
  RunPacing pacing_;
  uint16_t pace_ = WATCHABLE_PACE;  // ms a tick of a run without end
  STAMMZ chosen_ = nullptr;
  int cursorX_ = 0, cursorY_ = 0, heading_ = 0;
  std::optional<uint16_t> selected_;
  std::vector<Ghost> ghosts_;
  std::vector<const STAMMBIBLIOTHEK*> withoutNetwork_;
  SpeciesHistory history_;
  std::vector<uint16_t> sounding_;
  std::size_t input_ = 0;  // the selected settable input of the program screen
  std::string worldName_ = "WELT";
  std::array<uint8_t, 160> clockRow_{};
};

Session::Session() : q_(quorbbib()), world_({q_, machine().files, editedCreatureOf(q_)}) {
  chosen_ = q_.EDITIERE.STAMM != nullptr ? q_.EDITIERE.STAMM : q_.STAMM;
  if (!q_.LETZTEWELT.empty()) {
    if (const sim::WorldProblem p = restore(q_.LETZTEWELT); !p.none())
      showError("Die letzte Welt ist nicht wieder herzustellen: " + p.message() + ".");
  }
  const MUTATIONSTYP& m = q_.MUTATIONVAR;
  cursorX_ = (m.GRENZELINKS + m.GRENZERECHTS) / 2;
  cursorY_ = (m.GRENZEOBEN + m.GRENZEUNTEN) / 2;
  if (q_.PICKVA.ZOOMFAKTOR < ZOOM_MIN || q_.PICKVA.ZOOMFAKTOR > ZOOM_MAX) q_.PICKVA.ZOOMFAKTOR = 5;
  if (q_.PICKVA.PAUSE != 0) pace_ = q_.PICKVA.PAUSE;
  followCursor();
  history_.record(world_);
}

void Session::run() {
  enter(Screen::WORLD);
  while (!leaving_) {
    if (running_) {
      runSlice();
    } else {
      present();
      waitWhilePaused();
      handle(readKey());
    }
  }
  toText();
}

// As the main menu waits: the clock runs, the host waits for input between its looks.
void Session::waitWhilePaused() {
  do {
    clock();
  } while (!machine().keyboard.keyWaitingForASecond());
}

// A key is looked for between any two ticks; the picture follows at most every frame interval.
void Session::runSlice() {
  Machine& m = machine();
  if (m.keyboard.keyWaitingNow()) {
    handle(readKey());
    if (!running_) return;
  }
  const uint64_t now = m.host().milliseconds();
  if (pacing_.tickDue(now)) {
    guarded([&] { tick(); });
    pacing_.ticked(now, ticksLeft_ > 0 ? 0 : pace_);  // N ticks run at full speed
  }
  if (!running_) return;
  if (pacing_.pictureDue(now, world_.creatureCount())) {
    present();
    clock();
    pacing_.pictured(now);
  } else if (pacing_.timeToWait(now)) {
    m.keyboard.keyWaiting();
  }
}

void Session::handle(Key key) {
  guarded([&] { command(key); });
}

// A full heap ends the command or the tick, not the session: the run halts and a box says so.
void Session::guarded(const std::function<void()>& step) {
  if (withinTheHeap(step)) return;
  halt();
  inTextMode(showHeapFull);
}

void Session::command(Key key) {
  if (runCommand(key)) return;
  switch (screen_) {
    case Screen::WORLD: worldCommand(key); break;
    case Screen::NETWORK: networkCommand(key); break;
    case Screen::PROGRAM: programCommand(key); break;
    case Screen::PICTURE: pictureCommand(key); break;
    case Screen::SPECIES: speciesCommand(key); break;
  }
}

// A species mutates from its network: the world reads the network of a library species from its
// creature file before its creatures may divide. One whose file cannot be read does not mutate.
void Session::knowNetworks() {
  if (q_.MUTATIONVAR.EVOLUTIONSART == 0) return;
  for (const sim::SpeciesCount& s : world_.speciesCounts()) {
    if (world_.networks().networkOf(s.species) != nullptr) continue;
    if (std::find(withoutNetwork_.begin(), withoutNetwork_.end(), s.species) != withoutNetwork_.end()) continue;
    std::string problem;
    if (!knowNetwork(world_, s.species, problem)) withoutNetwork_.push_back(s.species);
  }
}

void Session::tick() {
  knowNetworks();
  world_.step(this);
  history_.record(world_);
  const uint32_t now = world_.tick();
  std::erase_if(ghosts_, [&](const Ghost& g) { return g.until < now; });
  if (!creatureNumbered(selected_)) selected_.reset();
  // A loudspeaker that starts to sound rings the bell.
  const std::vector<uint16_t> sounding = world_.sounding();
  if (sounding.size() > sounding_.size() ||
      std::any_of(sounding.begin(), sounding.end(), [&](uint16_t hz) {
        return std::find(sounding_.begin(), sounding_.end(), hz) == sounding_.end();
      }))
    machine().console.bell();
  sounding_ = sounding;
  if (ticksLeft_ > 0 && --ticksLeft_ == 0) halt();
  if (screen_ == Screen::NETWORK) presentNetwork(3);
  if (running_ && world_.alarmReached()) {
    halt();
    present();
    inTextMode([&] { noticeBox("Alarm: TIMER hat ALARM " + std::to_string(q_.MUTATIONVAR.ALARM) + " erreicht (Takt " + std::to_string(now) + ")."); });
  }
  showProtocolProblem();
}

// The protocol file that cannot be written is told once.
void Session::showProtocolProblem() {
  if (world_.protocolProblem().empty() || protocolProblemShown_) return;
  protocolProblemShown_ = true;
  inTextMode([&] { showError(world_.protocolProblem() + "."); });
}

// Before the dead leave the world: they stay a few ticks as grey discs.
void Session::tickEnded(const sim::Simulation& world) {
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const sim::Creature& c = world.creature(i);
    if (c.record->TOD && c.body) ghosts_.push_back({c.x, c.y, c.heading, world.tick() + GHOST_TICKS});
  }
}

// ---- Screens ----

void Session::enter(Screen screen) {
  screen_ = screen;
  if ((screen == Screen::WORLD || screen == Screen::SPECIES) && toGraphics()) {
    machine().screen.clear(q_.PICKVA.TEXT[2]);
  } else {
    toText();
    machine().console.clrscr();
  }
  if (screen != Screen::PICTURE) bar();
  if (screen == Screen::NETWORK) presentNetwork(4);
  present();
}

void Session::present() {
  switch (screen_) {
    case Screen::WORLD: presentWorld(); break;
    case Screen::NETWORK: networkStatus(); break;
    case Screen::PROGRAM: presentProgram(); break;
    case Screen::PICTURE: drawProgramPicture(world_); break;
    case Screen::SPECIES:
      speciesStatus();
      printKeyHints({{"Esc", BACK_TO_THE_WORLD}});
      if (!graphics_) {
        PRINT("Das Bild ist nur im Grafikmodus zu sehen.", 19, 12, q_.PICKVA.TEXT[2]);
        break;
      }
      drawSpeciesPicture(history_);
      mirrorTextRows(STATUS_ROW, STATUS_ROW);
      mirrorTextRows(HINT_ROW, HINT_ROW);
      break;
  }
}

void Session::presentWorld() {
  worldStatus();
  printKeyHints({{"Enter", "Setzen"}, {"Entf", "Weg"}, {"L", "Lampe"}, {"W", "Winkel"}, {"+-", "Zoom"},
                 {"G", "Gitter"}, {"P", "Pause"}});
  if (!graphics_) {
    PRINT("Die Welt ist nur im Grafikmodus zu sehen.", 19, 12, q_.PICKVA.TEXT[2]);
    return;
  }
  Marks marks;
  marks.cursorX = cursorX_;
  marks.cursorY = cursorY_;
  marks.heading = heading_;
  marks.selected = selected_;
  marks.ghosts = &ghosts_;
  drawWorld(world_, view(), marks, q_.PICKVA.GITTERON);
  mirrorTextRows(0, STATUS_ROW);
  mirrorTextRows(HINT_ROW, HINT_ROW);
}

// The editor's display of the first creature of the edited species: 4 paints it, 3 shows the
// arrows' activity in place.
void Session::presentNetwork(uint8_t aufgabe) {
  const uint8_t before = q_.AUFGABE;
  q_.AUFGABE = aufgabe;
  EDIEREN();
  q_.AUFGABE = before;
  networkStatus();
}

void Session::presentProgram() {
  programStatus();
  if (const auto c = programCreature()) drawProgramPanel(world_, *c, input_);
}

void Session::bar() {
  for (std::string& label : q_.FUNKT) label = LEERE_TASTE;
  q_.FUNKT[0] = " Hilfe        ";
  q_.FUNKT[1] = running_ ? " Halt         " : " Start        ";
  q_.FUNKT[2] = " Schritt      ";
  q_.FUNKT[3] = " Takte        ";
  switch (screen_) {
    case Screen::WORLD:
      q_.KOPFZEILE = "Simulation";
      q_.FUNKT[4] = " Art          ";
      q_.FUNKT[5] = " Netz         ";
      if (programCreature()) q_.FUNKT[6] = " Programm     ";
      q_.FUNKT[7] = " Welt laden   ";
      q_.FUNKT[8] = " Welt sichern ";
      q_.FUNKT[9] = " Evolution    ";
      break;
    case Screen::SPECIES: q_.KOPFZEILE = "Arten"; break;
    case Screen::NETWORK: q_.KOPFZEILE = "Netz"; break;
    case Screen::PROGRAM:
      q_.KOPFZEILE = "Programm";
      q_.FUNKT[4] = " Wert setzen  ";
      q_.FUNKT[5] = " Bild         ";
      break;
    case Screen::PICTURE: return;
  }
  FUNK();
  clock();
  if (graphics_) mirrorTextRows(0, 2);
}

// The clock of row 0; in graphics mode its text is shown anew when it has changed.
void Session::clock() {
  if (screen_ == Screen::PICTURE) return;
  DATUMUHRZEIT();
  if (!graphics_) return;
  std::array<uint8_t, 160> row{};
  machine().screen.copyRowOut(0, row.data());
  if (row == clockRow_) return;
  clockRow_ = row;
  mirrorTextRows(0, 0);
}

bool Session::toGraphics() {
  if (graphics_) return true;
  if (graphicsRefused_) return false;
  bool failed = false;
  GRA(failed);
  graphicsRefused_ = failed;
  graphics_ = !failed;
  clockRow_ = {};
  return graphics_;
}

void Session::toText() {
  if (!graphics_) return;
  leaveGraphicsMode();
  graphics_ = false;
}

// A dialog of the text screen over the world view: the bar, the status line and the hints stay
// around it; the world is drawn again afterwards.
template <class Dialog>
void Session::inTextMode(Dialog dialog) {
  const bool wasGraphics = graphics_;
  toText();
  dialog();
  if (wasGraphics) enter(screen_);
}

std::string Session::runningMark() const { return std::string(running_ ? "läuft     "_cp : "angehalten"); }

// Tick, creatures and species, each figure with a blank before it up to 65535.
std::string Session::countsStatus(std::size_t species) const {
  return " Takt" + rightAligned(world_.tick(), 7) + "  Quorbs" + rightAligned(static_cast<long>(world_.creatureCount()), 6) +
         "  Arten" + rightAligned(static_cast<long>(species), 6);
}

void Session::worldStatus() {
  std::string info;
  if (const auto i = creatureNumbered(selected_)) {
    const POSITIONSBIBLIOTHEK& r = *world_.creature(*i).record;
    const std::string number = std::to_string(r.QUORBNUMMER), energy = std::to_string(r.ENERGIE);
    info = aroundName(firstThatFits({"Nr. " + number + "  Energie " + energy, "Nr. " + number + " Energie " + energy,
                                     "Nr." + number + " Energie " + energy, "Nr." + number + " E " + energy, "E " + energy},
                                    INFO_WIDTH),
                      r.NAME.str(), "", INFO_WIDTH);
  } else {
    // The cursor's world point, and what Enter places there.
    info = std::to_string(cursorX_) + "," + std::to_string(cursorY_);
    if (chosen_ != nullptr)
      info = aroundName(info, chosen_->NAME.str(), " " + std::to_string(heading_) + std::string("°"_cp), INFO_WIDTH);
  }
  const std::string line =
      countsStatus(world_.livingSpecies()) + "  " + padded(info, INFO_WIDTH) + " " + padded(paceText(pace_), 8) + " ";
  PRINT(padded(line, 70) + runningMark(), 0, STATUS_ROW, q_.PICKVA.TEXT[2]);
}

void Session::speciesStatus() {
  const std::size_t species = history_.series().size();
  const std::string line = countsStatus(species) + "  ein Punkt je " +
                           std::to_string(history_.stride()) + (history_.stride() == 1 ? " Takt" : " Takte");
  PRINT(padded(line, 70) + runningMark(), 0, STATUS_ROW, q_.PICKVA.TEXT[2]);
}

void Session::networkStatus() {
  std::string info = "Kein Quorb der Art " + q_.EDITIERE.NAME.str() + " in der Welt";
  for (std::size_t i = 0; i < world_.creatureCount(); ++i) {
    const POSITIONSBIBLIOTHEK& r = *world_.creature(i).record;
    if (!GLEICH(r.NAME, q_.EDITIERE.NAME)) continue;
    info = r.NAME.str() + "  Nr. " + std::to_string(r.QUORBNUMMER) + "  Energie " + std::to_string(r.ENERGIE);
    break;
  }
  const std::string line = " Takt" + rightAligned(world_.tick(), 7) + "  " + info;
  PRINT(padded(line, 70) + runningMark(), 0, STATUS_ROW, q_.PICKVA.TEXT[2]);
}

void Session::programStatus() {
  std::string info = "Kein Programm in der Welt";
  if (const auto c = programCreature()) {
    const POSITIONSBIBLIOTHEK& r = *world_.creature(*c).record;
    info = r.NAME.str() + "  Nr. " + std::to_string(r.QUORBNUMMER) + "  Taste" + rightAligned(world_.keyOfTick(), 4);
  }
  const std::string line = " Takt" + rightAligned(world_.tick(), 7) + "  " + padded(info, 40) + soundingText(world_);
  PRINT(padded(line, 70) + runningMark(), 0, STATUS_ROW, q_.PICKVA.TEXT[2]);
}

// ---- Commands ----

// Run, halt, one tick, N ticks: the same keys on every screen but the program's own picture.
// The pace keys work where the keys do not go to a program.
bool Session::runCommand(Key key) {
  if (screen_ == Screen::PICTURE) return false;
  if (!key.extended) return screen_ != Screen::PROGRAM && paceCommand(key);
  switch (key.code) {
    case key::F2:
      if (running_) halt();
      else start(0);
      return true;
    case key::F3:
      halt();
      tick();
      return true;
    case key::F4: askTicks(); return true;
    default: return false;
  }
}

void Session::start(uint32_t ticks) {
  running_ = true;
  ticksLeft_ = ticks;
  pacing_.start(machine().host().milliseconds());
  if (screen_ != Screen::PICTURE) bar();
}

void Session::halt() {
  if (!running_) return;
  running_ = false;
  ticksLeft_ = 0;
  if (screen_ != Screen::PICTURE) bar();
}

void Session::worldCommand(Key key) {
  if (key.extended) {
    switch (key.code) {
      case key::F1: help(HELP_WORLD); break;
      case key::F5: inTextMode([&] { chosen_ = chooseSpecies(chosen_); }); break;
      case key::F6: enter(Screen::NETWORK); break;
      case key::F7:
        if (programCreature()) enter(Screen::PROGRAM);
        break;
      case key::F8: loadWorld(); break;
      case key::F9: saveWorld(); break;
      case key::F10: evolution(); break;
      case key::LEFT: moveCursor(-1, 0); break;
      case key::RIGHT: moveCursor(1, 0); break;
      case key::UP: moveCursor(0, -1); break;
      case key::DOWN: moveCursor(0, 1); break;
      case key::HOME: moveCursor(-CURSOR_LEAP, 0); break;
      case key::END: moveCursor(CURSOR_LEAP, 0); break;
      case key::PGUP: moveCursor(0, -CURSOR_LEAP); break;
      case key::PGDN: moveCursor(0, CURSOR_LEAP); break;
      case key::DEL: removeAtCursor(); break;
      case key::CTRL_LEFT: moveCursor(-CURSOR_LEAP, 0); break;
      case key::CTRL_RIGHT: moveCursor(CURSOR_LEAP, 0); break;
      case key::CTRL_UP: moveCursor(0, -CURSOR_LEAP); break;
      case key::CTRL_DOWN: moveCursor(0, CURSOR_LEAP); break;
      case key::MOUSE: worldMouse(); break;
      default: break;
    }
    return;
  }
  if (key.code == key::ESC) leaving_ = true;
  else if (key.code == key::ENTER) place();
  else if (key.code == key::BACKSPACE) removeAtCursor();
  else if (key.isCharacter('L')) placeLamp();
  else if (key.isCharacter('W')) askHeading();
  else if (key.isCharacter('P')) askPause();
  else if (key.isCharacter('G')) q_.PICKVA.GITTERON = !q_.PICKVA.GITTERON;
  else if (key.code == '+') zoom(1);
  else if (key.code == '-') zoom(-1);
}

// The cursor keys move the editor's view over the network by one grid cell.
void Session::networkCommand(Key key) {
  if (!key.extended) {
    if (key.code == key::ESC) enter(Screen::WORLD);
    return;
  }
  int16_t& column = q_.SEITENX;
  int16_t& row = q_.SEITENY;
  switch (key.code) {
    case key::F1: help(HELP_NETWORK); return;
    case key::LEFT:
      if (column > 0) --column;
      break;
    case key::RIGHT:
      if (column < GRID_LIMIT) ++column;
      break;
    case key::UP:
      if (row > 0) --row;
      break;
    case key::DOWN:
      if (row < GRID_LIMIT) ++row;
      break;
    default: return;
  }
  presentNetwork(4);
}

// Every key but the screen's own goes to the program, as the key byte of the next tick.
void Session::programCommand(Key key) {
  const auto c = programCreature();
  const std::size_t inputs = c ? settableInputs(*c).size() : 0;
  if (!key.extended && key.code == key::ESC) {
    enter(Screen::WORLD);
  } else if (key.is(key::F1)) {
    help(HELP_PROGRAM);
  } else if (key.is(key::F5)) {
    setInput();
  } else if (key.is(key::F6)) {
    enter(Screen::PICTURE);
  } else if (key.is(key::UP)) {
    if (input_ > 0) --input_;
  } else if (key.is(key::DOWN)) {
    if (input_ + 1 < inputs) ++input_;
  } else {
    world_.pressKey(key.code);
  }
}

// The program's own screen takes every key but Esc.
void Session::pictureCommand(Key key) {
  if (!key.extended && key.code == key::ESC) enter(Screen::PROGRAM);
  else world_.pressKey(key.code);
}

void Session::speciesCommand(Key key) {
  if (!key.extended && key.code == key::ESC) enter(Screen::WORLD);
  else if (key.is(key::F1)) help(HELP_SPECIES_PICTURE);
}

// The evolution menu over the world view, in text mode; the world is drawn again afterwards.
void Session::evolution() {
  toText();
  const std::optional<EvolutionChoice> choice = chooseEvolution();
  if (choice == EvolutionChoice::SPECIES_PICTURE) {
    history_.record(world_);
    enter(Screen::SPECIES);
    return;
  }
  if (choice == EvolutionChoice::MUTATION_VALUES) quorbopt::MUTATIONSWERTE();
  if (choice == EvolutionChoice::FAMILY_TREE) showFamilyTree(world_);
  if (choice == EvolutionChoice::SAVE_SPECIES) saveSpecies();
  if (choice == EvolutionChoice::LEARNING) {
    halt();
    learningScreen(world_);
  }
  enter(Screen::WORLD);
}

void Session::saveSpecies() {
  const SpeciesSaving saved = saveLivingSpecies(world_);
  for (const std::string& problem : saved.problems) showError(problem);
  noticeBox(savingSummary(saved));
}

void Session::help(uint16_t page) {
  inTextMode([&] { HILFE(page); });
}

void Session::moveCursor(int dx, int dy) {
  const MUTATIONSTYP& m = q_.MUTATIONVAR;
  const int step = view().units(CURSOR_STEP);
  cursorX_ = std::clamp(cursorX_ + dx * step, static_cast<int>(m.GRENZELINKS), static_cast<int>(m.GRENZERECHTS));
  cursorY_ = std::clamp(cursorY_ + dy * step, static_cast<int>(m.GRENZEOBEN), static_cast<int>(m.GRENZEUNTEN));
  followCursor();
  selectNear();
}

// A click puts the cursor on the world point under it, a double click places there as Enter does,
// the wheel zooms as + and - do.
void Session::worldMouse() {
  const std::optional<MouseEvent> event = machine().mouse.take();
  if (!event) return;
  if (event->kind == MouseEvent::Kind::WHEEL_UP) zoom(1);
  if (event->kind == MouseEvent::Kind::WHEEL_DOWN) zoom(-1);
  if (event->kind != MouseEvent::Kind::CLICK && event->kind != MouseEvent::Kind::DOUBLE_CLICK) return;
  if (event->y < WORLD_TOP || event->y > WORLD_BOTTOM) return;
  const MUTATIONSTYP& m = q_.MUTATIONVAR;
  const PICKTYP& pick = q_.PICKVA;
  cursorX_ = std::clamp(pick.XSTELLE + event->x * 16 / pick.ZOOMFAKTOR, static_cast<int>(m.GRENZELINKS),
                        static_cast<int>(m.GRENZERECHTS));
  cursorY_ = std::clamp(pick.YSTELLE + (event->y - WORLD_TOP) * 16 / pick.ZOOMFAKTOR, static_cast<int>(m.GRENZEOBEN),
                        static_cast<int>(m.GRENZEUNTEN));
  followCursor();
  selectNear();
  if (event->kind == MouseEvent::Kind::DOUBLE_CLICK) place();
}

// The view moves by half its size when the cursor leaves it.
void Session::followCursor() {
  PICKTYP& pick = q_.PICKVA;
  const View v = view();
  const int across = static_cast<int>(v.unitsAcross()), down = static_cast<int>(v.unitsDown());
  const int margin = v.units(CURSOR_STEP);
  while (cursorX_ < pick.XSTELLE + margin) pick.XSTELLE = static_cast<int16_t>(pick.XSTELLE - across / 2);
  while (cursorX_ > pick.XSTELLE + across - margin) pick.XSTELLE = static_cast<int16_t>(pick.XSTELLE + across / 2);
  while (cursorY_ < pick.YSTELLE + margin) pick.YSTELLE = static_cast<int16_t>(pick.YSTELLE - down / 2);
  while (cursorY_ > pick.YSTELLE + down - margin) pick.YSTELLE = static_cast<int16_t>(pick.YSTELLE + down / 2);
}

// A new zoom keeps the cursor where it is on the screen.
void Session::zoom(int by) {
  PICKTYP& pick = q_.PICKVA;
  const int zoom = std::clamp(pick.ZOOMFAKTOR + by, ZOOM_MIN, ZOOM_MAX);
  if (zoom == pick.ZOOMFAKTOR) return;
  const View before = view();
  const int px = before.pixelX(cursorX_), py = before.pixelY(cursorY_);
  pick.ZOOMFAKTOR = static_cast<int16_t>(zoom);
  pick.XSTELLE = static_cast<int16_t>(cursorX_ - px * 16 / zoom);
  pick.YSTELLE = static_cast<int16_t>(cursorY_ - py * 16 / zoom);
  followCursor();
}

void Session::place() {
  if (chosen_ == nullptr) {
    inTextMode([] { showError("Die Bibliothek hat keine Art: erst ein Quorb laden."); });
    return;
  }
  const sim::Placed placed = world_.placeCreature(chosen_, static_cast<int16_t>(cursorX_), static_cast<int16_t>(cursorY_),
                                                  static_cast<int16_t>(heading_));
  if (placed.record == nullptr) {
    inTextMode([&] { showError(placed.problem); });
    return;
  }
  selected_ = placed.record->QUORBNUMMER;
  showProtocolProblem();
  if (screen_ == Screen::WORLD) bar();  // the program key may have come
}

void Session::placeLamp() { world_.placeLamp(static_cast<int16_t>(cursorX_), static_cast<int16_t>(cursorY_)); }

// The creature nearest the cursor goes, else the nearest fixed lamp; only within reach.
void Session::removeAtCursor() {
  const double reach = view().units(CATCH_PIXELS);
  const auto distance = [&](double x, double y) { return std::hypot(x - cursorX_, y - cursorY_); };
  std::optional<std::size_t> nearest;
  for (std::size_t i = 0; i < world_.creatureCount(); ++i) {
    const POSITIONSBIBLIOTHEK& r = *world_.creature(i).record;
    if (distance(r.X, r.Y) <= reach &&
        (!nearest || distance(r.X, r.Y) < distance(world_.creature(*nearest).record->X, world_.creature(*nearest).record->Y)))
      nearest = i;
  }
  if (nearest) {
    world_.removeCreature(*nearest);
    selectNear();
    bar();
    return;
  }
  LAMPZ lamp = nullptr;
  for (LAMPZ l = q_.LICHT.UNBEWEGT; l != nullptr; l = l->WEITER)
    if (distance(l->X, l->Y) <= reach && (lamp == nullptr || distance(l->X, l->Y) < distance(lamp->X, lamp->Y))) lamp = l;
  if (lamp != nullptr) world_.removeLamp(lamp);
}

// The creature under the cursor becomes the selected one.
void Session::selectNear() {
  const double reach = view().units(CATCH_PIXELS);
  std::optional<std::size_t> nearest;
  double best = reach;
  for (std::size_t i = 0; i < world_.creatureCount(); ++i) {
    const POSITIONSBIBLIOTHEK& r = *world_.creature(i).record;
    const double d = std::hypot(r.X - cursorX_, r.Y - cursorY_);
    if (d <= best) {
      best = d;
      nearest = i;
    }
  }
  if (nearest) selected_ = world_.creature(*nearest).record->QUORBNUMMER;
  else selected_.reset();
}

void Session::askHeading() {
  inTextMode([&] {
    int32_t degrees = heading_;
    uint8_t end = 0;
    ZAHL(degrees, 0, 359, "Winkel", end);
    if (end == 2) heading_ = degrees;
  });
}

void Session::askPause() {
  inTextMode([&] {
    int32_t ms = q_.PICKVA.PAUSE;
    uint8_t end = 0;
    ZAHL(ms, 0, 65535, "Pause in ms", end);
    if (end == 2) pace_ = q_.PICKVA.PAUSE = static_cast<uint16_t>(ms);
  });
}

// < halves the pace of a run, > doubles it up to full speed.
bool Session::paceCommand(Key key) {
  if (key.code != '<' && key.code != '>') return false;
  if (key.code == '<') pace_ = pace_ == 0 ? 1 : static_cast<uint16_t>(std::min<int>(pace_ * 2, SLOWEST_PACE));
  else pace_ = static_cast<uint16_t>(pace_ / 2);
  pacing_.ticked(machine().host().milliseconds(), ticksLeft_ > 0 ? 0 : pace_);
  return true;
}

void Session::askTicks() {
  int32_t ticks = 100;
  uint8_t end = 0;
  inTextMode([&] { ZAHL(ticks, 1, 65535, "Anzahl Takte", end); });
  if (end == 2) start(static_cast<uint32_t>(ticks));
}

// A refused world file leaves the world as it was.
void Session::loadWorld() {
  inTextMode([&] {
    NAMEN name = worldName_;
    bool cancelled = false;
    NAM(name, "Welt laden", cancelled);
    if (cancelled) return;
    const std::string before = worldText();
    const std::string path = withExtension(name.str());
    const sim::WorldMade made = sim::loadWorldFile(world_, path);
    if (!made.problem.none()) {
      restore(before);
      showError(path + ", " + made.problem.message());
      return;
    }
    worldName_ = path;
    halt();
    ghosts_.clear();
    selected_.reset();
  });
  followCursor();
}

void Session::saveWorld() {
  inTextMode([&] {
    NAMEN name = worldName_;
    bool cancelled = false;
    NAM(name, "Welt sichern", cancelled);
    if (cancelled) return;
    const std::string path = withExtension(name.str());
    const std::string text = worldText();
    const int error = machine().files.replaceFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    if (error != doserror::NONE) showError(path + " ist nicht zu schreiben (Fehler " + std::to_string(error) + ")");
    else worldName_ = path;
  });
}

// Makes the world from world-file text; a world that cannot be made again stays empty.
sim::WorldProblem Session::restore(const std::string& text) {
  sim::WorldDescription description;
  sim::WorldMade made;
  made.problem = sim::parseWorld(text, description);
  if (made.problem.none()) made = sim::makeWorld(world_, description, sim::speciesFilesIn(world_.files(), ""));
  if (!made.problem.none()) world_.clear();
  return made.problem;
}

void Session::setInput() {
  const auto c = programCreature();
  if (!c) return;
  const std::vector<IoGroup> inputs = settableInputs(*c);
  if (input_ >= inputs.size()) return;
  const IoGroup& group = inputs[input_];
  int32_t value = groupValue(world_, world_.creature(*c), group);
  uint8_t end = 0;
  ZAHL(value, 0, 255, group.kind == IoGroup::Kind::PORT ? "Port " + std::to_string(group.number) : group.name, end);
  if (end == 2) setGroupValue(world_, group, static_cast<uint8_t>(value));
}

// ---- State ----

View Session::view() const { return {q_.PICKVA.XSTELLE, q_.PICKVA.YSTELLE, q_.PICKVA.ZOOMFAKTOR}; }

std::optional<std::size_t> Session::creatureNumbered(std::optional<uint16_t> number) const {
  if (!number) return std::nullopt;
  for (std::size_t i = 0; i < world_.creatureCount(); ++i)
    if (world_.creature(i).record->QUORBNUMMER == *number) return i;
  return std::nullopt;
}

// The program the program screen shows: the selected creature when it is a program, else the
// first program of the world.
std::optional<std::size_t> Session::programCreature() const {
  if (const auto i = creatureNumbered(selected_); i && !world_.creature(*i).body) return i;
  for (std::size_t i = 0; i < world_.creatureCount(); ++i)
    if (!world_.creature(i).body) return i;
  return std::nullopt;
}

std::vector<IoGroup> Session::settableInputs(std::size_t creature) const {
  std::vector<IoGroup> out;
  for (IoGroup& g : inputGroups(*world_.creature(creature).species->species))
    if (g.settable()) out.push_back(std::move(g));
  return out;
}

}  // namespace

void SIMULATION() {
  QUORBBIB& q = quorbbib();
  FENSTER(0, 24);
  {
    Session session;
    session.run();
    q.LETZTEWELT = session.worldText();
  }
  SCHLIESE(0, 24);
  // Behind the menu, the edited network as the editor shows it.
  const uint8_t aufgabe = q.AUFGABE;
  q.AUFGABE = 1;
  EDIEREN();
  q.AUFGABE = aufgabe;
}

}  // namespace quorb::quorbsim
