// The mouse, as a mouse driver gives it to the program: the host reports presses, double clicks and
// the wheel where the terminal has a mouse, and puts the key code key::MOUSE (0 and 254, no PC key)
// into the keyboard buffer, so that every loop waiting for a key wakes up. The program reads the
// event with the key; a loop that does not know the code passes it over like any other.
#pragma once

#include <cstdint>
#include <optional>

namespace quorb {

struct MouseEvent {
  enum class Kind : uint8_t { CLICK, DOUBLE_CLICK, WHEEL_UP, WHEEL_DOWN };
  Kind kind = Kind::CLICK;
  int column = 0, row = 0;  // the cell of the 80 × 25 text screen
  int x = 0, y = 0;         // the pixel of the graphics screen under the cell's middle
  bool operator==(const MouseEvent&) const = default;
};

class Mouse {
 public:
  // The host's report; the latest wins.
  void report(const MouseEvent& event) { latest_ = event; }
  // The event that came with the key just read; nothing when it has been taken already.
  std::optional<MouseEvent> take() {
    std::optional<MouseEvent> event = latest_;
    latest_.reset();
    return event;
  }

 private:
  std::optional<MouseEvent> latest_;
};

}  // namespace quorb
