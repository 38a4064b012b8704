/*
 * Turns the settings record into bytes and back, and fills in defaults when there is no stored
 * record. Nothing in the bytes marks a field, so encoder and decoder must go through the fields in
 * the same order and widths; a change to one needs the same change in the other.
 */
#include "shell/settings_file.h"

#include "model/byte_codec.h"

namespace quorb {

std::vector<uint8_t> encodeSettings(const PICKTYP& s) {
  ByteWriter w(ByteOrder::LOW_FIRST);
  w.name(s.QUORB);
  for (const uint8_t a : s.ATRI) w.byte(a);
  for (const uint8_t a : s.TEXT) w.byte(a);
  w.byte(s.BLINK);
  w.byte(s.BLINKATT);
  w.byte(static_cast<uint8_t>(s.NEURODEN));
  w.name(s.GRAPHDRIVERPFAD);
  w.boolean(s.GITTERON);
  w.word(s.PAUSE);
  w.byte(s.EBENE);
  for (const auto& point : s.MERKPUNKTE)
    for (const int16_t coordinate : point) w.integer(coordinate);
  w.integer(s.XSTELLE);
  w.integer(s.YSTELLE);
  w.integer(s.ZOOMFAKTOR);
  w.boolean(s.SOFORTLOSCHEN);
  return std::move(w).bytes();
}

std::optional<PICKTYP> decodeSettings(const std::vector<uint8_t>& bytes) {
  // Checked once here for all the reads below: 107 bytes give nothing, while of 216 only the first
  // 108 count.
  if (bytes.size() < SETTINGS_RECORD_BYTES) return std::nullopt;
  ByteReader r(bytes, ByteOrder::LOW_FIRST);
  PICKTYP s;
  s.QUORB = r.name();
  for (uint8_t& a : s.ATRI) a = r.byte();
  for (uint8_t& a : s.TEXT) a = r.byte();
  s.BLINK = r.byte();
  s.BLINKATT = r.byte();
  // An element mode outside the four is taken as the neurode mode.
  const uint8_t mode = r.byte();
  s.NEURODEN = mode <= 3 ? static_cast<ARTER>(mode) : ARTER::NEURODE;
  s.GRAPHDRIVERPFAD = r.name();
  s.GITTERON = r.boolean();
  s.PAUSE = r.word();
  s.EBENE = r.byte();
  for (auto& point : s.MERKPUNKTE)
    for (int16_t& coordinate : point) coordinate = r.integer();
  s.XSTELLE = r.integer();
  s.YSTELLE = r.integer();
  s.ZOOMFAKTOR = r.integer();
  s.SOFORTLOSCHEN = r.boolean();
  return s;
}

void setSettingsDefaults(PICKTYP& s) {
  const uint8_t levels[] = {2, 10, 3, 11, 4, 12, 5, 13, 112};
  // ATRI is filled from index 1, levels from 0: ATRI[1] gets 2, ATRI[9] gets 112.
  for (int i = 1; i <= 9; ++i) s.ATRI[i] = levels[i - 1];
  s.BLINK = 25;
  s.BLINKATT = 112;
  s.NEURODEN = ARTER::NEURODE;
  s.GRAPHDRIVERPFAD = "";
  s.GITTERON = true;
  s.PAUSE = 0;
  s.EBENE = 255;
  for (auto& point : s.MERKPUNKTE) {
    point[1] = 1;
    point[2] = 1;
  }
  s.XSTELLE = 0;
  s.YSTELLE = 0;
  s.ZOOMFAKTOR = 5;
  s.SOFORTLOSCHEN = true;
}

// Start-up calls this before it reads the settings, so a stored record replaces these values and a
// missing one leaves them standing.
void setTextDefaults(PICKTYP& s) {
  s.TEXT[1] = 10;
  s.TEXT[2] = 6;
  s.TEXT[3] = 112;
}

}  // namespace quorb
