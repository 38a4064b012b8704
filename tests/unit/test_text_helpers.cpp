/*
 * Pins down small helpers for text and numbers: folding and comparing names, angles, status line
 * figures, names of fixed length, number parsing and code page 437. The tests share no state, and
 * the tables print the failing input. Literals marked _cp are code page 437 bytes, so an umlaut is
 * one character to the name functions.
 */
#include <gtest/gtest.h>

#include "model/text.h"
#include "platform/cp437.h"
#include "toolkit/dialogs.h"

namespace quorb {
namespace {

// Umlauts lose their dots, while ß and é pass through unchanged.
TEST(Upwort, FoldsUmlautsAndLettersOnly) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"Käfer"_cp, "KAFER"},
      {"Größe"_cp, "GROßE"_cp},
      {"ÄÖÜäöü"_cp, "AOUAOU"},
      {"abc xyz 123 é"_cp, "ABC XYZ 123 é"_cp},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UPWORT(c.in), c.out) << utf8FromCp437(c.in);
}

// Both names must meet a blank, or both must end, at the same place: "ABC" against "ABC " fails,
// while " X" and " Y" match at once because the rest is ignored.
TEST(Gleich, ComparesUpToTheFirstBlank) {
  const struct {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Ameise", "AMEISE", true},
      {"Käfer"_cp, "KAFER", true},
      {"ABC", "ABC ", false},
      {"ABC X", "ABC Y", true},
      {"ABC", "ABC DEF", false},
      {" X", " Y", true},
      {"ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopqrst", true},
      {"ANT", "ANTS", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GLEICH(NAMEN(c.a), NAMEN(c.b)), c.equal) << c.a << " / " << c.b;
}

TEST(Gleich, CutsBothNamesAtTwentyCharacters) {
  const std::string longer = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_TRUE(GLEICH(NAMEN(longer), NAMEN(longer.substr(0, 20))));
}

TEST(Abswinkel, NormalisesIntoZeroTo359) {
  const struct {
    int16_t in, out;
  } cases[] = {{-10, 350}, {360, 0}, {725, 5}, {-360, 0}, {-32768, 352}, {32767, 7}, {0, 0}, {359, 359}};
  // -32768 leaves -8 after division by 360, and 360 more gives 352; -360 must give 0, not 360.
  for (const auto& c : cases) EXPECT_EQ(ABSWINKEL(c.in), c.out) << c.in;
}

// The tick of the simulation's status lines grows past its seven places without meeting "Takt".
TEST(LabelledFigure, KeepsABlankAfterTheLabelHoweverLongTheFigure) {
  const struct {
    long value;
    const char* text;
  } cases[] = {{0, " Takt      0"}, {999999, " Takt 999999"}, {1114095, " Takt 1114095"}, {2147483647, " Takt 2147483647"}};
  // The width 7 includes the blank: 999999 fills it with one blank and six digits, 1114095 makes
  // the text one longer.
  for (const auto& c : cases) EXPECT_EQ(labelledFigure(" Takt", c.value, 7), c.text) << c.value;
}

// The world view's status line with a tick of 6, 8 and 10 places in its 70 characters: the gaps
// give their blanks, the rightmost first, and every field keeps a blank beside it.
TEST(Squeezed, TakesBlanksOutOfTheGapsFromTheRight) {
  const struct {
    const char* text;
    std::size_t width;
    const char* fitted;
  } cases[] = {
      {" Takt 999999  Quorbs 65535  Arten 65535  1000,500 UNBENAN 0  max T/s  ", 70,
       " Takt 999999  Quorbs 65535  Arten 65535  1000,500 UNBENAN 0  max T/s  "},
      {" Takt 12345678  Quorbs   120  Arten    44  1000,500 UNBENAN 0  max T/s  ", 70,
       " Takt 12345678  Quorbs   120  Arten    44  1000,500 UNBENAN 0 max T/s "},
      {" Takt 1234567890  Quorbs 65535  Arten 65535  1000,500 UNBENAN 0  12,5 T/s ", 70,
       " Takt 1234567890 Quorbs 65535 Arten 65535 1000,500 UNBENAN 0 12,5 T/s "},
      {"a  b  c", 5, "a b c"},
      {"a   b", 3, "a b"},
      {"abc  ", 3, "abc "},
      {"  abc", 4, " abc"},
      {"abcdef", 3, "abcdef"},
  };
  // The second text has 72 characters, so its last two gaps give one blank each. The last blank of
  // a gap stays, which leaves "abc  " at 4 characters for width 3.
  for (const auto& c : cases) EXPECT_EQ(squeezed(c.text, c.width), c.fitted) << c.text << " in " << c.width;
}

TEST(Namen, KeepsTheFirstTwentyCharacters) {
  NAMEN name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_EQ(name.str(), "ABCDEFGHIJKLMNOPQRST");
  name.append("X");
  EXPECT_EQ(name.size(), 20u);
}

// Leading blanks are accepted, trailing ones not. A $ number may use all 32 bits, so $FFFFFFFF is
// -1, while decimal 2147483648 is refused.
TEST(ConvertNumber, FollowsThePlatformConversion) {
  const struct {
    std::string_view text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"7", true, 7},         {"  42", true, 42},       {"-5", true, -5},     {"+5", true, 5},
      {"$1F", true, 31},      {"$ff", true, 255},       {"1A", false, 0},     {"", false, 0},
      {"-", false, 0},        {"$", false, 0},          {"12 ", false, 0},    {"65536", true, 65536},
      {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
      {"$FFFFFFFF", true, -1}, {"$100000000", false, 0},
  };
  for (const auto& c : cases) {
    // Starting at 99 shows that a refused text still writes the result, as 0.
    int32_t value = 99;
    EXPECT_EQ(convertNumber(c.text, value), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    else EXPECT_EQ(value, 0) << c.text;
  }
}

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0xFF) continue;  // no-break space
    const auto back = cp437FromUnicode(CP437_UNICODE[b]);
    if (b >= 0x20) {
      ASSERT_TRUE(back.has_value()) << b;
      EXPECT_EQ(*back, b);
    }
  }
  EXPECT_EQ(cp437FromUtf8("Haupt Menü"), "Haupt Men\x81");
  EXPECT_EQ("ß"_cp, "\xE1");
  // The literal is split because F and E are hexadecimal digits and would be drawn into the \x8E
  // escape.
  EXPECT_EQ(utf8FromCp437("K\x8E" "FER"), "KÄFER");
  EXPECT_EQ(cp437FromUtf8("a€b"), "a?b");
}

}  // namespace
}  // namespace quorb
