// Tests of the simulation: species built from small networks (translated as the editor's would be)
// or from a hand-made program stream, and a world to run them in.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulation/simulation.h"
#include "support/machine_fixture.h"

namespace quorb::test {

struct NetNeurode {
  uint8_t threshold;
  int16_t x, y;
};
struct NetArrow {
  int16_t x, y, xe, ye;
  bool exciting = true;
};
struct NetItem {
  ARTEN art;
  std::string name;
  int16_t x = 0, y = 0;
  int16_t awinkel = 0, ewinkel = 359;  // DIODE, LICH
  uint16_t nummer = 0;                 // POR, PORTAUS, LAUT
  std::optional<uint16_t> wire = {};   // AN_AUS of a hand-made program
};
struct Net {
  std::string name = "TEST";
  bool creature = true;
  std::vector<NetNeurode> neurodes = {};
  std::vector<NetArrow> arrows = {};
  std::vector<NetItem> items = {};
  std::vector<uint8_t> program = {};  // hand-made stream in place of the translation
};

// A new library species from the network, translated (or given its hand-made program); its network
// stays in EDITIERE until the next species is made.
STAMMZ buildSpecies(const Net& net);
// The creature file of the network, made in a program state of its own.
std::vector<uint8_t> creatureFileOf(const Net& net);

class SimulationFixture : public MachineFixture {
 protected:
  SimulationFixture();
  ~SimulationFixture() override;

  STAMMZ species(const Net& net);
  POSITZ place(STAMMZ s, int16_t x, int16_t y, int16_t heading = 0, std::optional<int32_t> energy = {});
  void run(int ticks);

  // The actor events of the run so far, as "tick name state".
  std::vector<std::string> actorLog;

  std::unique_ptr<sim::Simulation> world;
};

// The screen of the world's programs as a generated program's --screen writes it: 25 rows, glyphs as
// UTF-8, trailing blanks cut.
std::string programScreenText(const sim::ProgramScreen& screen);

// Items and arrows for the classic vehicles: two diodes looking front-left (350..90) and front-right
// (270..10), both seeing straight ahead, and two motors; `crossed` wires each eye to the opposite motor. Inhibiting vehicles drive
// each motor from a neurode of threshold 0 that the eye inhibits.
Net vehicle(bool crossed, bool exciting);

}  // namespace quorb::test
