// The screens of the simulation, each with its keys and its drawing, over the world session they
// share (world_session.h): the world view, the network display, the program's panel and its own
// picture, the picture of species over time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/state.h"
#include "modules/program_screen.h"
#include "modules/world_picture.h"
#include "simulation/simulation.h"
#include "toolkit/keys.h"

namespace quorb::quorbsim {

class WorldSession;

// One screen of the simulation: what it shows and the keys the session leaves to it. The session
// shows one at a time and asks it through these.
class SimulationScreen {
 public:
  explicit SimulationScreen(WorldSession& session) : session_(session) {}
  virtual ~SimulationScreen() = default;
  SimulationScreen(const SimulationScreen&) = delete;
  SimulationScreen& operator=(const SimulationScreen&) = delete;

  // Shown in graphics mode where the machine has it.
  virtual bool graphical() const { return false; }
  // Covers the text screen: no bar, no clock, no keys of the session.
  virtual bool wholeScreen() const { return false; }
  // < and > set the pace (where the keys do not go to a program).
  virtual bool paceKeys() const { return true; }
  // The title and the labels from F5 on; the session's own come first.
  virtual void label(KeyBar& bar) const = 0;
  // Once when the screen is entered, before the first present.
  virtual void entered() {}
  virtual void present() = 0;
  // After each tick of the world.
  virtual void ticked() {}
  virtual void command(KeyPress key) = 0;

 protected:
  WorldSession& session_;
};

// Where creatures and lamps are placed, about a cursor, and the world runs.
class WorldScreen : public SimulationScreen {
 public:
  explicit WorldScreen(WorldSession& session);
  // The cursor in the middle of the world's borders, in view.
  void centreCursor();
  bool graphical() const override { return true; }
  void label(KeyBar& bar) const override;
  void present() override;
  void command(KeyPress key) override;

 private:
  void status();
  void functionKey(uint8_t code);
  bool cursorKey(uint8_t code);
  void characterKey(KeyPress key);
  void evolution();
  void saveSpecies();
  void moveCursor(int dx, int dy);
  void mouse();
  void followCursor();
  void zoom(int by);
  void place();
  void placeLamp();
  void removeAtCursor();
  LAMPZ lampNear() const;
  std::optional<std::size_t> creatureNear() const;
  void selectNear();
  void askHeading();
  std::optional<std::string> askWorldFile(const std::string& title) const;
  std::optional<std::string> askWorldFileToSave() const;
  void loadWorld();
  void saveWorld();
  bool saveSpeciesBeside(const std::string& worldPath);
  View view() const;

  STAMMZ chosen_ = nullptr;
  int cursorX_ = 0, cursorY_ = 0, heading_ = 0;
  std::string worldName_ = "WELT";
};

// The editor's display of the edited species' first creature, its arrows firing as the world runs.
class NetworkScreen : public SimulationScreen {
 public:
  using SimulationScreen::SimulationScreen;
  void label(KeyBar& bar) const override;
  void entered() override { show(4); }
  void present() override { status(); }
  void ticked() override { show(3); }
  void command(KeyPress key) override;

 private:
  void show(uint8_t aufgabe);
  void status();
  bool moveView(uint8_t code);
};

// A program's inputs and outputs; every key but the screen's own goes to the program.
class ProgramPanelScreen : public SimulationScreen {
 public:
  using SimulationScreen::SimulationScreen;
  bool paceKeys() const override { return false; }
  void label(KeyBar& bar) const override;
  void present() override;
  void command(KeyPress key) override;

 private:
  void status();
  void setInput();
  std::vector<IoGroup> settableInputs(std::size_t creature) const;

  std::size_t input_ = 0;  // the selected settable input
};

// The program's own BILD texts; every key but Esc goes to the program.
class ProgramPictureScreen : public SimulationScreen {
 public:
  using SimulationScreen::SimulationScreen;
  bool wholeScreen() const override { return true; }
  void label(KeyBar&) const override {}
  void present() override;
  void command(KeyPress key) override;
};

// The living species over time.
class SpeciesScreen : public SimulationScreen {
 public:
  using SimulationScreen::SimulationScreen;
  bool graphical() const override { return true; }
  void label(KeyBar& bar) const override;
  void present() override;
  void command(KeyPress key) override;

 private:
  void status();
};

}  // namespace quorb::quorbsim
