// The main program: start-up in its fixed order, the main menu, leaving, the exit procedure.
#pragma once

#include <string>
#include <vector>

namespace quorb {

// Runs the program on the current machine and state, exit procedures included. `parameters` are the
// command-line parameters in code page 437. Returns the exit code.
int QUORB(const std::vector<std::string>& parameters);

// The exit code when the edited creature, or the kept world, could not be saved to its file at the
// end (it went to a rescue copy).
inline constexpr int EXIT_CREATURE_NOT_SAVED = 2;

void MYEXITPROC();

// The entry points of the overlay modules.
void SIMULATION();
void OPTIONEN();
void MACHEPROGRAMM();

}  // namespace quorb
