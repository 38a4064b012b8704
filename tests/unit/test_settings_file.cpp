#include <gtest/gtest.h>

#include "shell/settings_file.h"

namespace quorb {
namespace {

// The record a missing settings file leads to, when the program is left at once.
std::vector<uint8_t> defaultRecord() {
  std::vector<uint8_t> r(108, 0);
  const std::string name = "UNBENANNT";
  r[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), r.begin() + 1);
  const uint8_t levels[] = {2, 10, 3, 11, 4, 12, 5, 13, 112};
  std::copy(std::begin(levels), std::end(levels), r.begin() + 21);
  r[30] = 10, r[31] = 6, r[32] = 112;   // TEXT
  r[33] = 25, r[34] = 112, r[35] = 0;   // BLINK, BLINKATT, NEURODEN
  r[36] = 0;                            // GRAPHDRIVERPFAD, empty
  r[57] = 1;                            // GITTERON
  r[58] = 0, r[59] = 0;                 // PAUSE
  r[60] = 255;                          // EBENE
  for (int i = 0; i < 20; ++i) r[61 + 2 * i] = 1;  // MERKPUNKTE, all (1, 1)
  r[105] = 5;                           // ZOOMFAKTOR
  r[107] = 1;                           // SOFORTLOSCHEN
  return r;
}

TEST(SettingsFile, TheDefaultRecordByteByByte) {
  PICKTYP settings;
  settings.QUORB = "UNBENANNT";
  settings.TEXT[1] = 10;
  settings.TEXT[2] = 6;
  settings.TEXT[3] = 112;
  setSettingsDefaults(settings);
  EXPECT_EQ(encodeSettings(settings), defaultRecord());
}

TEST(SettingsFile, FieldsSitAtTheirOffsetsLittleEndian) {
  PICKTYP s;
  s.QUORB = "AMEISE";
  s.PAUSE = 0x1234;
  s.MERKPUNKTE[1][1] = -2;
  s.MERKPUNKTE[10][2] = 0x0102;
  s.XSTELLE = 0x0304;
  s.YSTELLE = -1;
  s.ZOOMFAKTOR = 0x0506;
  s.NEURODEN = ARTER::SENSOR;
  s.GRAPHDRIVERPFAD = "C:\\BGI";
  const auto bytes = encodeSettings(s);
  ASSERT_EQ(bytes.size(), 108u);
  EXPECT_EQ(bytes[0], 6);
  EXPECT_EQ(bytes[35], 3);
  EXPECT_EQ(bytes[36], 6);
  EXPECT_EQ(bytes[37], 'C');
  EXPECT_EQ(bytes[58], 0x34);
  EXPECT_EQ(bytes[59], 0x12);
  EXPECT_EQ(bytes[61], 0xFE);
  EXPECT_EQ(bytes[62], 0xFF);
  EXPECT_EQ(bytes[99], 0x02);
  EXPECT_EQ(bytes[100], 0x01);
  EXPECT_EQ(bytes[101], 0x04);
  EXPECT_EQ(bytes[103], 0xFF);
  EXPECT_EQ(bytes[104], 0xFF);
  EXPECT_EQ(bytes[105], 0x06);
  const auto back = decodeSettings(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(encodeSettings(*back), bytes);
}

TEST(SettingsFile, ShortOrDamagedRecords) {
  EXPECT_FALSE(decodeSettings(std::vector<uint8_t>(107, 0)).has_value());
  EXPECT_FALSE(decodeSettings({}).has_value());
  auto bytes = defaultRecord();
  bytes[0] = 200;   // a length byte past the name's capacity
  bytes[35] = 9;    // no such element mode
  bytes.push_back(0xAA);  // bytes after the record are not read
  const auto s = decodeSettings(bytes);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->QUORB.size(), 20u);
  EXPECT_EQ(s->NEURODEN, ARTER::NEURODE);
}

}  // namespace
}  // namespace quorb
