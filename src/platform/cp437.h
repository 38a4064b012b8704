// Code page 437: the character set of everything inside the program. The program's own texts are
// written as UTF-8 in the source and converted once, at compile time, with the suffix _cp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorb {

// The Unicode character shown for every code page 437 byte (0 shows as a blank cell).
inline constexpr std::array<char32_t, 256> CP437_UNICODE = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The byte for a Unicode character, if code page 437 has it. Control characters map to themselves;
// the Greek beta is taken as sharp s, as on the PC.
constexpr std::optional<uint8_t> cp437FromUnicode(char32_t c) {
  if (c < 0x20 || (c >= 0x20 && c < 0x7F)) return static_cast<uint8_t>(c);
  if (c == U'β') return 0xE1;
  if (c == U'\u03BC') return 0xE6;
  for (int b = 0x7F; b < 256; ++b)
    if (CP437_UNICODE[b] == c) return static_cast<uint8_t>(b);
  for (int b = 1; b < 0x20; ++b)
    if (CP437_UNICODE[b] == c) return static_cast<uint8_t>(b);
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`; advances `pos`. Invalid bytes decode as U+FFFD.
constexpr char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  const int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  constexpr unsigned char leadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
  if (extra < 0 || pos + extra >= s.size() + (extra == 0)) {
    ++pos;
    return extra == 0 ? char32_t(b0) : U'\uFFFD';
  }
  char32_t c = b0 & leadMask[extra];
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return U'\uFFFD';
    }
    c = (c << 6) | (b & 0x3F);
  }
  pos += extra + 1;
  return c;
}

void appendUtf8(std::string& out, char32_t c);

// Host text (UTF-8) to code page 437; characters the code page lacks become `missing`.
std::string cp437FromUtf8(std::string_view utf8, char missing = '?');
// Code page 437 to UTF-8, control glyphs included.
std::string utf8FromCp437(std::string_view cp437);
// Whether every character of the UTF-8 text has a code page 437 byte.
bool representableInCp437(std::string_view utf8);

namespace detail {
template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

template <std::size_t N>
struct Cp437Text {
  char bytes[N]{};
  std::size_t size = 0;
};

template <Utf8Literal L>
constexpr auto convertLiteral() {
  Cp437Text<sizeof(L.bytes)> out;
  std::string_view s(L.bytes, sizeof(L.bytes) - 1);
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto b = cp437FromUnicode(decodeUtf8(s, pos));
    if (!b) throw "character outside code page 437";
    out.bytes[out.size++] = static_cast<char>(*b);
  }
  return out;
}

template <Utf8Literal L>
inline constexpr auto cp437Literal = convertLiteral<L>();
}  // namespace detail

// "Haupt Menü"_cp is the code page 437 text, converted by the compiler.
template <detail::Utf8Literal L>
constexpr std::string_view operator""_cp() {
  return {detail::cp437Literal<L>.bytes, detail::cp437Literal<L>.size};
}

}  // namespace quorb
