#include "platform/terminal/glyphs.h"

#include <array>
#include <string_view>
#include <utility>

namespace quorb {

namespace {

// ASCII look-alikes, one character per byte, rows of 16 as in the code page.
constexpr std::string_view ASCII_CONTROLS =  // 0x00–0x1F: ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ / ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
    " oo*****#o#o+dd*"
    "><|!PS-|^v><L-^v";
constexpr std::string_view ASCII_UPPER =  // 0x80–0xFF
    "CueaaaaceeeiiiAA"  // Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"  // É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--%%!<>"  // á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "###|++++++|+++++"  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"  // └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#####"  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "asGpEsutOOOd8one"  // α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><()/~o..vn2# "; // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp

static_assert(ASCII_CONTROLS.size() == 32 && ASCII_UPPER.size() == 128);

// Bytes with a twin in the line-drawing set, given as runs of bytes with the same twin.
constexpr std::array<std::pair<std::string_view, LineGlyph>, 25> LINE_TWINS = {{
    {"\xB3\xBA", LineGlyph::VLine},
    {"\xC4\xCD", LineGlyph::HLine},
    {"\xDA\xC9\xD5\xD6", LineGlyph::ULCorner},
    {"\xBF\xBB\xB7\xB8", LineGlyph::URCorner},
    {"\xC0\xC8\xD3\xD4", LineGlyph::LLCorner},
    {"\xD9\xBC\xBD\xBE", LineGlyph::LRCorner},
    {"\xC3\xCC\xC6\xC7", LineGlyph::LTee},
    {"\xB4\xB9\xB5\xB6", LineGlyph::RTee},
    {"\xC2\xCB\xD1\xD2", LineGlyph::TTee},
    {"\xC1\xCA\xCF\xD0", LineGlyph::BTee},
    {"\xC5\xCE\xD7\xD8", LineGlyph::Plus},
    {"\xB0\xB1\xB2", LineGlyph::CkBoard},
    {"\xDB\xDC\xDD\xDE\xDF\xFE", LineGlyph::Block},
    {"\x04", LineGlyph::Diamond},
    {"\x07\xF9\xFA", LineGlyph::Bullet},
    {"\xF8", LineGlyph::Degree},
    {"\xF1", LineGlyph::PlusMinus},
    {"\xF3", LineGlyph::LessEqual},
    {"\xF2", LineGlyph::GreaterEqual},
    {"\xE3", LineGlyph::Pi},
    {"\x9C", LineGlyph::Sterling},
    {"\x18\x1E", LineGlyph::UArrow},
    {"\x19\x1F", LineGlyph::DArrow},
    {"\x1B\x11", LineGlyph::LArrow},
    {"\x1A\x10", LineGlyph::RArrow},
}};

constexpr char asciiOf(uint8_t byte) {
  if (byte < 0x20) return ASCII_CONTROLS[byte];
  if (byte == 0x7F) return '^';  // ⌂
  if (byte < 0x7F) return static_cast<char>(byte);
  return ASCII_UPPER[byte - 0x80];
}

constexpr auto NARROW_GLYPHS = [] {
  std::array<NarrowGlyph, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte].ascii = asciiOf(static_cast<uint8_t>(byte));
  for (const auto& [bytes, line] : LINE_TWINS)
    for (const char byte : bytes) table[static_cast<uint8_t>(byte)].line = line;
  return table;
}();

}  // namespace

NarrowGlyph narrowGlyph(uint8_t cp437) { return NARROW_GLYPHS[cp437]; }

}  // namespace quorb
