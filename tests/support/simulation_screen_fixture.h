// Scenario tests of the F5 screens: the real program with QUORB.OVR, graphics shown by the host, a
// vehicle that always drives, and the keys the screens take.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/simulation_fixture.h"

namespace quorb::test {

// Two neurodes that fire on every tick, each driving one motor: both wheels drive.
Net driver();

class SimulationScreenFixture : public ProgramFixture {
 protected:
  SimulationScreenFixture();

  // Runs `check` once the keys before it are handled, while the program waits for the next one.
  void then(std::function<void()> check);
  void press(uint8_t scanCode, int times = 1);
  // Esc out of the simulation, Esc at the main menu, J.
  void leave();
  int run(const std::string& creature);
  // The texts drawn on the graphics page, in code page 437.
  std::vector<std::string> graphicsTexts() const;
};

}  // namespace quorb::test
