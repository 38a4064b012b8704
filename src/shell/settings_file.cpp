#include "shell/settings_file.h"

namespace quorb {

namespace {

class RecordWriter {
 public:
  void byte(uint8_t value) { bytes_.push_back(value); }
  void boolean(bool value) { byte(value ? 1 : 0); }
  void word(uint16_t value) {
    byte(static_cast<uint8_t>(value & 0xFF));
    byte(static_cast<uint8_t>(value >> 8));
  }
  void integer(int16_t value) { word(static_cast<uint16_t>(value)); }
  void name(const NAMEN& value) {
    byte(static_cast<uint8_t>(value.size()));
    for (int i = 0; i < NAMENSLAENGE; ++i)
      byte(i < static_cast<int>(value.size()) ? static_cast<uint8_t>(value[static_cast<std::size_t>(i)]) : 0);
  }
  std::vector<uint8_t> bytes() && { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

class RecordReader {
 public:
  explicit RecordReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint8_t byte() { return bytes_[at_++]; }
  bool boolean() { return byte() != 0; }
  uint16_t word() {
    const uint8_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
  }
  int16_t integer() { return static_cast<int16_t>(word()); }
  NAMEN name() {
    const std::size_t length = std::min<std::size_t>(byte(), NAMENSLAENGE);
    std::string text(reinterpret_cast<const char*>(&bytes_[at_]), length);
    at_ += NAMENSLAENGE;
    return text;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<uint8_t> encodeSettings(const PICKTYP& s) {
  RecordWriter w;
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
  if (bytes.size() < SETTINGS_RECORD_BYTES) return std::nullopt;
  RecordReader r(bytes);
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

}  // namespace quorb
