// The BIOS keyboard buffer: ordinary keys are one code, extended keys the code 0 then a scan code
// (the codes: platform/key_codes.h).
#pragma once

#include <cstdint>
#include <deque>

namespace quorb {

class Machine;

class Keyboard {
 public:
  explicit Keyboard(Machine& machine) : machine_(machine) {}

  // Whether a code is waiting. Asks the host first, which may wait a few milliseconds for input.
  bool keyWaiting();
  // The same, letting the host wait up to the clock's next second.
  bool keyWaitingForASecond();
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
