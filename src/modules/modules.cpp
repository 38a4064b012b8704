// QUORB.OVR: the simulation, options and program-generator modules, entered through their entry
// points. They work on the program's shared state and its toolkit: the simulation's session is in
// simulation_screen.cpp (its screens are declared in simulation_screens.h), the options screen in
// options.cpp, the program generator in program_generator.cpp.
#include "modules/options.h"
#include "modules/program_generator.h"
#include "modules/simulation_screen.h"
#include "platform/overlay.h"

// The module's descriptor, looked up by the program once the file has passed its checks.
extern "C" {
extern const quorb::OverlayDescriptor QUORB_OVERLAY;
const quorb::OverlayDescriptor QUORB_OVERLAY = {quorb::quorbsim::SIMULATION, quorb::quorbopt::OPTIONEN,
                                             quorb::quorbprg::MACHEPROGRAMM};
}
