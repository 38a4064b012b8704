// QUORB.OVR: the simulation, options and program-generator modules, entered through their entry
// points. They work on the program's shared state and its toolkit. The options screen is in
// options.cpp, the simulation's in simulation_screen.cpp; the program generator is not part of this
// version.
#include <string>
#include <string_view>

#include "model/state.h"
#include "modules/options.h"
#include "modules/simulation_screen.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace {

using namespace quorb;

// A framed box saying that the module is not part of this version; any key closes it.
void notInThisVersion(std::string_view module) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  constexpr int COLUMN = 19;
  FENSTER(10, 14);
  PRINT(frameRow("╔"_cp, "═"_cp, 40, "╗"_cp), COLUMN, 10, box);
  PRINT(" " + std::string(module) + " ", COLUMN + 20 - static_cast<int>(module.size() + 2) / 2, 10, box);
  PRINT("║ Dieses Modul ist in dieser Version     ║"_cp, COLUMN, 11, box);
  PRINT("║ von Quorb nicht enthalten.             ║"_cp, COLUMN, 12, box);
  PRINT("║ Weiter mit einer beliebigen Taste.     ║"_cp, COLUMN, 13, box);
  PRINT(frameRow("╚"_cp, "═"_cp, 40, "╝"_cp), COLUMN, 14, box);
  waitForKeyWithClock();
  machine().keyboard.readKey();
  SCHLIESE(10, 14);
}

}  // namespace

extern "C" {
void SIMULATION() { quorb::quorbsim::SIMULATION(); }
void OPTIONEN() { quorb::quorbopt::OPTIONEN(); }
void MACHEPROGRAMM() { notInThisVersion("Programm"); }
}
