/*
 * Folds, trims, compares and quotes names in code page 437, sets figures in columns and cuts UTF-8
 * for messages. GLEICH and sameName both compare through UPWORT but trim differently, so they can
 * disagree on names with blanks. quotedName and csvCell share one quoting rule, which readQuoted
 * undoes.
 */
#include "model/text.h"

#include <cstdio>

#include "platform/cp437.h"

namespace quorb {

std::string UPWORT(std::string_view WORT) {
  std::string out(WORT);
  for (char& c : out) {
    // Read as unsigned, since the umlaut codes lie above 127 and a signed char would never match
    // them.
    switch (static_cast<unsigned char>(c)) {
      case 132:
      case 142: c = 'A'; break;
      case 129:
      case 154: c = 'U'; break;
      case 148:
      case 153: c = 'O'; break;
      default:
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

std::string rightAligned(long value, int width) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  return buffer;
}

std::string labelledFigure(std::string_view label, long value, int width) {
  // The blank counts towards the width: " Takt", 0 and 7 give one blank and the figure in 6
  // characters.
  return std::string(label) + " " + rightAligned(value, width - 1);
}

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string squeezed(std::string text, std::size_t width) {
  for (std::size_t gap = text.size(); text.size() > width;) {
    gap = text.rfind("  ", gap);
    if (gap == std::string::npos) break;
    text.erase(gap, 1);
    // The next pair of the same gap starts one place to the left: "a    b" cut to 4 loses the
    // blanks at 3 and then 2, giving "a  b".
    gap = gap == 0 ? 0 : gap - 1;
  }
  return text;
}

std::string cutAfterFirstBlank(std::string_view text) {
  const auto blank = text.find(' ');
  return std::string(blank == std::string_view::npos ? text : text.substr(0, blank + 1));
}

bool GLEICH(const NAMEN& EINGABE1, const NAMEN& EINGABE2) {
  // The first blank takes part: "AB C" matches "ab d", but "AB" does not match "AB ".
  return cutAfterFirstBlank(UPWORT(EINGABE1)) == cutAfterFirstBlank(UPWORT(EINGABE2));
}

int16_t ABSWINKEL(int16_t WINKEL) {
  int angle = WINKEL;
  while (angle < 0) angle += 360;
  while (angle >= 360) angle -= 360;
  return static_cast<int16_t>(angle);
}

// Unlike in UPWORT, an umlaut stays an umlaut here: 132 becomes 142, not 'A'.
uint8_t capitalKey(uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<uint8_t>(code - 'a' + 'A');
  switch (code) {
    case 129: return 154;
    case 132: return 142;
    case 148: return 153;
    default: return code;
  }
}

std::string plainName(std::string_view name) {
  const auto last = name.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1));
}

bool sameName(std::string_view a, std::string_view b) { return UPWORT(plainName(a)) == UPWORT(plainName(b)); }

namespace {

std::string quotedWhenHolding(const std::string& text, const char* special) {
  if (text.find_first_of(special) == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string quotedName(std::string_view name) { return quotedWhenHolding(plainName(name), " \t\"#"); }

std::string csvField(const NAMEN& name) { return csvCell(utf8FromCp437(plainName(name))); }

bool readQuoted(std::string_view text, std::size_t& at, std::string& word) {
  for (++at; at < text.size(); ++at) {
    if (text[at] != '"') {
      word += text[at];
    } else if (at + 1 < text.size() && text[at + 1] == '"') {
      // A doubled quote gives one and skips the second: from "a""b"c the word gains a"b, and `at`
      // ends on the c.
      word += text[++at];
    } else {
      ++at;
      return true;
    }
  }
  return false;
}

std::string csvCell(std::string_view utf8) { return quotedWhenHolding(std::string(utf8), ",\"\r\n"); }

std::string excerpt(std::string_view utf8) {
  constexpr std::size_t MOST = 40;
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string shown;
  std::size_t characters = 0, at = 0;
  for (; at < utf8.size(); ++at) {
    const auto c = static_cast<unsigned char>(utf8[at]);
    // Continuation bytes (10xxxxxx) are not counted, so the cut falls before the 41st character
    // and not inside one.
    if ((c & 0xC0) != 0x80 && characters++ == MOST) break;
    if (c < 0x20 || c == 0x7F) {
      shown += std::string("\\x") + HEX[c >> 4] + HEX[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return at < utf8.size() ? shown + "..." : shown;
}

}  // namespace quorb
