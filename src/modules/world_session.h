// The simulation session the screens share: the world and its run (pacing, the keys of every
// screen), the status line, the mode of the screen, and which screen is shown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/state.h"
#include "modules/run_pacing.h"
#include "modules/simulation_screens.h"
#include "modules/species_history.h"
#include "modules/world_picture.h"
#include "platform/cp437.h"
#include "simulation/simulation.h"
#include "simulation/world_file.h"
#include "toolkit/status_line.h"

namespace quorb::quorbsim {

inline constexpr int STATUS_ROW = 3, HINT_ROW = 24;
inline constexpr std::string_view BACK_TO_THE_WORLD = "zurück zur Welt"_cp;

// A box in rows 10 to 12 until a key is pressed; the key is read.
void noticeBox(std::string_view text);

class WorldSession : public sim::TickObserver {
 public:
  WorldSession();
  void run();
  // The world as it is left, for the next start.
  std::string worldText() const { return sim::worldFileText(world_); }

  // ---- For the screens ----
  sim::Simulation& world() { return world_; }
  const sim::Simulation& world() const { return world_; }
  SpeciesHistory& history() { return history_; }
  const std::vector<Ghost>& ghosts() const { return ghosts_; }
  // The selected creature's QUORBNUMMER.
  std::optional<uint16_t>& selected() { return selected_; }
  bool graphics() const { return graphics_; }
  uint16_t pace() const { return pace_; }
  void leave() { leaving_ = true; }

  WorldScreen& worldScreen() { return worldScreen_; }
  NetworkScreen& networkScreen() { return networkScreen_; }
  ProgramPanelScreen& programScreen() { return programScreen_; }
  ProgramPictureScreen& pictureScreen() { return pictureScreen_; }
  SpeciesScreen& speciesScreen() { return speciesScreen_; }

  void enter(SimulationScreen& screen);
  void bar();
  void halt();
  void toText();
  // A dialog of the text screen over the screen shown: the bar, the status line and the hints
  // stay around it; the screen is drawn again afterwards.
  template <class Dialog>
  void inTextMode(Dialog dialog) {
    const bool wasGraphics = graphics_;
    toText();
    dialog();
    if (wasGraphics) enter(*screen_);
  }
  void help(uint16_t page);
  void askPause();
  void showWorldProblems();

  // The line below the bar: `line` squeezed and cut or filled to STATUS_WIDTH, then whether the world
  // runs.
  void statusLine(const std::string& line);
  // The tick, with a blank before it however large it grows.
  std::string tickStatus() const;
  // countsText of the world (creatures and species up to 65535).
  std::string countsStatus(std::size_t species) const;

  // A world file read into the world; the problem, or empty when it was read. A refused file
  // leaves the world as it was.
  std::string load(const std::string& path);
  std::optional<std::size_t> creatureNumbered(std::optional<uint16_t> number) const;
  // The program the program screen shows: the selected creature when it is a program, else the
  // first program of the world.
  std::optional<std::size_t> programCreature() const;

 private:
  void waitWhilePaused();
  void runSlice();
  void handle(KeyPress key);
  void guarded(const std::function<void()>& step);
  bool sharedCommand(KeyPress key);
  bool paceCommand(KeyPress key);
  void start(uint32_t ticks);
  void askTicks();
  void tick();
  void knowNetworks();
  void ringNewSounds();
  void tickEnded(const sim::Simulation& world) override;
  void clock();
  bool toGraphics();
  sim::WorldProblem restore(const std::string& text, const CreatureFiles& own = {});

  QUORBBIB& q_;
  sim::Simulation world_;
  bool graphics_ = false, graphicsRefused_ = false;
  bool running_ = false, leaving_ = false;
  bool protocolProblemShown_ = false, mutationProblemShown_ = false;
  uint32_t ticksLeft_ = 0;  // 0: no end
  RunPacing pacing_;
  uint16_t pace_;  // ms a tick of a run without end
  std::optional<uint16_t> selected_;
  std::vector<Ghost> ghosts_;
  std::unordered_set<const STAMMBIBLIOTHEK*> withoutNetwork_;
  SpeciesHistory history_;
  std::vector<uint16_t> sounding_;
  std::array<uint8_t, 160> clockRow_{};

  WorldScreen worldScreen_{*this};
  NetworkScreen networkScreen_{*this};
  ProgramPanelScreen programScreen_{*this};
  ProgramPictureScreen pictureScreen_{*this};
  SpeciesScreen speciesScreen_{*this};
  SimulationScreen* screen_ = &worldScreen_;
};

}  // namespace quorb::quorbsim
