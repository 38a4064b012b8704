// The scripted machine of the tests: keys come from a script, the clock is fixed, the bell counts.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/mouse.h"

namespace quorb {

// The program waited for a key after the script's last step.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out while the program waits for a key") {}
};

class ScriptedHost : public Host {
 public:
  // Each ordinary character of the code page 437 text is one keystroke.
  ScriptedHost& type(std::string_view cp437Text);
  ScriptedHost& key(uint8_t code);
  ScriptedHost& extended(uint8_t scanCode);
  // A mouse event as the terminal host reports it, with its key code.
  ScriptedHost& mouse(const MouseEvent& event);
  // The host answers "no key" this many times before the next step.
  ScriptedHost& idle(int passes);
  // The host runs this when the script reaches it (for example, to raise a signal).
  ScriptedHost& then(std::function<void()> action);
  // The host answers "no key" until `ready` holds (asked at every pump), for the end of work that
  // polls the keyboard while it runs for a time the script cannot know. After UNTIL_MOST_PUMPS
  // pumps without it the script counts as run out.
  ScriptedHost& until(std::function<bool()> ready);

  void pump(Machine& machine, bool wait) override;
  void pumpUntilNextSecond(Machine& machine) override {
    ++secondWaits_;
    pump(machine, true);
  }
  DateTime now() override { return clock; }
  void bell() override { ++bells; }
  // The clock stands still but for MS_PER_PUMP milliseconds at every pump, as if each poll took that long.
  uint64_t milliseconds() override { return millis; }

  bool scriptDone() const { return steps_.empty(); }
  // Number of pump calls so far.
  long pumps() const { return pumps_; }
  // Of them, the waits that may last to the clock's next second.
  long secondWaits() const { return secondWaits_; }

  DateTime clock{1994, 3, 17, 4, 9, 5, 7};
  static constexpr uint64_t MS_PER_PUMP = 10;
  static constexpr int UNTIL_MOST_PUMPS = 100000;
  uint64_t millis = 0;
  int bells = 0;

 private:
  struct Step {
    enum class Kind { Code, Extended, Idle, Action, Until, Mouse } kind;
    uint8_t value = 0;
    int count = 0;
    std::function<void()> action;
    std::function<bool()> ready;
    MouseEvent event{};
  };
  std::deque<Step> steps_;
  long pumps_ = 0;
  long secondWaits_ = 0;
};

}  // namespace quorb
