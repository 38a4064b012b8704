// The main program: start-up in its fixed order, the main menu, leaving, the exit procedure.
#pragma once

#include <string>
#include <vector>

namespace quorb {

// Runs the program on the current machine and state, exit procedures included. `parameters` are the
// command-line parameters in code page 437. Returns the exit code.
int QUORB(const std::vector<std::string>& parameters);

void MYEXITPROC();

// The entry points of the overlay modules.
void SIMULATION();
void OPTIONEN();
void MACHEPROGRAMM();

}  // namespace quorb
