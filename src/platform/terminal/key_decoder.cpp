#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace quorb {

namespace {

constexpr char ESC = '\x1b';
constexpr BiosKey ESC_KEY{key::ESC, false};
constexpr std::size_t NAMED_KEY_COUNT = static_cast<std::size_t>(NamedKey::BackTab) + 1;

struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

// The PC's scan codes for each named key (enhanced keyboard where the original has none).
constexpr auto SCAN_CODES = [] {
  std::array<ScanCodes, NAMED_KEY_COUNT> table{};
  const auto set = [&table](NamedKey key, ScanCodes codes) { table[static_cast<std::size_t>(key)] = codes; };
  using namespace key;
  for (int n = 1; n <= 10; ++n)
    set(static_cast<NamedKey>(n - 1), {functionKey(n), shiftFunctionKey(n), ctrlFunctionKey(n), altFunctionKey(n)});
  set(NamedKey::F11, {F11, SHIFT_F11, CTRL_F11, ALT_F11});
  set(NamedKey::F12, {F12, SHIFT_F12, CTRL_F12, ALT_F12});
  set(NamedKey::Home, {HOME, HOME, CTRL_HOME, ALT_HOME});
  set(NamedKey::Up, {UP, UP, CTRL_UP, ALT_UP});
  set(NamedKey::PgUp, {PGUP, PGUP, CTRL_PGUP, ALT_PGUP});
  set(NamedKey::Left, {LEFT, LEFT, CTRL_LEFT, ALT_LEFT});
  set(NamedKey::Right, {RIGHT, RIGHT, CTRL_RIGHT, ALT_RIGHT});
  set(NamedKey::End, {END, END, CTRL_END, ALT_END});
  set(NamedKey::Down, {DOWN, DOWN, CTRL_DOWN, ALT_DOWN});
  set(NamedKey::PgDn, {PGDN, PGDN, CTRL_PGDN, ALT_PGDN});
  set(NamedKey::Ins, {INS, INS, CTRL_INS, ALT_INS});
  set(NamedKey::Del, {DEL, DEL, CTRL_DEL, ALT_DEL});
  set(NamedKey::BackTab, {SHIFT_TAB, SHIFT_TAB, SHIFT_TAB, SHIFT_TAB});
  return table;
}();

NamedKey functionKey(int number) { return static_cast<NamedKey>(number - 1); }

// Alt+letter and Alt+digit as the PC reports them: 0 and the scan code of the key.
std::optional<uint8_t> altScanCode(char c) {
  constexpr std::array<std::string_view, 3> LETTER_ROWS = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr std::array<uint8_t, 3> ROW_START = {key::ALT_Q, key::ALT_A, key::ALT_Z};
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t row = 0; row < LETTER_ROWS.size(); ++row)
    if (const auto at = LETTER_ROWS[row].find(upper); at != std::string_view::npos)
      return static_cast<uint8_t>(ROW_START[row] + at);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(key::ALT_1 + (c - '1'));
  if (c == '0') return key::ALT_0;
  return std::nullopt;
}

// Keys sent as ESC [ n ~. Numbers 23 and 24 are F11/F12 on xterm, Shift+F1/F2 on the Linux console.
std::optional<KeyPress> tildeKey(int number, TerminalFamily family) {
  using enum NamedKey;
  constexpr uint8_t SHIFT = modifier::SHIFT;
  if (family == TerminalFamily::Linux && (number == 23 || number == 24))
    return KeyPress{number == 23 ? F1 : F2, SHIFT};
  switch (number) {
    case 1: case 7: return KeyPress{Home};
    case 2: return KeyPress{Ins};
    case 3: return KeyPress{Del};
    case 4: case 8: return KeyPress{End};
    case 5: return KeyPress{PgUp};
    case 6: return KeyPress{PgDn};
    case 11: case 12: case 13: case 14: case 15: return KeyPress{functionKey(number - 10)};
    case 17: case 18: case 19: case 20: case 21: return KeyPress{functionKey(number - 11)};
    case 23: return KeyPress{F11};
    case 24: return KeyPress{F12};
    case 25: case 26: return KeyPress{functionKey(number - 22), SHIFT};
    case 28: case 29: return KeyPress{functionKey(number - 23), SHIFT};
    case 31: case 32: case 33: case 34: return KeyPress{functionKey(number - 24), SHIFT};
    default: return std::nullopt;
  }
}

// Keys sent as ESC [ letter or ESC O letter; rxvt's lower-case arrows carry Shift or Ctrl.
std::optional<KeyPress> letterKey(char introducer, char final) {
  using enum NamedKey;
  switch (final) {
    case 'A': return KeyPress{Up};
    case 'B': return KeyPress{Down};
    case 'C': return KeyPress{Right};
    case 'D': return KeyPress{Left};
    case 'H': return KeyPress{Home};
    case 'F': return KeyPress{End};
    case 'P': case 'Q': case 'R': case 'S': return KeyPress{functionKey(final - 'P' + 1)};
    case 'Z': return KeyPress{BackTab};
    case 'a': case 'b': case 'c': case 'd': {
      constexpr std::array<NamedKey, 4> ARROWS = {Up, Down, Right, Left};
      return KeyPress{ARROWS[final - 'a'], introducer == 'O' ? modifier::CTRL : modifier::SHIFT};
    }
    default: return std::nullopt;
  }
}

// rxvt marks modifiers on ESC [ n ~ keys by the final byte.
std::optional<uint8_t> tildeFinalModifiers(char final) {
  switch (final) {
    case '~': return 0;
    case '$': return modifier::SHIFT;
    case '^': return modifier::CTRL;
    case '@': return modifier::CTRL | modifier::SHIFT;
    default: return std::nullopt;
  }
}

// The numbers of "n;m" (sub-parameters after ':' are ignored); none for private or odd parameters.
std::optional<std::vector<int>> numericParameters(std::string_view text) {
  std::vector<int> values{0};
  bool inSubParameter = false;
  for (const char c : text) {
    if (c == ';') {
      values.push_back(0);
      inSubParameter = false;
    } else if (c == ':') {
      inSubParameter = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!inSubParameter) values.back() = std::min(values.back() * 10 + (c - '0'), 9999);
    } else {
      return std::nullopt;
    }
  }
  return values;
}

// xterm's modifier parameter: 1 + Shift + 2·Alt + 4·Ctrl + 8·Meta.
uint8_t modifiersOfParameter(int parameter) {
  return parameter >= 1 ? static_cast<uint8_t>((parameter - 1) & 0x0F) : 0;
}

std::optional<KeyPress> builtInKey(char introducer, std::string_view parameterText, char final,
                                   TerminalFamily family) {
  const auto parameters = numericParameters(parameterText);
  if (!parameters) return std::nullopt;
  const auto parameter = [&](std::size_t i) { return i < parameters->size() ? (*parameters)[i] : 0; };
  std::optional<KeyPress> press;
  if (const auto finalModifiers = tildeFinalModifiers(final); finalModifiers && introducer == '[') {
    press = tildeKey(parameter(0), family);
    if (press) press->modifiers |= *finalModifiers;
  } else {
    press = letterKey(introducer, final);
  }
  if (!press) return std::nullopt;
  // ESC [ 1;m X and ESC [ n;m ~ carry the modifier second; ESC O m X (older xterm) first.
  const bool modifierFirst = introducer == 'O' && parameters->size() == 1;
  press->modifiers |= modifiersOfParameter(parameter(modifierFirst ? 0 : 1));
  return press;
}

bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot lead.
std::size_t utf8Length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// An ordinary character in code page 437; none for what the code page lacks and for NUL, which
// would read as the start of an extended key.
std::optional<BiosKey> characterKey(char32_t c) {
  const auto byte = cp437FromUnicode(c);
  if (!byte || *byte == 0) return std::nullopt;
  return BiosKey{*byte, false};
}

constexpr BiosKey ENTER_KEY{key::ENTER, false};

std::optional<BiosKey> controlByteKey(uint8_t byte) {
  if (byte == 0x7F) return BiosKey{key::BACKSPACE, false};  // Backspace as DEL
  if (byte == '\n') return ENTER_KEY;                       // keypad Enter under tmux
  return characterKey(byte);
}

// ESC [ < b ; x ; y M or m: three decimal numbers.
std::optional<MouseReport> mouseReport(std::string_view sequence) {
  if (sequence.size() < 9 || sequence[1] != '[' || sequence[2] != '<' || (sequence.back() != 'M' && sequence.back() != 'm')) return std::nullopt;
  std::array<int, 3> numbers{};
  std::size_t n = 0;
  bool digit = false;
  for (const char c : sequence.substr(3, sequence.size() - 4)) {
    if (c >= '0' && c <= '9') {
      numbers[n] = std::min(numbers[n] * 10 + (c - '0'), 100000);
      digit = true;
    } else if (c == ';' && digit && n < 2) {
      ++n;
      digit = false;
    } else {
      return std::nullopt;
    }
  }
  if (n != 2 || !digit) return std::nullopt;
  return MouseReport{numbers[0], numbers[1], numbers[2], sequence.back() == 'M'};
}

// Keypad Enter in application keypad mode (ESC O M) is Enter, as on the PC.
std::optional<BiosKey> keypadKey(std::string_view sequence) {
  if (sequence == "\x1bOM") return ENTER_KEY;
  return std::nullopt;
}

}  // namespace

std::optional<MouseReport> KeyDecoder::takeMouseReport() {
  if (mouse_.empty()) return std::nullopt;
  const MouseReport report = mouse_.front();
  mouse_.erase(mouse_.begin());
  return report;
}

TerminalFamily terminalFamily(std::string_view term) {
  return term.starts_with("linux") ? TerminalFamily::Linux : TerminalFamily::Xterm;
}

std::vector<uint8_t> biosCodes(const std::vector<BiosKey>& keys) {
  std::vector<uint8_t> codes;
  for (const BiosKey& key : keys) {
    if (key.extended) codes.push_back(0);
    codes.push_back(key.code);
  }
  return codes;
}

BiosKey biosKeyOf(KeyPress press) {
  const ScanCodes& codes = SCAN_CODES[static_cast<std::size_t>(press.key)];
  const uint8_t m = press.modifiers;
  const uint8_t scan = (m & (modifier::ALT | modifier::META)) ? codes.alt
                       : (m & modifier::CTRL)                 ? codes.ctrl
                       : (m & modifier::SHIFT)                ? codes.shift
                                                              : codes.plain;
  return {scan, true};
}

// One decoding step: how many bytes it takes and the key they make, or "wait for more".
struct KeyDecoder::Step {
  bool needMore = false;
  std::size_t length = 0;
  std::optional<BiosKey> key;
  std::optional<MouseReport> mouse = {};

  static Step more() { return {true, 0, std::nullopt}; }
};

// An escape sequence (ESC [ … or ESC O …): complete and known, complete and unknown, or unfinished.
struct KeyDecoder::Sequence {
  enum class Kind { NeedMore, Key, Unknown } kind = Kind::Unknown;
  std::size_t length = 0;
  KeyPress press{};
};

KeyDecoder::KeyDecoder(TerminalFamily family, std::function<char32_t(uint8_t)> byteToUnicode)
    : family_(family), byteToUnicode_(std::move(byteToUnicode)) {}

void KeyDecoder::learn(std::string_view sequence, KeyPress press) {
  if (sequence.size() < 3 || sequence[0] != ESC || (sequence[1] != '[' && sequence[1] != 'O')) return;
  const Sequence parsed = parseSequence(sequence, false);
  if (parsed.kind == Sequence::Kind::Unknown && parsed.length == sequence.size())
    learned_.emplace(std::string(sequence), press);
}

std::vector<BiosKey> KeyDecoder::feed(std::string_view bytes) {
  waiting_.append(bytes);
  return decodeWaiting(false);
}

std::vector<BiosKey> KeyDecoder::timeOut() { return decodeWaiting(true); }

std::vector<BiosKey> KeyDecoder::decodeWaiting(bool timedOut) {
  std::vector<BiosKey> keys;
  const std::string_view bytes = waiting_;
  std::size_t position = 0;
  while (position < bytes.size()) {
    const Step step = decodeAt(bytes.substr(position), timedOut);
    if (step.needMore) break;
    if (step.key) keys.push_back(*step.key);
    if (step.mouse) {
      keys.push_back({key::MOUSE, true});
      mouse_.push_back(*step.mouse);
    }
    position += step.length;
  }
  waiting_.erase(0, position);
  return keys;
}

KeyDecoder::Step KeyDecoder::decodeAt(std::string_view bytes, bool timedOut) const {
  const auto first = static_cast<uint8_t>(bytes[0]);
  if (first == ESC) return decodeEscape(bytes, timedOut);
  if (first >= 0x80) return decodeMultiByte(bytes, timedOut);
  return {false, 1, controlByteKey(first)};
}

// ESC alone, ESC + a sequence, ESC + a key (Alt), or ESC + ESC + a sequence (Alt + that key).
KeyDecoder::Step KeyDecoder::decodeEscape(std::string_view bytes, bool timedOut) const {
  if (bytes.size() == 1) return timedOut ? Step{false, 1, ESC_KEY} : Step::more();
  const char next = bytes[1];
  if (next == ESC) return decodeAltPrefixed(bytes, timedOut);
  // ESC [ or ESC O with nothing after it in time was typed as Alt+[ or Alt+O.
  const bool startsSequence = (next == '[' || next == 'O') && !(bytes.size() == 2 && timedOut);
  if (startsSequence) {
    const Sequence sequence = parseSequence(bytes, timedOut);
    if (sequence.kind == Sequence::Kind::NeedMore) return Step::more();
    if (sequence.kind == Sequence::Kind::Unknown) {
      const std::string_view whole = bytes.substr(0, sequence.length);
      if (const auto report = mouseReport(whole)) return {false, sequence.length, std::nullopt, report};
      return {false, sequence.length, keypadKey(whole)};
    }
    return {false, sequence.length, biosKeyOf(sequence.press)};
  }
  if (next == '\t') return {false, 2, biosKeyOf({NamedKey::BackTab})};  // the Linux console's Shift+Tab
  if (const auto scan = altScanCode(next)) return {false, 2, BiosKey{*scan, true}};
  return {false, 1, ESC_KEY};
}

KeyDecoder::Step KeyDecoder::decodeAltPrefixed(std::string_view bytes, bool timedOut) const {
  const std::string_view rest = bytes.substr(1);
  if (rest.size() == 1) return timedOut ? Step{false, 1, ESC_KEY} : Step::more();
  const bool startsSequence = (rest[1] == '[' || rest[1] == 'O') && !(rest.size() == 2 && timedOut);
  if (!startsSequence) return {false, 1, ESC_KEY};
  Sequence sequence = parseSequence(rest, timedOut);
  if (sequence.kind == Sequence::Kind::NeedMore) return Step::more();
  if (sequence.kind == Sequence::Kind::Unknown) return {false, 1 + sequence.length, std::nullopt};
  sequence.press.modifiers |= modifier::ALT;
  return {false, 1 + sequence.length, biosKeyOf(sequence.press)};
}

KeyDecoder::Step KeyDecoder::decodeMultiByte(std::string_view bytes, bool timedOut) const {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (byteToUnicode_) return {false, 1, characterKey(byteToUnicode_(lead))};
  const std::size_t length = utf8Length(lead);
  if (length == 0) return {false, 1, std::nullopt};
  for (std::size_t i = 1; i < std::min(length, bytes.size()); ++i)
    if (!isContinuationByte(bytes[i])) return {false, 1, std::nullopt};
  if (bytes.size() < length) return timedOut ? Step{false, bytes.size(), std::nullopt} : Step::more();
  std::size_t position = 0;
  const char32_t c = decodeUtf8(bytes.substr(0, length), position);
  return {false, length, characterKey(c)};
}

// Follows the grammar of control sequences (parameter bytes, intermediate bytes, a final byte), so
// that an unknown sequence is swallowed whole. The Linux console's ESC [ [ A..E is a special case.
KeyDecoder::Sequence KeyDecoder::parseSequence(std::string_view bytes, bool timedOut) const {
  using Kind = Sequence::Kind;
  const char introducer = bytes[1];
  const auto finished = [&](std::size_t length) {
    const auto press = keyOfSequence(bytes.substr(0, length));
    return press ? Sequence{Kind::Key, length, *press} : Sequence{Kind::Unknown, length, {}};
  };
  const auto unfinished = [&] {
    return timedOut ? Sequence{Kind::Unknown, bytes.size(), {}} : Sequence{Kind::NeedMore, 0, {}};
  };
  if (introducer == '[' && bytes.size() > 2 && bytes[2] == '[') {
    if (bytes.size() < 4) return unfinished();
    return isFinalByte(bytes[3]) ? finished(4) : Sequence{Kind::Unknown, 3, {}};
  }
  std::size_t end = 2;
  while (end < bytes.size() && isParameterByte(bytes[end])) ++end;
  // rxvt ends Shift+key sequences with '$', which is otherwise an intermediate byte.
  while (end < bytes.size() && isIntermediateByte(bytes[end]) && bytes[end] != '$') ++end;
  if (end == bytes.size()) return unfinished();
  if (!isFinalByte(bytes[end]) && bytes[end] != '$') return {Kind::Unknown, end, {}};
  return finished(end + 1);
}

std::optional<KeyPress> KeyDecoder::keyOfSequence(std::string_view sequence) const {
  if (sequence.size() >= 4 && sequence[1] == '[' && sequence[2] == '[') {
    const char final = sequence[3];
    if (final >= 'A' && final <= 'E') return KeyPress{functionKey(final - 'A' + 1)};
  } else if (const auto press = builtInKey(sequence[1], sequence.substr(2, sequence.size() - 3),
                                           sequence.back(), family_)) {
    return press;
  }
  if (const auto found = learned_.find(sequence); found != learned_.end()) return found->second;
  return std::nullopt;
}

}  // namespace quorb
