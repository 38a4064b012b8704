#include "modules/simulation_screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "model/text.h"
#include "modules/species_saving.h"
#include "modules/world_session.h"
#include "platform/cp437.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/run_time.h"
#include "shell/kept_world.h"
#include "toolkit/dialogs.h"
#include "toolkit/help.h"
#include "toolkit/info.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb::quorbsim {

namespace {

constexpr uint16_t WATCHABLE_PACE = 40;  // ms a tick when PAUSE is 0: 25 ticks a second
constexpr uint16_t SLOWEST_PACE = 10240;

}  // namespace

void noticeBox(std::string_view text) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  const int width = static_cast<int>(text.size()) + 4, column = (80 - width) / 2;
  FENSTER(10, 12);
  drawFrame(column, 10, width, 3, box);
  PRINT(text, column + 2, 11, box);
  machine().console.bell();
  waitForKeyWithClock();
  readKeyPress();
  SCHLIESE(10, 12);
}

WorldSession::WorldSession()
    : q_(quorbbib()), world_({q_, machine().files, editedCreatureOf(q_)}), pace_(q_.PICKVA.PAUSE != 0 ? q_.PICKVA.PAUSE : WATCHABLE_PACE) {
  if (q_.LETZTEWELT.empty() && q_.keptWorldUnread != doserror::NONE) {
    showError(std::string("Die letzte Welt ist nicht zu lesen: ") + sim::readProblem(q_.keptWorldUnread, WORLD_FILE_MOST_BYTES) + ". " +
              KEPT_WORLD_FILE + " bleibt, wie es ist.");
  } else if (!q_.LETZTEWELT.empty()) {
    if (const sim::WorldProblem p = restore(q_.LETZTEWELT); !p.none()) {
      showError("Die letzte Welt ist nicht wieder herzustellen: " + p.message() + ".");
      noticeBox(keepLastWorldAside());
    } else if (q_.LETZTEWELT == q_.restoredWorld) {
      q_.restoredWorld = worldText();  // as the world unchanged is written again
    }
  }
  worldScreen_.centreCursor();
  history_.record(world_);
}

void WorldSession::run() {
  enter(worldScreen_);
  while (!leaving_) {
    if (running_) {
      runSlice();
    } else {
      screen_->present();
      waitWhilePaused();
      handle(readKeyPress());
    }
  }
  toText();
}

// As the main menu waits: the clock runs, the host waits for input between its looks.
void WorldSession::waitWhilePaused() {
  do {
    clock();
  } while (!machine().keyboard.keyWaitingForASecond());
}

// A key is looked for between any two ticks; the picture follows at most every frame interval.
void WorldSession::runSlice() {
  Machine& m = machine();
  if (m.keyboard.keyWaitingNow()) {
    handle(readKeyPress());
    if (!running_) return;
  }
  const uint64_t now = m.host().milliseconds();
  if (pacing_.tickDue(now)) {
    guarded([&] { tick(); });
    pacing_.ticked(now, ticksLeft_ > 0 ? 0 : pace_);  // N ticks run at full speed
  }
  if (!running_) return;
  if (pacing_.pictureDue(now, world_.creatureCount())) {
    screen_->present();
    clock();
    pacing_.pictured(now);
  } else if (pacing_.timeToWait(now)) {
    m.keyboard.keyWaiting();
  }
}

void WorldSession::handle(KeyPress key) {
  guarded([&] {
    if (!sharedCommand(key)) screen_->command(key);
  });
}

// A full heap ends the command or the tick, not the session: the run halts and a box says so.
void WorldSession::guarded(const std::function<void()>& step) {
  if (withinTheHeap(step)) return;
  halt();
  inTextMode(showHeapFull);
}

// Run, halt, one tick, N ticks: the same keys on every screen but the program's own picture.
bool WorldSession::sharedCommand(KeyPress key) {
  if (screen_->wholeScreen()) return false;
  if (!key.extended) return screen_->paceKeys() && paceCommand(key);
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

// < halves the pace of a run, > doubles it up to full speed.
bool WorldSession::paceCommand(KeyPress key) {
  if (key.code != '<' && key.code != '>') return false;
  if (key.code == '<') pace_ = pace_ == 0 ? 1 : static_cast<uint16_t>(std::min<int>(pace_ * 2, SLOWEST_PACE));
  else pace_ = static_cast<uint16_t>(pace_ / 2);
  pacing_.ticked(machine().host().milliseconds(), ticksLeft_ > 0 ? 0 : pace_);
  return true;
}

void WorldSession::askPause() {
  inTextMode([&] {
    int32_t ms = q_.PICKVA.PAUSE;
    uint8_t end = 0;
    ZAHL(ms, 0, 65535, "Pause in ms", end);
    if (end == 2) pace_ = q_.PICKVA.PAUSE = static_cast<uint16_t>(ms);
  });
}

void WorldSession::askTicks() {
  int32_t ticks = 100;
  uint8_t end = 0;
  inTextMode([&] { ZAHL(ticks, 1, 65535, "Anzahl Takte", end); });
  if (end == 2) start(static_cast<uint32_t>(ticks));
}

void WorldSession::start(uint32_t ticks) {
  running_ = true;
  ticksLeft_ = ticks;
  pacing_.start(machine().host().milliseconds());
  bar();
}

void WorldSession::halt() {
  if (!running_) return;
  running_ = false;
  ticksLeft_ = 0;
  bar();
}

void WorldSession::help(uint16_t page) {
  inTextMode([&] { HILFE(page); });
}

// A species mutates from its network: the world reads the network of a library species from its
// creature file before its creatures may divide. One whose file cannot be read does not mutate.
void WorldSession::knowNetworks() {
  if (q_.MUTATIONVAR.EVOLUTIONSART == 0) return;
  for (const sim::SpeciesCount& s : world_.speciesCounts()) {
    if (world_.networks().networkOf(s.species) != nullptr) continue;
    if (withoutNetwork_.contains(s.species)) continue;
    std::string problem;
    if (!knowNetwork(world_, s.species, problem)) withoutNetwork_.insert(s.species);
  }
}

void WorldSession::tick() {
  knowNetworks();
  world_.step(this);
  history_.record(world_);
  const uint32_t now = world_.tick();
  std::erase_if(ghosts_, [&](const Ghost& g) { return g.until < now; });
  if (!creatureNumbered(selected_)) selected_.reset();
  ringNewSounds();
  if (ticksLeft_ > 0 && --ticksLeft_ == 0) halt();
  screen_->ticked();
  if (running_ && world_.alarmReached()) {
    halt();
    screen_->present();
    inTextMode([&] { noticeBox("Alarm: TIMER hat ALARM " + std::to_string(q_.MUTATIONVAR.ALARM) + " erreicht (Takt " + std::to_string(now) + ")."); });
  }
  showWorldProblems();
}

// A loudspeaker that starts to sound rings the bell.
void WorldSession::ringNewSounds() {
  std::vector<uint16_t> sounding = world_.sounding();
  std::sort(sounding.begin(), sounding.end());
  if (sounding.size() > sounding_.size() || std::any_of(sounding.begin(), sounding.end(), [&](uint16_t hz) {
        return !std::binary_search(sounding_.begin(), sounding_.end(), hz);
      }))
    machine().console.bell();
  sounding_ = std::move(sounding);
}

// The protocol file that cannot be written, and mutations that change nothing, are told once.
void WorldSession::showWorldProblems() {
  for (const auto& once : {std::pair{&world_.protocolProblem(), &protocolProblemShown_},
                           std::pair{&world_.mutationProblem(), &mutationProblemShown_}}) {
    const std::string& problem = *once.first;
    if (problem.empty() || *once.second) continue;
    *once.second = true;
    inTextMode([&] { showError(problem + "."); });
  }
}

// Before the dead leave the world: they stay a few ticks as grey discs.
void WorldSession::tickEnded(const sim::Simulation& world) {
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const sim::Creature& c = world.creature(i);
    if (c.record->TOD && c.body) ghosts_.push_back({c.x, c.y, c.heading, world.tick() + GHOST_TICKS});
  }
}

// ---- The screen ----

void WorldSession::enter(SimulationScreen& screen) {
  screen_ = &screen;
  if (screen.graphical() && toGraphics()) {
    machine().screen.clear(q_.PICKVA.TEXT[2]);
  } else {
    toText();
    machine().console.clrscr();
  }
  bar();
  screen.entered();
  screen.present();
}

void WorldSession::bar() {
  if (screen_->wholeScreen()) return;
  KeyBar keys{"", {" Hilfe        ", running_ ? " Halt         " : " Start        ", " Schritt      ", " Takte        "}};
  screen_->label(keys);
  showKeyBar(keys);
  clock();
  if (graphics_) mirrorTextRows(0, 2);
}

// The clock of row 0; in graphics mode its text is shown anew when it has changed.
void WorldSession::clock() {
  if (screen_->wholeScreen()) return;
  DATUMUHRZEIT();
  if (!graphics_) return;
  std::array<uint8_t, 160> row{};
  machine().screen.copyRowOut(0, row.data());
  if (row == clockRow_) return;
  clockRow_ = row;
  mirrorTextRows(0, 0);
}

bool WorldSession::toGraphics() {
  if (graphics_) return true;
  if (graphicsRefused_) return false;
  bool failed = false;
  GRA(failed);
  graphicsRefused_ = failed;
  graphics_ = !failed;
  clockRow_ = {};
  return graphics_;
}

void WorldSession::toText() {
  if (!graphics_) return;
  leaveGraphicsMode();
  graphics_ = false;
}

// A tick of eight or more places takes its room from the blanks between the fields (the lines end
// in a blank, which stays before the run's state).
void WorldSession::statusLine(const std::string& line) {
  PRINT(padded(squeezed(line, STATUS_WIDTH), STATUS_WIDTH) + std::string(running_ ? "läuft     "_cp : "angehalten"), 0, STATUS_ROW,
        q_.PICKVA.TEXT[2]);
}

std::string WorldSession::tickStatus() const { return tickText(world_.tick()); }

std::string WorldSession::countsStatus(std::size_t species) const { return countsText(world_.tick(), world_.creatureCount(), species); }

// ---- The world ----

std::string WorldSession::load(const std::string& path) {
  sim::WorldDescription description;
  if (const sim::WorldProblem p = sim::readWorldFile(world_.files(), path, description); !p.none()) return p.message();
  // A file refused once the world was emptied for it: the world is made again from its text, the
  // species it made (which left the library with it) from the files they would have. Without room
  // for those the world is not emptied.
  const std::optional<CreatureFiles> own = evolvedSpeciesFiles(world_);
  if (!own) return "der Speicher ist voll";
  const std::string before = worldText();
  std::string problem;
  try {
    problem = sim::makeWorldOfFile(world_, description, path).problem.message();
  } catch (const HeapFull&) {
    problem = "der Speicher ist voll";
  }
  if (!problem.empty()) {
    restore(before, *own);
    return problem;
  }
  halt();
  ghosts_.clear();
  selected_.reset();
  return {};
}

// Makes the world from world-file text; a world that cannot be made again stays empty. A species
// without a file finds the one `own` holds for it, else its file beside the kept world, else the one
// kept for it when the world was left.
sim::WorldProblem WorldSession::restore(const std::string& text, const CreatureFiles& own) {
  sim::WorldDescription description;
  sim::WorldMade made;
  made.problem = sim::parseWorld(text, description);
  const sim::SpeciesFileReader kept = sim::withKeptFiles(sim::speciesFilesIn(world_.files(), keptDirectory()), q_.keptSpeciesFiles);
  const sim::SpeciesFileReader files = [&](const std::string& fileName, std::string& reason) -> std::optional<std::vector<uint8_t>> {
    if (const auto found = own.find(UPWORT(fileName)); found != own.end()) return found->second;
    return kept(fileName, reason);
  };
  if (made.problem.none()) made = sim::makeWorld(world_, description, files, true);
  if (!made.problem.none()) world_.clear();
  return made.problem;
}

std::optional<std::size_t> WorldSession::creatureNumbered(std::optional<uint16_t> number) const {
  if (!number) return std::nullopt;
  return world_.indexOfNumber(*number);
}

std::optional<std::size_t> WorldSession::programCreature() const {
  if (const auto i = creatureNumbered(selected_); i && !world_.creature(*i).body) return i;
  for (std::size_t i = 0; i < world_.creatureCount(); ++i)
    if (!world_.creature(i).body) return i;
  return std::nullopt;
}

void SIMULATION() {
  QUORBBIB& q = quorbbib();
  FENSTER(0, 24);
  {
    WorldSession session;
    const auto keepWorld = [&] { quorb::keepWorld(session.worldText(), unsavedSpeciesFiles(session.world(), q.keptSpeciesFiles, keptDirectory())); };
    try {
      session.run();
    } catch (const ProgramEnd&) {
      // A terminating signal ends the program as leaving does: the world is kept too.
      if (RunTime::pendingSignal() != 0) keepWorld();
      throw;
    }
    keepWorld();
  }
  SCHLIESE(0, 24);
  // Behind the menu, the edited network as the editor shows it.
  runEditor(1);
}

}  // namespace quorb::quorbsim
