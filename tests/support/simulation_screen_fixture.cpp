/*
 * Prepares runs of the whole program on a creature that drives without input. The constructor
 * writes FAHRER.QRB first; a test then queues keys and checks on the host through press, then and
 * leave, and run starts the program that takes them, so the script must be complete before run is
 * called.
 */
#include "support/simulation_screen_fixture.h"

#include "platform/machine.h"
#include "toolkit/keys.h"

namespace quorb::test {

Net driver() {
  Net net;
  net.name = "FAHRER";
  // The threshold comes first, then x and y: both have threshold 0.
  net.neurodes = {{0, 0, 0}, {0, 0, 1}};
  net.items = {{ARTEN::MOTOR, "LINKS", 1, 0}, {ARTEN::MOTOR, "RECHTS", 1, 1}};
  net.arrows = {{0, 0, 1, 0}, {0, 1, 1, 1}};
  return net;
}

SimulationScreenFixture::SimulationScreenFixture() {
  machine->graphics.hostShowsGraphics = true;
  writeFile("FAHRER.QRB", creatureFileOf(driver()));
}

void SimulationScreenFixture::then(std::function<void()> check) { host.idle(1).then(std::move(check)); }

void SimulationScreenFixture::press(uint8_t scanCode, int times) {
  for (int i = 0; i < times; ++i) host.extended(scanCode);
}

void SimulationScreenFixture::leave() { host.key(key::ESC).key(key::ESC).type("J"); }

int SimulationScreenFixture::run(const std::string& creature) { return runQuorb({creature}); }

std::vector<std::string> SimulationScreenFixture::graphicsTexts() const {
  std::vector<std::string> out;
  for (const auto& t : machine->graphics.pageTexts(0)) out.push_back(t.text);
  return out;
}

}  // namespace quorb::test
