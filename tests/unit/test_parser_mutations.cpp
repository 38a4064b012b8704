// The two parsers of untrusted bytes, the key decoder and the creature-file loader, under a
// deterministic mutation run: fixed seeds, so that a failure repeats. The sanitizer build catches a
// read outside the input (each input is a buffer of its exact size); the tests check the output.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "scenario/editor_fixture.h"
#include "support/bios_key_check.h"
#include "support/byte_mutator.h"

namespace quorb::test {
namespace {

constexpr std::array<uint32_t, 5> SEEDS = {1, 2, 3, 1994, 4711};

const std::vector<std::string> KEY_INPUTS = {
    "\x1bOP\x1b[15;2~ab\r",
    "\x1b[1;5D\x1b\x1b[21~\xc3\xa4",
    "\x1b[[A\x1b[23~\x1b\t\x1b[Z",
    "\x1b[200~Text\x1b[201~\x1bOM\n",
    "\xe2\x94\x82\x1b[?1;2c\x1bq\x1b" "0\x7f",
    "\x1b[3~\x1b[6;5~\x1bOd\x1b[15$\x1b[11^",
    "\x1b[<0;12;5M\x1b[<65;1;1m\x1bO<0;3;4M",
};
const std::string KEY_INTERESTING = "\x1b\x1b[O;~0123456789$^@:<Mm\r\n\t\x7f\xc3\xe2\x80";

std::vector<BiosKey> decodeInOneRun(TerminalFamily family, const std::string& bytes) {
  KeyDecoder decoder(family);
  std::vector<BiosKey> keys = decoder.feed(bytes);
  const std::vector<BiosKey> late = decoder.timeOut();
  keys.insert(keys.end(), late.begin(), late.end());
  return keys;
}

// Fed in parts of random length with no pause between them: the same keys as in one run, each one
// the decoder can give, no more keys than bytes, and nothing left waiting after the pause.
TEST(ParserMutations, TheKeyDecoderGivesOnlyKeysOfItsTable) {
  for (const uint32_t seed : SEEDS) {
    ByteMutator mutator(seed, KEY_INPUTS, KEY_INTERESTING);
    std::mt19937 parts(seed);
    for (int round = 0; round < 4000; ++round) {
      const std::string bytes = mutator.next();
      const auto family = round % 2 == 0 ? TerminalFamily::Xterm : TerminalFamily::Linux;
      KeyDecoder decoder(family);
      std::vector<BiosKey> keys;
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = 1 + parts() % 7;
        const std::vector<BiosKey> got = decoder.feed(std::string(bytes.substr(at, length)));
        keys.insert(keys.end(), got.begin(), got.end());
        at += length;
      }
      const std::vector<BiosKey> late = decoder.timeOut();
      keys.insert(keys.end(), late.begin(), late.end());
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      ASSERT_FALSE(decoder.pending());
      ASSERT_LE(keys.size(), bytes.size());
      for (const BiosKey& key : keys)
        ASSERT_TRUE(isDecodableKey(key)) << int(key.extended) << " " << int(key.code);
      ASSERT_EQ(keys, decodeInOneRun(family, bytes));
    }
  }
}

class CreatureFileMutations : public EditorFixture {
 protected:
  // A sound file with every kind of record.
  std::vector<uint8_t> soundFile() {
    for (int16_t i = 0; i < 4; ++i) addNeurode(i, i, static_cast<uint8_t>(9 + i));
    addArrow(0, 0, 1, 1);
    addArrow(2, 2, 1, 1, false);
    addItem(ARTEN::BILD, "SCHIRM", 1, 2)->TEXT = "X";
    addItem(ARTEN::BYT, "0BYTE", 2, 2);
    addRemark(0, 0, "NOTIZ");
    return creatureFileBytes();
  }

  std::size_t recordsLoaded() const {
    std::size_t records = 0;
    for (NEURODZ n = state->EDITIERE.NEURODEN; n != nullptr; n = n->WEITER) ++records;
    for (PFEILZ p = state->EDITIERE.PFEILE; p != nullptr; p = p->WEITER) ++records;
    for (SCHRIFTP s = state->EDITIERE.SCHRIFT; s != nullptr; s = s->WEITER) ++records;
    for (IOZ i = state->EDITIERE.STAMM->SENSOREN; i != nullptr; i = i->WEITER) ++records;
    return records;
  }
};

// Every mutated file loads as far as it is sound, with no more records than it has bytes, and
// translates. A file the loader calls sound saves again as a sound file that loads to the same
// bytes (two rounds: each load reverses the network lists).
TEST_F(CreatureFileMutations, TheLoaderReadsOnlyItsInputAndKeepsWhatIsSound) {
  const std::vector<uint8_t> sound = soundFile();
  ASSERT_TRUE(readCreature(sound).sound());
  int soundSeen = 0;
  for (const uint32_t seed : SEEDS) {
    ByteMutator mutator(seed, {asString(sound)}, std::string("\x00\x01\x02\x7f\x80\xff\r\n", 8));
    for (int round = 0; round < 600; ++round) {
      const std::vector<uint8_t> bytes = asBytes(mutator.next());
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      const bool loadedSound = readCreature(bytes).sound();
      ASSERT_NE(state->EDITIERE.STAMM, nullptr);
      ASSERT_LE(recordsLoaded(), bytes.size());
      UBERSETZE();
      if (!loadedSound) continue;
      ++soundSeen;
      const std::vector<uint8_t> saved = creatureFileBytes();
      ASSERT_TRUE(readCreature(saved).sound());
      ASSERT_TRUE(readCreature(creatureFileBytes()).sound());
      ASSERT_EQ(creatureFileBytes(), saved);
    }
  }
  EXPECT_GT(soundSeen, 0) << "the run reaches files that stay sound";
}

}  // namespace
}  // namespace quorb::test
