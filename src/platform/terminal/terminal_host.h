// The terminal front end (ncursesw): shows the text memory (or, in graphics mode, the graphics
// framebuffer) in a real terminal and turns the terminal's key sequences into BIOS key codes.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace quorb {

class TerminalHost : public Host {
 public:
  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes over the terminal. False, with a message for the user, when it cannot.
  bool start(std::string& error);
  // Gives the terminal back in its normal state; safe to call more than once, and on every end.
  void stop();

  void pump(Machine& machine, bool wait) override;
  void pumpUntilNextSecond(Machine& machine) override;
  DateTime now() override;
  void bell() override;
  // True once started: a machine made on a started host can enter graphics mode.
  bool showsGraphics() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorb
