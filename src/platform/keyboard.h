// The BIOS keyboard buffer: ordinary keys are one code, extended keys the code 0 then a scan code.
#pragma once

#include <cstdint>
#include <deque>

namespace quorb {

class Machine;

namespace scan {
inline constexpr uint8_t F1 = 59, F10 = 68;
inline constexpr uint8_t SHIFT_F1 = 84, CTRL_F1 = 94, ALT_F1 = 104;
inline constexpr uint8_t HOME = 71, UP = 72, PGUP = 73, LEFT = 75, RIGHT = 77, END = 79, DOWN = 80,
                         PGDN = 81, INS = 82, DEL = 83;
}  // namespace scan

class Keyboard {
 public:
  explicit Keyboard(Machine& machine) : machine_(machine) {}

  // Whether a code is waiting. Asks the host first, which may wait a few milliseconds for input.
  bool keyWaiting();
  // Whether a code is waiting, without letting the host wait for input first.
  bool keyWaitingNow();
  // The next code; waits for one.
  uint8_t readCode();
  // The next key: its code, or the second code of an extended key; waits for one.
  uint8_t readKey() {
    const uint8_t code = readCode();
    return code == 0 ? readCode() : code;
  }

  // Used by the host.
  void pushCode(uint8_t code) { queue_.push_back(code); }
  void pushExtended(uint8_t scanCode) {
    queue_.push_back(0);
    queue_.push_back(scanCode);
  }
  bool empty() const { return queue_.empty(); }
  void clear() { queue_.clear(); }

 private:
  Machine& machine_;
  std::deque<uint8_t> queue_;
};

}  // namespace quorb
