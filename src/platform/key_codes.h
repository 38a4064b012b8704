// The PC's key codes as the keyboard buffer holds them: an ordinary key is its character code, an
// extended key the code 0 followed by the code named here (its scan code).
#pragma once

#include <cstdint>

namespace quorb::key {

// Ordinary keys.
inline constexpr uint8_t BACKSPACE = 8, TAB = 9, ENTER = 13, ESC = 27;

// Extended keys: function keys, alone and with Shift, Ctrl and Alt.
inline constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
                         F10 = 68;
inline constexpr uint8_t SHIFT_F1 = 84, SHIFT_F9 = 92, SHIFT_F10 = 93;
inline constexpr uint8_t CTRL_F1 = 94, CTRL_F10 = 103;
inline constexpr uint8_t ALT_F1 = 104, ALT_F10 = 113;
inline constexpr uint8_t F11 = 133, F12 = 134, SHIFT_F11 = 135, SHIFT_F12 = 136, CTRL_F11 = 137, CTRL_F12 = 138,
                         ALT_F11 = 139, ALT_F12 = 140;
// The n-th function key (1 to 10) of each row.
constexpr uint8_t functionKey(int n) { return static_cast<uint8_t>(F1 + n - 1); }
constexpr uint8_t shiftFunctionKey(int n) { return static_cast<uint8_t>(SHIFT_F1 + n - 1); }
constexpr uint8_t ctrlFunctionKey(int n) { return static_cast<uint8_t>(CTRL_F1 + n - 1); }
constexpr uint8_t altFunctionKey(int n) { return static_cast<uint8_t>(ALT_F1 + n - 1); }

// Extended keys: the cursor block, alone (Shift gives the same codes), with Ctrl and with Alt.
inline constexpr uint8_t HOME = 71, UP = 72, PGUP = 73, LEFT = 75, RIGHT = 77, END = 79, DOWN = 80, PGDN = 81,
                         INS = 82, DEL = 83;
inline constexpr uint8_t CTRL_LEFT = 115, CTRL_RIGHT = 116, CTRL_END = 117, CTRL_PGDN = 118, CTRL_HOME = 119,
                         CTRL_PGUP = 132, CTRL_UP = 141, CTRL_DOWN = 145, CTRL_INS = 146, CTRL_DEL = 147;
inline constexpr uint8_t ALT_HOME = 151, ALT_UP = 152, ALT_PGUP = 153, ALT_LEFT = 155, ALT_RIGHT = 157,
                         ALT_END = 159, ALT_DOWN = 160, ALT_PGDN = 161, ALT_INS = 162, ALT_DEL = 163;

// Not a PC key: the mouse driver's event (platform/mouse.h).
inline constexpr uint8_t MOUSE = 254;

// Extended keys: Shift+Tab, and Alt with a letter or digit (rows Q…P, A…L, Z…M; digits 1…9, 0).
inline constexpr uint8_t SHIFT_TAB = 15;
inline constexpr uint8_t ALT_Q = 16, ALT_A = 30, ALT_Z = 44, ALT_1 = 120, ALT_0 = 129;

}  // namespace quorb::key
