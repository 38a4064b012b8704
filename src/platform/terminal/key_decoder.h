// Turns the bytes a terminal sends for key presses into BIOS key codes. Pure: the caller reads the
// terminal and the clock, and says when input has paused (timeOut), so every case is testable.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorb {

// An Esc with nothing after it for this long is the Esc key, not the start of a sequence.
inline constexpr std::chrono::milliseconds ESCAPE_DELAY{20};

// Terminal families whose function-key sequences differ. tmux, screen and rxvt send what xterm sends.
enum class TerminalFamily { Xterm, Linux };

// The family of a TERM value: "linux…" is the Linux console, everything else xterm-like.
TerminalFamily terminalFamily(std::string_view term);

// One entry of the keyboard buffer: an ordinary character, or an extended key (0 then scan code).
struct BiosKey {
  uint8_t code = 0;  // the code page 437 character, or the scan code of an extended key
  bool extended = false;
  bool operator==(const BiosKey&) const = default;
};

// The codes as the keyboard buffer holds them: an extended key is 0 followed by its scan code.
std::vector<uint8_t> biosCodes(const std::vector<BiosKey>& keys);

// The keys a terminal sends as sequences.
enum class NamedKey : uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del, BackTab,
};

// Modifier bits, as in xterm's modifier parameter minus one.
namespace modifier {
inline constexpr uint8_t SHIFT = 1, ALT = 2, CTRL = 4, META = 8;
}

struct KeyPress {
  NamedKey key = NamedKey::F1;
  uint8_t modifiers = 0;
  bool operator==(const KeyPress&) const = default;
};

// The BIOS code of a key press. With several modifiers the PC's own order decides: Alt, then Ctrl,
// then Shift (Ctrl+Shift+F1 is Ctrl+F1, Ctrl+Alt+F1 is Alt+F1). Meta counts as Alt.
BiosKey biosKeyOf(KeyPress press);

// A mouse report of the terminal in SGR form (ESC [ < b ; column ; row M, or m on release): the
// button code b (0 left, 1 middle, 2 right, 64 and 65 the wheel; 4, 8, 16 added for Shift, Alt,
// Ctrl, 32 for motion) and the 1-based cell.
struct MouseReport {
  int button = 0;
  int column = 1, row = 1;
  bool pressed = true;
  bool operator==(const MouseReport&) const = default;
};

// Decoding rules beyond the sequence table: Esc + letter or digit is Alt+that key (0 and its scan
// code), Esc + a sequence is Alt+that key, Esc + Tab is Shift+Tab; Esc before anything else is the
// Esc key followed by that key. An unknown control sequence is swallowed whole, and so is one cut
// off by a pause; a pause right after Esc [ or Esc O gives Esc + '[' or Alt+O. NUL and bytes that
// are no character in code page 437 are dropped. Keypad Enter is Enter (13) whether it comes as LF
// (tmux) or as Esc O M.
class KeyDecoder {
 public:
  // Characters from 0x80 up are UTF-8 unless `byteToUnicode` is given (for a single-byte locale).
  explicit KeyDecoder(TerminalFamily family = TerminalFamily::Xterm,
                      std::function<char32_t(uint8_t)> byteToUnicode = {});

  // Adds a sequence the terminal description names (terminfo). The built-in table wins: a sequence
  // it already decodes, or one that does not start with Esc, is left alone.
  void learn(std::string_view sequence, KeyPress press);

  // Takes bytes from the terminal and returns the keys they complete. An unfinished sequence (or a
  // lone Esc) waits for more bytes or for timeOut().
  std::vector<BiosKey> feed(std::string_view bytes);
  // No byte came within ESCAPE_DELAY: resolves what waits (a lone Esc is the Esc key).
  std::vector<BiosKey> timeOut();
  // Whether bytes wait for more input or timeOut().
  bool pending() const { return !waiting_.empty(); }
  // A mouse report comes out as the extended key key::MOUSE; its report is taken here, in order.
  std::optional<MouseReport> takeMouseReport();

 private:
  struct Step;
  struct Sequence;

  std::vector<BiosKey> decodeWaiting(bool timedOut);
  Step decodeAt(std::string_view bytes, bool timedOut) const;
  Step decodeEscape(std::string_view bytes, bool timedOut) const;
  Step decodeAltPrefixed(std::string_view bytes, bool timedOut) const;
  Step decodeMultiByte(std::string_view bytes, bool timedOut) const;
  Sequence parseSequence(std::string_view bytes, bool timedOut) const;
  std::optional<KeyPress> keyOfSequence(std::string_view sequence) const;

  TerminalFamily family_;
  std::function<char32_t(uint8_t)> byteToUnicode_;
  std::map<std::string, KeyPress, std::less<>> learned_;
  std::string waiting_;
  std::vector<MouseReport> mouse_;
};

}  // namespace quorb
