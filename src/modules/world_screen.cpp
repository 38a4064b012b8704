// The world view: creatures and lamps placed about a cursor, the world's files, the evolution menu.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/state.h"
#include "model/text.h"
#include "modules/evolution_menu.h"
#include "modules/family_tree.h"
#include "modules/learning_screen.h"
#include "modules/mutation_options.h"
#include "modules/simulation_screen.h"
#include "modules/species_choice.h"
#include "modules/species_saving.h"
#include "modules/world_session.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "shell/kept_world.h"
#include "simulation/world_file.h"
#include "toolkit/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

constexpr int CATCH_PIXELS = 8;  // a creature or lamp this near the cursor is the one meant
constexpr int CURSOR_STEP = 4;   // pixels per cursor key: one braille dot
constexpr int CURSOR_LEAP = 10;  // steps of Home, End, PgUp, PgDn

// The cursor keys and the steps they move the cursor by.
struct CursorMove {
  uint8_t code;
  int dx, dy;
};
constexpr std::array<CursorMove, 12> CURSOR_MOVES = {{
    {key::LEFT, -1, 0},
    {key::RIGHT, 1, 0},
    {key::UP, 0, -1},
    {key::DOWN, 0, 1},
    {key::HOME, -CURSOR_LEAP, 0},
    {key::END, CURSOR_LEAP, 0},
    {key::PGUP, 0, -CURSOR_LEAP},
    {key::PGDN, 0, CURSOR_LEAP},
    {key::CTRL_LEFT, -CURSOR_LEAP, 0},
    {key::CTRL_RIGHT, CURSOR_LEAP, 0},
    {key::CTRL_UP, 0, -CURSOR_LEAP},
    {key::CTRL_DOWN, 0, CURSOR_LEAP},
}};

// The typed name, with .WLT when its last part has no extension.
std::string withExtension(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (DosFiles::splitPath(name).name.find('.') == std::string_view::npos) name += ".WLT";
  return name;
}

}  // namespace

WorldScreen::WorldScreen(WorldSession& session) : SimulationScreen(session) {
  const QUORBBIB& q = quorbbib();
  chosen_ = q.EDITIERE.STAMM != nullptr ? q.EDITIERE.STAMM : q.STAMM;
}

void WorldScreen::centreCursor() {
  QUORBBIB& q = quorbbib();
  const MUTATIONSTYP& m = q.MUTATIONVAR;
  cursorX_ = (m.GRENZELINKS + m.GRENZERECHTS) / 2;
  cursorY_ = (m.GRENZEOBEN + m.GRENZEUNTEN) / 2;
  if (q.PICKVA.ZOOMFAKTOR < ZOOM_MIN || q.PICKVA.ZOOMFAKTOR > ZOOM_MAX) q.PICKVA.ZOOMFAKTOR = 5;
  followCursor();
}

void WorldScreen::label(KeyBar& bar) const {
  bar.title = "Simulation";
  bar.labels[4] = " Art          ";
  bar.labels[5] = " Netz         ";
  if (session_.programCreature()) bar.labels[6] = " Programm     ";
  bar.labels[7] = " Welt laden   ";
  bar.labels[8] = " Welt sichern ";
  bar.labels[9] = " Evolution    ";
}

void WorldScreen::present() {
  status();
  printKeyHints({{"Enter", "Setzen"}, {"Entf", "Weg"}, {"L", "Lampe"}, {"W", "Winkel"}, {"+-", "Zoom"},
                 {"G", "Gitter"}, {"P", "Pause"}});
  if (!session_.graphics()) {
    PRINT("Die Welt ist nur im Grafikmodus zu sehen.", 19, 12, quorbbib().PICKVA.TEXT[2]);
    return;
  }
  Marks marks;
  marks.cursorX = cursorX_;
  marks.cursorY = cursorY_;
  marks.heading = heading_;
  marks.selected = session_.selected();
  marks.ghosts = &session_.ghosts();
  drawWorld(session_.world(), view(), marks, quorbbib().PICKVA.GITTERON);
  mirrorTextRows(0, STATUS_ROW);
  mirrorTextRows(HINT_ROW, HINT_ROW);
}

// The selected creature, else the cursor's world point and what Enter places there.
void WorldScreen::status() {
  const sim::Simulation& world = session_.world();
  WorldStatus s{session_.countsStatus(world.livingSpecies()), nullptr, cursorX_, cursorY_, heading_, chosen_, session_.pace()};
  if (const auto i = session_.creatureNumbered(session_.selected())) s.selected = world.creature(*i).record;
  session_.statusLine(worldStatusText(s));
}

void WorldScreen::command(KeyPress key) {
  if (!key.extended) characterKey(key);
  else if (!cursorKey(key.code)) functionKey(key.code);
}

void WorldScreen::functionKey(uint8_t code) {
  switch (code) {
    case key::F1: session_.help(HELP_WORLD); break;
    case key::F5: session_.inTextMode([&] { chosen_ = chooseSpecies(chosen_); }); break;
    case key::F6: session_.enter(session_.networkScreen()); break;
    case key::F7:
      if (session_.programCreature()) session_.enter(session_.programScreen());
      break;
    case key::F8: loadWorld(); break;
    case key::F9: saveWorld(); break;
    case key::F10: evolution(); break;
    case key::DEL: removeAtCursor(); break;
    case key::MOUSE: mouse(); break;
    default: break;
  }
}

bool WorldScreen::cursorKey(uint8_t code) {
  const auto move = std::find_if(CURSOR_MOVES.begin(), CURSOR_MOVES.end(), [&](const CursorMove& m) { return m.code == code; });
  if (move == CURSOR_MOVES.end()) return false;
  moveCursor(move->dx, move->dy);
  return true;
}

void WorldScreen::characterKey(KeyPress key) {
  if (key.code == key::ESC) session_.leave();
  else if (key.code == key::ENTER) place();
  else if (key.code == key::BACKSPACE) removeAtCursor();
  else if (key.isCharacter('L')) placeLamp();
  else if (key.isCharacter('W')) askHeading();
  else if (key.isCharacter('P')) session_.askPause();
  else if (key.isCharacter('G')) quorbbib().PICKVA.GITTERON = !quorbbib().PICKVA.GITTERON;
  else if (key.code == '+') zoom(1);
  else if (key.code == '-') zoom(-1);
}

// The evolution menu over the world view, in text mode; the world is drawn again afterwards.
void WorldScreen::evolution() {
  session_.toText();
  const std::optional<EvolutionChoice> choice = chooseEvolution();
  if (choice == EvolutionChoice::SPECIES_PICTURE) {
    session_.history().record(session_.world());
    session_.enter(session_.speciesScreen());
    return;
  }
  if (choice == EvolutionChoice::MUTATION_VALUES) quorbopt::MUTATIONSWERTE();
  if (choice == EvolutionChoice::FAMILY_TREE) showFamilyTree(session_.world());
  if (choice == EvolutionChoice::SAVE_SPECIES) saveSpecies();
  if (choice == EvolutionChoice::LEARNING) {
    session_.halt();
    status();  // behind the choice of the species
    learningScreen(session_.world());
  }
  session_.enter(*this);
}

void WorldScreen::saveSpecies() {
  const SpeciesSaving saved = saveLivingSpecies(session_.world());
  for (const std::string& problem : saved.problems) showError(problem);
  noticeBox(savingSummary(saved));
}

void WorldScreen::moveCursor(int dx, int dy) {
  const MUTATIONSTYP& m = quorbbib().MUTATIONVAR;
  const int step = view().units(CURSOR_STEP);
  cursorX_ = std::clamp(cursorX_ + dx * step, static_cast<int>(m.GRENZELINKS), static_cast<int>(m.GRENZERECHTS));
  cursorY_ = std::clamp(cursorY_ + dy * step, static_cast<int>(m.GRENZEOBEN), static_cast<int>(m.GRENZEUNTEN));
  followCursor();
  selectNear();
}

// A click puts the cursor on the world point under it, a double click places there as Enter does,
// the wheel zooms as + and - do.
void WorldScreen::mouse() {
  const std::optional<MouseEvent> event = machine().mouse.take();
  if (!event) return;
  if (event->kind == MouseEvent::Kind::WHEEL_UP) zoom(1);
  if (event->kind == MouseEvent::Kind::WHEEL_DOWN) zoom(-1);
  if (event->kind != MouseEvent::Kind::CLICK && event->kind != MouseEvent::Kind::DOUBLE_CLICK) return;
  if (event->y < WORLD_TOP || event->y > WORLD_BOTTOM) return;
  const MUTATIONSTYP& m = quorbbib().MUTATIONVAR;
  const PICKTYP& pick = quorbbib().PICKVA;
  cursorX_ = std::clamp(pick.XSTELLE + event->x * 16 / pick.ZOOMFAKTOR, static_cast<int>(m.GRENZELINKS),
                        static_cast<int>(m.GRENZERECHTS));
  cursorY_ = std::clamp(pick.YSTELLE + (event->y - WORLD_TOP) * 16 / pick.ZOOMFAKTOR, static_cast<int>(m.GRENZEOBEN),
                        static_cast<int>(m.GRENZEUNTEN));
  followCursor();
  selectNear();
  if (event->kind == MouseEvent::Kind::DOUBLE_CLICK) place();
}

// The view moves by half its size when the cursor leaves it.
void WorldScreen::followCursor() {
  PICKTYP& pick = quorbbib().PICKVA;
  const View v = view();
  const int across = static_cast<int>(v.unitsAcross()), down = static_cast<int>(v.unitsDown());
  const int margin = v.units(CURSOR_STEP);
  while (cursorX_ < pick.XSTELLE + margin) pick.XSTELLE = static_cast<int16_t>(pick.XSTELLE - across / 2);
  while (cursorX_ > pick.XSTELLE + across - margin) pick.XSTELLE = static_cast<int16_t>(pick.XSTELLE + across / 2);
  while (cursorY_ < pick.YSTELLE + margin) pick.YSTELLE = static_cast<int16_t>(pick.YSTELLE - down / 2);
  while (cursorY_ > pick.YSTELLE + down - margin) pick.YSTELLE = static_cast<int16_t>(pick.YSTELLE + down / 2);
}

// A new zoom keeps the cursor where it is on the screen.
void WorldScreen::zoom(int by) {
  PICKTYP& pick = quorbbib().PICKVA;
  const int zoom = std::clamp(pick.ZOOMFAKTOR + by, ZOOM_MIN, ZOOM_MAX);
  if (zoom == pick.ZOOMFAKTOR) return;
  const View before = view();
  const int px = before.pixelX(cursorX_), py = before.pixelY(cursorY_);
  pick.ZOOMFAKTOR = static_cast<int16_t>(zoom);
  pick.XSTELLE = static_cast<int16_t>(cursorX_ - px * 16 / zoom);
  pick.YSTELLE = static_cast<int16_t>(cursorY_ - py * 16 / zoom);
  followCursor();
}

void WorldScreen::place() {
  if (chosen_ == nullptr) {
    session_.inTextMode([] { showError("Die Bibliothek hat keine Art: erst ein Quorb laden."); });
    return;
  }
  const sim::Placed placed = session_.world().placeCreature(chosen_, static_cast<int16_t>(cursorX_),
                                                            static_cast<int16_t>(cursorY_), static_cast<int16_t>(heading_));
  if (placed.record == nullptr) {
    session_.inTextMode([&] { showError(placed.problem); });
    return;
  }
  session_.selected() = placed.record->QUORBNUMMER;
  session_.showWorldProblems();
  session_.bar();  // the program key may have come
}

void WorldScreen::placeLamp() {
  session_.world().placeLamp(static_cast<int16_t>(cursorX_), static_cast<int16_t>(cursorY_));
}

// The creature nearest the cursor goes, else the nearest fixed lamp; only within reach.
void WorldScreen::removeAtCursor() {
  sim::Simulation& world = session_.world();
  if (const std::optional<std::size_t> nearest = creatureNear()) {
    world.removeCreature(*nearest);
    selectNear();
    session_.bar();
  } else if (const LAMPZ lamp = lampNear(); lamp != nullptr) {
    world.removeLamp(lamp);
  }
}

// The fixed lamp nearest the cursor, within reach.
LAMPZ WorldScreen::lampNear() const {
  const double reach = view().units(CATCH_PIXELS);
  const auto distance = [&](LAMPZ l) { return std::hypot(l->X - cursorX_, l->Y - cursorY_); };
  LAMPZ lamp = nullptr;
  for (LAMPZ l = quorbbib().LICHT.UNBEWEGT; l != nullptr; l = l->WEITER)
    if (distance(l) <= reach && (lamp == nullptr || distance(l) < distance(lamp))) lamp = l;
  return lamp;
}

// The creature nearest the cursor, within reach; of creatures equally near the last, which is drawn
// on top.
std::optional<std::size_t> WorldScreen::creatureNear() const {
  const sim::Simulation& world = session_.world();
  std::optional<std::size_t> nearest;
  double best = view().units(CATCH_PIXELS);
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const POSITIONSBIBLIOTHEK& r = *world.creature(i).record;
    const double d = std::hypot(r.X - cursorX_, r.Y - cursorY_);
    if (d <= best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

// The creature under the cursor becomes the selected one.
void WorldScreen::selectNear() {
  if (const std::optional<std::size_t> nearest = creatureNear())
    session_.selected() = session_.world().creature(*nearest).record->QUORBNUMMER;
  else session_.selected().reset();
}

void WorldScreen::askHeading() {
  session_.inTextMode([&] {
    int32_t degrees = heading_;
    uint8_t end = 0;
    ZAHL(degrees, 0, 359, "Winkel", end);
    if (end == 2) heading_ = degrees;
  });
}

// The world file's name, asked with the last one's; nothing when the dialog is cancelled.
std::optional<std::string> WorldScreen::askWorldFile(const std::string& title) const {
  NAMEN name = worldName_;
  bool cancelled = false;
  NAM(name, title, cancelled);
  if (cancelled) return std::nullopt;
  return withExtension(name.str());
}

void WorldScreen::loadWorld() {
  session_.inTextMode([&] {
    const std::optional<std::string> path = askWorldFile("Welt laden");
    if (!path) return;
    const std::string problem = session_.load(*path);
    if (!problem.empty()) {
      showError(*path + ", " + problem);
      return;
    }
    worldName_ = *path;
    quorbbib().filedWorld = session_.worldText();
  });
  followCursor();
}

// The name of a file the program keeps for itself is refused, and asked for again; so is one that
// would hide its file (a blank name makes ".WLT") or that holds a character no DOS name holds.
std::optional<std::string> WorldScreen::askWorldFileToSave() const {
  for (;;) {
    std::optional<std::string> path = askWorldFile("Welt sichern");
    if (!path) return path;
    std::string refusal = keptNameRefusal(*path);
    const std::string_view name = DosFiles::splitPath(*path).name;
    if (const std::string problem = DosFiles::nameProblem(name); !problem.empty())
      refusal = "Aus " + std::string(name) + " wird kein Dateiname (" + problem + std::string("): bitte einen anderen Namen wählen."_cp);
    if (refusal.empty()) return path;
    showError(refusal);
  }
}

void WorldScreen::saveWorld() {
  session_.inTextMode([&] {
    const std::optional<std::string> path = askWorldFileToSave();
    if (!path) return;
    // A file that is there is replaced only when the user says so.
    if (const auto found = machine().files.locate(*path);
        found && !askToReplace("Welt", machine().files.listedName(*found) + " gibt es schon."))
      return;
    if (!saveSpeciesBeside(*path)) return;
    const std::string text = session_.worldText();
    const int error = machine().files.replaceFile(*path, std::vector<uint8_t>(text.begin(), text.end()));
    if (error != doserror::NONE) {
      showError(*path + " ist nicht zu schreiben: " + failureReason(error));
      return;
    }
    worldName_ = *path;
    quorbbib().filedWorld = text;
  });
}

// The creature files the world file's lines will look for beside it and not find there (mutants
// never saved), the files not written named in one box: false when another file holds the name of
// one, which the world file would find.
bool WorldScreen::saveSpeciesBeside(const std::string& worldPath) {
  const std::string directory(DosFiles::splitPath(worldPath).directory);
  const CreatureFiles files = unsavedSpeciesFiles(session_.world(), quorbbib().keptSpeciesFiles, directory);
  std::string problems;
  const std::string elsewhere = writeSpeciesFiles(directory, files, [&](const std::string& file, const std::string& why, const std::vector<uint8_t>&) {
    problems += directory + file + " ist nicht geschrieben: " + why + ". ";
  });
  if (!elsewhere.empty()) problems += worldPath + std::string(" ist nicht geschrieben: die Welt fände eine andere Art in "_cp) + elsewhere + ".";
  if (!problems.empty()) showError(problems);
  return elsewhere.empty();
}

View WorldScreen::view() const {
  const PICKTYP& pick = quorbbib().PICKVA;
  return {pick.XSTELLE, pick.YSTELLE, pick.ZOOMFAKTOR};
}

}  // namespace quorb::quorbsim
