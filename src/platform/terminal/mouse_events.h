// The terminal's mouse reports as the mouse driver's events. Pure: the host gives the time and where
// the screen stands, so that every case is testable.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/mouse.h"
#include "platform/terminal/graphics_cells.h"
#include "platform/terminal/key_decoder.h"

namespace quorb {

// A second left press on the same cell within this many milliseconds is a double click.
inline constexpr uint64_t DOUBLE_CLICK_MS = 400;

// Where the program's screen stands in the terminal: the 80 × 25 text screen at an origin, or
// graphics mode over the whole grid.
struct MousePlacement {
  bool graphics = false;
  CellGrid grid{};
  int originColumn = 0, originRow = 0;
};

// The mouse modes switched on where the terminal reports the mouse (button presses, SGR form),
// and their paired switch-off.
inline constexpr const char* MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
inline constexpr const char* MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";

class MouseTranslator {
 public:
  // A left press is a click (or a double click), the wheel turns up or down; releases, motion,
  // the other buttons, presses with Shift, Alt or Ctrl and presses off the program's screen (the
  // border around the text screen) give nothing.
  std::optional<MouseEvent> translate(const MouseReport& report, uint64_t nowMs, const MousePlacement& where);

 private:
  std::optional<MouseReport> lastClick_;
  uint64_t lastClickMs_ = 0;
};

}  // namespace quorb
