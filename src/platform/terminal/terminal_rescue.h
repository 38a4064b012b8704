// Gives the terminal back when the program ends without TerminalHost::stop(): exit(), an uncaught
// exception (std::terminate) or a fatal signal (crash).
#pragma once

#include <string>

#include <termios.h>

namespace quorb::terminal_rescue {

// From now on `restore` runs on exit() and std::terminate. A fatal signal, where curses may not be
// called, puts back `original` terminal modes on `fd` and writes `resetBytes` (leave the alternate
// screen, plain attributes, cursor visible), then lets the signal take its usual course.
void arm(void (*restore)(), int fd, const termios& original, std::string resetBytes);
// Undoes arm(); called by the orderly stop.
void disarm();

}  // namespace quorb::terminal_rescue
