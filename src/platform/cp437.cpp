/*
 * Converts text between UTF-8 and code page 437 one character at a time, by way of Unicode code
 * points; appendUtf8 does the encoding for utf8FromCp437.
 */
#include "platform/cp437.h"

namespace quorb {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 gives 0xC3 0xA9: 3 goes into the lead byte, the low six bits into the next.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437FromUtf8(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  // decodeUtf8 moves pos on; the loop has no step of its own.
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto b = cp437FromUnicode(decodeUtf8(utf8, pos));
    out += b ? static_cast<char>(*b) : missing;
  }
  return out;
}

std::string utf8FromCp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (const char ch : cp437) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the ASCII test and miss the
    // table.
    const auto b = static_cast<unsigned char>(ch);
    // Plain text keeps ASCII controls as they are; glyphs are for the screen only.
    appendUtf8(out, b < 0x80 ? static_cast<char32_t>(b) : CP437_UNICODE[b]);
  }
  return out;
}

bool representableInCp437(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();)
    if (!cp437FromUnicode(decodeUtf8(utf8, pos))) return false;
  return true;
}

}  // namespace quorb
