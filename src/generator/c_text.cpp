/*
 * Turns names and texts in code page 437 into pieces of C source: an identifier, a string literal
 * or the inside of a comment. The functions share no state; they go through their input byte by
 * byte, as unsigned char, so that codes over 127 compare and index as positive numbers.
 * Identifiers need not be unique: "A-B" and "A B" both give "A_B", so a caller that needs distinct
 * ones must see to it.
 */
#include "generator/c_text.h"

#include <array>
#include <cstdio>

#include "platform/cp437.h"

namespace quorb::gen {

namespace {

// The umlauts and sharp s of code page 437, spelled out.
std::string_view spelledOut(unsigned char c) {
  switch (c) {
    case 132: return "ae";
    case 148: return "oe";
    case 129: return "ue";
    case 142: return "AE";
    case 153: return "OE";
    case 154: return "UE";
    case 225: return "ss";
    default: return {};
  }
}

bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isKeyword(std::string_view word) {
  static constexpr std::array<std::string_view, 37> KEYWORDS = {
      "auto",     "break",  "case",     "char",   "const",    "continue", "default",  "do",
      "double",   "else",   "enum",     "extern", "float",    "for",      "goto",     "if",
      "inline",   "int",    "long",     "register", "restrict", "return", "short",    "signed",
      "sizeof",   "static", "struct",   "switch", "typedef",  "union",    "unsigned", "void",
      "volatile", "while",  "_Bool",    "_Complex", "_Imaginary"};
  for (const std::string_view k : KEYWORDS)
    if (k == word) return true;
  return false;
}

}  // namespace

std::string cIdentifier(std::string_view cp437) {
  std::string out;
  bool gap = false;
  for (const char ch : cp437) {
    const auto c = static_cast<unsigned char>(ch);
    const std::string_view spelled = spelledOut(c);
    const bool kept = isAsciiLetter(c) || isDigit(c) || !spelled.empty();
    if (!kept) {
      // A dropped run is just noted here, and its "_" is written when a kept character follows, so
      // runs at the start and end leave nothing: "-A - B-" gives "A_B".
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    if (spelled.empty()) {
      out += static_cast<char>(c);
    } else {
      out += spelled;
    }
  }
  if (out.empty() || isDigit(static_cast<unsigned char>(out[0]))) out.insert(0, "Q");
  if (isKeyword(out)) out += '_';
  return out;
}

std::string cStringLiteral(std::string_view bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      // Backslash, three digits and the closing 0. With fewer digits a following digit would join
      // the escape; byte 1 before "2" gives \0012.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string cCommentText(std::string_view cp437) {
  std::string out;
  char previous = 0;
  for (const char ch : cp437) {
    const auto c = static_cast<unsigned char>(ch);
    // "*/" would end the comment, "??" could begin a trigraph, "/*" draws a warning.
    if ((ch == '/' && previous == '*') || (ch == '?' && previous == '?') || (ch == '*' && previous == '/')) out += ' ';
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      appendUtf8(out, CP437_UNICODE[c]);
    }
    previous = ch;
  }
  return out;
}

}  // namespace quorb::gen
