// QUORB.OVR: the simulation, options and program-generator modules, entered through their entry
// points. They work on the program's shared state and its toolkit: the simulation's screens are in
// simulation_screen.cpp, the options screen in options.cpp, the program generator in
// program_generator.cpp.
#include "modules/options.h"
#include "modules/program_generator.h"
#include "modules/simulation_screen.h"
#include "shell/overlay_stamp.h"

// The module's descriptor, and its stamp once more in a section of its own, where the program reads
// it from the file before loading it.
extern "C" {
extern const quorb::OverlayStamp QUORB_OVERLAY_STAMP;
__attribute__((section(".quorb_stamp"), used)) const quorb::OverlayStamp QUORB_OVERLAY_STAMP = quorb::OVERLAY_STAMP;
extern const quorb::OverlayDescriptor QUORB_OVERLAY;
const quorb::OverlayDescriptor QUORB_OVERLAY = {quorb::OVERLAY_STAMP, quorb::quorbsim::SIMULATION, quorb::quorbopt::OPTIONEN,
                                             quorb::quorbprg::MACHEPROGRAMM};
}
