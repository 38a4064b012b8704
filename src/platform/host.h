// What plugs in under the machine: a real terminal, or the scripted machine of the tests.
#pragma once

#include <chrono>
#include <cstdint>

namespace quorb {

class Machine;

struct DateTime {
  uint16_t year = 1990;
  uint8_t month = 1, day = 1;
  uint8_t weekday = 1;  // 0 = Sunday
  uint8_t hour = 0, minute = 0, second = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // Brings the display up to date and moves waiting input into the machine's keyboard. With `wait`
  // and nothing waiting, it may block for a short interval (some milliseconds) first.
  virtual void pump(Machine& machine, bool wait) = 0;
  // As pump with `wait`, for a screen whose only change is its clock: it may block until the
  // clock's next second, unless a key, a signal or a size change comes sooner.
  virtual void pumpUntilNextSecond(Machine& machine) { pump(machine, true); }
  virtual DateTime now() = 0;
  virtual void bell() = 0;
  // Whether this host can show the graphics framebuffer.
  virtual bool showsGraphics() const { return false; }
  // A steady clock in milliseconds, for pacing what runs between keys.
  virtual uint64_t milliseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  }
};

}  // namespace quorb
