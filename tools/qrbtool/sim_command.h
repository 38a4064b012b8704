// qrbtool sim: a world file run without a terminal, with CSV of the creatures, actors and wires.
#pragma once

namespace quorb::tool {

// argv[0] is "sim". Returns the exit code: 0, 1 for wrong options, a refused world or a file that
// cannot be written.
int simCommand(int argc, char** argv);

extern const char* const SIM_HELP;

}  // namespace quorb::tool
