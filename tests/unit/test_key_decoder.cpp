/*
 * Checks that a KeyDecoder turns the bytes terminals send for keys into PC key codes, in which an
 * extended key reads as 0 followed by its scan code. Tables of input and expected codes drive a
 * parameterised suite that runs once per TERM value, while the plain tests build their own decoder
 * and cover timing, learned sequences, other encodings and random input. Bytes go in through feed,
 * which may hold back an unfinished sequence, and timeOut plays the pause that settles it. One
 * decoder usually serves many cases in a row, so a case that leaves bytes pending would spoil the
 * next.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace quorb::test {
namespace {

using Codes = std::vector<uint8_t>;

// Input and the flat list of codes it must give. A plain key adds one number and an extended key
// two, so Esc O P followed by x would be 0, 59, 120. An empty list means the bytes are consumed
// without yielding a key.
struct DecoderCase {
  std::string bytes;
  Codes codes;
};

// What a run of input gives once the input has paused.
Codes decodeAll(KeyDecoder& decoder, const std::string& bytes) {
  // feed must come before timeOut, as the late codes belong after those already complete. With
  // cursor up followed by a lone Esc, feed gives 0, 72 and holds the Esc, which timeOut then turns
  // into 27.
  Codes codes = biosCodes(decoder.feed(bytes));
  const Codes late = biosCodes(decoder.timeOut());
  codes.insert(codes.end(), late.begin(), late.end());
  return codes;
}

// Makes control and non-ASCII bytes visible in failure messages; it plays no part in the decoding.
std::string printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, byte 0xC3 would be -61 and so compare as less than 0x20 and print as a
    // negative number.
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B)
      out += "ESC ";
    else if (b < 0x20 || b >= 0x7F)
      out += "\\x" + std::to_string(b) + " ";
    else
      out += c;
  }
  return out;
}

// Keys that every terminal family decodes the same.
const std::vector<DecoderCase> COMMON_CASES = {
    // ordinary characters and control keys
    {"a", {97}}, {"Z", {90}}, {" ", {32}}, {"~", {126}},
    {"\r", {13}}, {"\t", {9}}, {"\x7f", {8}}, {"\x08", {8}},
    {"\x01", {1}}, {"\x03", {3}}, {"\x11", {17}}, {"\x13", {19}}, {"\x1a", {26}},
    {std::string(1, '\0'), {}},
    // UTF-8 into code page 437
    {"ä", {132}}, {"ö", {148}}, {"ü", {129}}, {"Ä", {142}}, {"Ö", {153}}, {"Ü", {154}}, {"ß", {225}},
    {"é", {130}}, {"½", {171}}, {"«", {174}}, {"│", {179}}, {"€", {}}, {"a€b", {97, 98}}, {"😀", {}},
    // Esc on its own, and Esc before something that is no key
    {"\x1b", {27}}, {"\x1b\x1b", {27, 27}}, {"\x1b,", {27, 44}}, {"\x1b[", {27, 91}},
    // F1–F10 in every spelling
    {"\x1bOP", {0, 59}}, {"\x1bOQ", {0, 60}}, {"\x1bOR", {0, 61}}, {"\x1bOS", {0, 62}},
    {"\x1b[11~", {0, 59}}, {"\x1b[12~", {0, 60}}, {"\x1b[13~", {0, 61}}, {"\x1b[14~", {0, 62}},
    {"\x1b[[A", {0, 59}}, {"\x1b[[B", {0, 60}}, {"\x1b[[C", {0, 61}}, {"\x1b[[D", {0, 62}}, {"\x1b[[E", {0, 63}},
    {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}}, {"\x1b[18~", {0, 65}}, {"\x1b[19~", {0, 66}},
    {"\x1b[20~", {0, 67}}, {"\x1b[21~", {0, 68}},
    // F-keys with modifiers: Shift 84–93, Ctrl 94–103, Alt 104–113
    {"\x1b[1;2P", {0, 84}}, {"\x1b[1;2S", {0, 87}}, {"\x1b[15;2~", {0, 88}}, {"\x1b[21;2~", {0, 93}},
    {"\x1b[1;5P", {0, 94}}, {"\x1b[1;5R", {0, 96}}, {"\x1b[17;5~", {0, 99}}, {"\x1b[21;5~", {0, 103}},
    {"\x1b[1;3P", {0, 104}}, {"\x1b[1;3Q", {0, 105}}, {"\x1b[18;3~", {0, 110}}, {"\x1b[21;3~", {0, 113}},
    {"\x1bO2P", {0, 84}}, {"\x1bO5Q", {0, 95}},
    {"\x1b[25~", {0, 86}}, {"\x1b[26~", {0, 87}}, {"\x1b[28~", {0, 88}}, {"\x1b[29~", {0, 89}},
    {"\x1b[31~", {0, 90}}, {"\x1b[32~", {0, 91}}, {"\x1b[33~", {0, 92}}, {"\x1b[34~", {0, 93}},
    {"\x1b[11^", {0, 94}}, {"\x1b[15$", {0, 88}},
    // several modifiers: Alt before Ctrl before Shift; Meta is Alt
    {"\x1b[1;6P", {0, 94}}, {"\x1b[1;4P", {0, 104}}, {"\x1b[1;7P", {0, 104}}, {"\x1b[1;8P", {0, 104}},
    {"\x1b[1;9P", {0, 104}}, {"\x1b[15;6~", {0, 98}},
    // cursor block
    {"\x1b[A", {0, 72}}, {"\x1b[B", {0, 80}}, {"\x1b[C", {0, 77}}, {"\x1b[D", {0, 75}},
    {"\x1b[H", {0, 71}}, {"\x1b[F", {0, 79}},
    {"\x1bOA", {0, 72}}, {"\x1bOB", {0, 80}}, {"\x1bOC", {0, 77}}, {"\x1bOD", {0, 75}},
    {"\x1bOH", {0, 71}}, {"\x1bOF", {0, 79}},
    {"\x1b[1~", {0, 71}}, {"\x1b[4~", {0, 79}}, {"\x1b[7~", {0, 71}}, {"\x1b[8~", {0, 79}},
    {"\x1b[2~", {0, 82}}, {"\x1b[3~", {0, 83}}, {"\x1b[5~", {0, 73}}, {"\x1b[6~", {0, 81}},
    // Shift keeps the plain cursor codes; Ctrl has its own
    {"\x1b[1;2A", {0, 72}}, {"\x1b[1;2D", {0, 75}}, {"\x1b[1;2H", {0, 71}}, {"\x1b[6;2~", {0, 81}},
    {"\x1b[1;5D", {0, 115}}, {"\x1b[1;5C", {0, 116}}, {"\x1b[1;5F", {0, 117}}, {"\x1b[6;5~", {0, 118}},
    {"\x1b[1;5H", {0, 119}}, {"\x1b[5;5~", {0, 132}}, {"\x1bOd", {0, 115}}, {"\x1b[a", {0, 72}},
    // Shift+Tab
    {"\x1b[Z", {0, 15}}, {"\x1b\t", {0, 15}},
    // keypad Enter is Enter: LF under tmux, Esc O M in application keypad mode
    {"\n", {13}}, {"\x1bOM", {13}}, {"1\n2\x1bOM", {49, 13, 50, 13}},
    // Alt+letter and Alt+digit as Esc + the key
    {"\x1bq", {0, 16}}, {"\x1bp", {0, 25}}, {"\x1b" "a", {0, 30}}, {"\x1bl", {0, 38}}, {"\x1bz", {0, 44}},
    {"\x1bm", {0, 50}}, {"\x1bX", {0, 45}}, {"\x1bO", {0, 24}}, {"\x1b" "1", {0, 120}}, {"\x1b" "0", {0, 129}},
    // Alt as Esc before a sequence
    {"\x1b\x1bOP", {0, 104}}, {"\x1b\x1b[21~", {0, 113}}, {"\x1b\x1b[A", {0, 152}}, {"\x1b\x1b[D", {0, 155}},
    // unknown sequences are swallowed whole
    {"\x1b[99~", {}}, {"\x1b[1;5X", {}}, {"\x1b[?1;2c", {}}, {"\x1bOx", {}}, {"\x1b[[Z", {}},
    {"\x1b[200~hi\x1b[201~", {104, 105}}, {"\x1b[I\x1b[Ob", {98}}, {"\x1b\x1b[99~x", {120}},
    {"\x1b[1 q", {}}, {"\x1b[1;\x01", {1}},
    // broken UTF-8
    {"\xff\xfe", {}}, {"\x80", {}}, {"\xc3(", {40}}, {"\xe2\x82" "a", {97}}, {"\xc3", {}},
    // runs of keys
    {"ab\r", {97, 98, 13}}, {"\x1bOP\x1b[15~x", {0, 59, 0, 63, 120}}, {"\x1b[Aü\x1b", {0, 72, 129, 27}},
};

// Keys whose sequence differs between the families, keyed by terminal family.
struct FamilyCase {
  std::string bytes;
  // Expected for every TERM outside the Linux family, so the tmux run uses this column too.
  Codes xterm;
  Codes console;
};

// The number after the semicolon is one plus a bit mask: 1 for Shift, 2 for Alt, 4 for Ctrl. So
// 24;3 carries Alt, which makes it Alt+F12 (140) on xterm but Alt+F2 (105) on the console, where
// 24 already stands for Shift+F2.
const std::vector<FamilyCase> FAMILY_CASES = {
    {"\x1b[23~", {0, 133}, {0, 84}},    // F11 on xterm, Shift+F1 on the console
    {"\x1b[24~", {0, 134}, {0, 85}},    // F12 / Shift+F2
    {"\x1b[23;2~", {0, 135}, {0, 84}},  // Shift+F11 / Shift+F1
    {"\x1b[24;2~", {0, 136}, {0, 85}},
    {"\x1b[23;5~", {0, 137}, {0, 94}},  // Ctrl+F11 / Ctrl wins over the console's Shift
    {"\x1b[24;3~", {0, 140}, {0, 105}},
};

// The same key pressed in different terminals.
struct SameKeyCase {
  // Label for failure messages only.
  const char* key;
  Codes codes;
  std::string xterm, tmux, console;
};

// Here the codes are fixed and the bytes vary, the reverse of the family table: Shift+F1 must give
// 0, 84 whether it arrives as 1;2P or as the console's 23~.
const std::vector<SameKeyCase> SAME_KEY_CASES = {
    {"F1", {0, 59}, "\x1bOP", "\x1bOP", "\x1b[[A"},
    {"F5", {0, 63}, "\x1b[15~", "\x1b[15~", "\x1b[[E"},
    {"F10", {0, 68}, "\x1b[21~", "\x1b[21~", "\x1b[21~"},
    {"Shift+F1", {0, 84}, "\x1b[1;2P", "\x1b[1;2P", "\x1b[23~"},
    {"Shift+F2", {0, 85}, "\x1b[1;2Q", "\x1b[1;2Q", "\x1b[24~"},
    {"Shift+F5", {0, 88}, "\x1b[15;2~", "\x1b[15;2~", "\x1b[28~"},
    {"Shift+F10", {0, 93}, "\x1b[21;2~", "\x1b[21;2~", "\x1b[34~"},
    {"Home", {0, 71}, "\x1bOH", "\x1b[1~", "\x1b[1~"},
    {"End", {0, 79}, "\x1bOF", "\x1b[4~", "\x1b[4~"},
    {"Up", {0, 72}, "\x1b[A", "\x1b[A", "\x1b[A"},
    {"Shift+Tab", {0, 15}, "\x1b[Z", "\x1b[Z", "\x1b\t"},
    {"keypad Enter", {13}, "\x1bOM", "\n", "\r"},
};

class DecoderFamilies : public ::testing::TestWithParam<const char*> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam works in this
  // initializer. Each test gets a new fixture and thus a new decoder, which then lives through all
  // the cases of that test's loop.
  KeyDecoder decoder{terminalFamily(GetParam())};
};

TEST_P(DecoderFamilies, DecodesTheCommonTable) {
  for (const DecoderCase& c : COMMON_CASES)
    EXPECT_EQ(decodeAll(decoder, c.bytes), c.codes) << printable(c.bytes);
}

// Tries every cut inside each sequence, with no pause at the cut. Esc O P cut after one byte must
// give nothing for the first part and 0, 59 after the second; a timeOut in between would turn the
// Esc into a key of its own. Single-byte cases have no cut and are passed over.
TEST_P(DecoderFamilies, DecodesTheSameWhenInputArrivesInTwoParts) {
  for (const DecoderCase& c : COMMON_CASES)
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      Codes codes = biosCodes(decoder.feed(c.bytes.substr(0, split)));
      // The closing timeOut inside decodeAll settles the case, so the next split starts with
      // nothing held.
      const Codes rest = decodeAll(decoder, c.bytes.substr(split));
      codes.insert(codes.end(), rest.begin(), rest.end());
      EXPECT_EQ(codes, c.codes) << printable(c.bytes) << " split after " << split;
    }
}

TEST_P(DecoderFamilies, DecodesTheFamilysOwnSequences) {
  const bool console = terminalFamily(GetParam()) == TerminalFamily::Linux;
  for (const FamilyCase& c : FAMILY_CASES)
    EXPECT_EQ(decodeAll(decoder, c.bytes), console ? c.console : c.xterm) << printable(c.bytes);
}

TEST_P(DecoderFamilies, DecodesEachKeyAsThisTerminalSendsIt) {
  const std::string term = GetParam();
  for (const SameKeyCase& c : SAME_KEY_CASES) {
    // tmux needs its own column although its family is Xterm, since it sends other bytes for some
    // keys, such as 1~ for Home. All three choices are strings in the table, so the reference
    // stays valid.
    const std::string& bytes = term.starts_with("linux") ? c.console : term.starts_with("tmux") ? c.tmux : c.xterm;
    EXPECT_EQ(decodeAll(decoder, bytes), c.codes) << c.key;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, DecoderFamilies, ::testing::Values("xterm-256color", "tmux-256color", "linux"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so xterm-256color becomes xterm256color.
                           std::erase(name, '-');
                           return name;
                         });

// The console is recognised with a suffix too, and any other name listed here, even an empty one,
// counts as Xterm.
TEST(KeyDecoder, TellsTerminalFamiliesApartByTerm) {
  EXPECT_EQ(terminalFamily("linux"), TerminalFamily::Linux);
  EXPECT_EQ(terminalFamily("linux-16color"), TerminalFamily::Linux);
  for (const char* term : {"xterm", "xterm-256color", "tmux-256color", "screen", "rxvt-unicode", ""})
    EXPECT_EQ(terminalFamily(term), TerminalFamily::Xterm) << term;
}

// A pause has two outcomes. Esc or Esc [ alone could have been typed, so they come out as keys
// (27, or 27 and 91), whereas a sequence already holding parameters, or half a UTF-8 character, is
// dropped.
TEST(KeyDecoder, WaitsForTheRestOfASequenceUntilInputPauses) {
  KeyDecoder decoder;
  struct Waiting {
    std::string bytes;
    Codes afterPause;
  };
  const std::vector<Waiting> cases = {
      {"\x1b", {27}}, {"\x1b[", {27, 91}}, {"\x1b[1;", {}}, {"\x1b[15", {}}, {"\x1b\x1b", {27, 27}},
      {"\x1b\x1b[", {27, 27, 91}}, {"\x1b[[", {}}, {"\xc3", {}}, {"\xe2\x94", {}},
  };
  for (const Waiting& c : cases) {
    EXPECT_TRUE(decoder.feed(c.bytes).empty()) << printable(c.bytes);
    // Tells input that is held back from input that was swallowed, as feed returns nothing in both
    // cases.
    EXPECT_TRUE(decoder.pending()) << printable(c.bytes);
    EXPECT_EQ(biosCodes(decoder.timeOut()), c.afterPause) << printable(c.bytes);
    EXPECT_FALSE(decoder.pending()) << printable(c.bytes);
    // A leftover Esc would turn this k into an Alt key, so a plain 107 shows that the state was
    // cleared.
    EXPECT_EQ(decodeAll(decoder, "k"), Codes{107}) << "after " << printable(c.bytes);
  }
}

TEST(KeyDecoder, DecodesKeysArrivingOneByteAtATime) {
  KeyDecoder decoder;
  // Ctrl+F5, Alt+F1 with Alt as a leading Esc, a two-byte character, Del and Alt+X. The last key
  // is complete, so no timeOut is needed to get it out.
  const std::string bytes = "\x1b[15;5~\x1b\x1bOPä\x1b[3~\x1bx";
  Codes codes;
  for (const char byte : bytes) {
    const Codes got = biosCodes(decoder.feed(std::string(1, byte)));
    codes.insert(codes.end(), got.begin(), got.end());
  }
  EXPECT_EQ(codes, (Codes{0, 98, 0, 104, 132, 0, 83, 0, 45}));
  EXPECT_FALSE(decoder.pending());
}

// Learned sequences only fill gaps: a built-in one keeps its meaning, and text that is empty or
// does not start a sequence changes nothing, so q still gives 113. A learned key may bring its own
// modifier and also combines with a leading Esc, which makes F5 into Alt+F5, 108.
TEST(KeyDecoder, LearnsSequencesTheBuiltInTableLacks) {
  KeyDecoder decoder;
  decoder.learn("\x1b[99~", {NamedKey::F5});
  decoder.learn("\x1bOP", {NamedKey::F2});                          // built in: stays F1
  decoder.learn("\x1b[98~", {NamedKey::F1, modifier::ALT});
  decoder.learn("q", {NamedKey::F3});                              // not a sequence
  decoder.learn("", {NamedKey::F3});
  const std::vector<DecoderCase> cases = {
      {"\x1b[99~", {0, 63}}, {"\x1bOP", {0, 59}}, {"\x1b[98~", {0, 104}}, {"q", {113}},
      {"\x1b\x1b[99~", {0, 108}},  // Alt + a learned key
  };
  for (const DecoderCase& c : cases) EXPECT_EQ(decodeAll(decoder, c.bytes), c.codes) << printable(c.bytes);
}

TEST(KeyDecoder, TakesCharactersOfASingleByteLocale) {
  // Latin-1 bytes equal their Unicode code points, so the cast is the whole conversion: 0xE4
  // becomes U+00E4, which is 132 in code page 437.
  KeyDecoder decoder(TerminalFamily::Xterm, [](uint8_t byte) { return static_cast<char32_t>(byte); });  // Latin-1
  EXPECT_EQ(decodeAll(decoder, "\xe4\xf6\xfc\xdf" "a\x1bOP"), (Codes{132, 148, 129, 225, 97, 0, 59}));
}

TEST(KeyDecoder, GarbageNeverYieldsABareZeroOrStaysStuck) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::string bytes(20000, '\0');
  // About one byte in four is forced to Esc, so that many sequences are begun and broken off;
  // evenly spread bytes would seldom start one.
  for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0x1B : random() & 0xFF);
  KeyDecoder decoder;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t chunk = 1 + random() % 9;
    // A zero that is not extended would read as the first half of an extended pair and pull the
    // next code into it.
    for (const BiosKey& key : decoder.feed(bytes.substr(at, chunk))) EXPECT_TRUE(key.extended || key.code != 0);
    at += chunk;
  }
  decoder.timeOut();
  EXPECT_FALSE(decoder.pending());
  // After all that noise a normal key must still decode, which shows that no stale state is left.
  EXPECT_EQ(decodeAll(decoder, "\x1bOP"), (Codes{0, 59}));
}

// Tests the mapping from key and modifiers to scan code directly, without any bytes to parse.
TEST(KeyDecoder, ScanCodesFollowThePc) {
  struct PressCase {
    KeyPress press;
    uint8_t scan;
  };
  using enum NamedKey;
  // F1 to F10 run in blocks of ten, so Alt+F3 is 104 + 2 = 106, while F11 and F12 have a separate
  // range in steps of two: 134 plain, 136 Shift, 138 Ctrl, 140 Alt. With several modifiers one
  // wins: Ctrl+Shift+F2 gives Ctrl's 95 and Alt+Ctrl+F2 gives Alt's 105.
  const std::vector<PressCase> cases = {
      {{F1}, 59}, {{F10}, 68}, {{F11}, 133}, {{F12}, 134},
      {{F1, modifier::SHIFT}, 84}, {{F12, modifier::SHIFT}, 136},
      {{F1, modifier::CTRL}, 94}, {{F12, modifier::CTRL}, 138},
      {{F1, modifier::ALT}, 104}, {{F12, modifier::ALT}, 140}, {{F3, modifier::META}, 106},
      {{F2, modifier::CTRL | modifier::SHIFT}, 95}, {{F2, modifier::ALT | modifier::CTRL}, 105},
      {{Home}, 71}, {{Up}, 72}, {{PgUp}, 73}, {{Left}, 75}, {{Right}, 77}, {{End}, 79}, {{Down}, 80},
      {{PgDn}, 81}, {{Ins}, 82}, {{Del}, 83}, {{BackTab}, 15}, {{Up, modifier::SHIFT}, 72},
      {{Left, modifier::CTRL}, 115}, {{Right, modifier::CTRL}, 116}, {{End, modifier::CTRL}, 117},
      {{PgDn, modifier::CTRL}, 118}, {{Home, modifier::CTRL}, 119}, {{PgUp, modifier::CTRL}, 132},
  };
  for (const PressCase& c : cases) {
    EXPECT_EQ(biosKeyOf(c.press), (BiosKey{c.scan, true}))
        << "key " << static_cast<int>(c.press.key) << " modifiers " << int(c.press.modifiers);
  }
}

}  // namespace
}  // namespace quorb::test
