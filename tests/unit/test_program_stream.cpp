// Reading a program stream back: records, the empty program, and damage found without reading
// outside the blocks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "compiler/program_stream.h"
#include "platform/cp437.h"
#include "support/machine_fixture.h"

namespace quorb {
namespace {

// Every test gets its program as a chain of 256-byte blocks that starts at first; call blocks()
// once per test, as it fills that same chain.
class ProgramStreamTest : public test::MachineFixture {
 protected:
  ~ProgramStreamTest() override { releaseList(first); }

  // The size is rounded up to whole blocks, so 268 bytes take two; count can only raise that
  // number. No bytes and a count of 0 give a null chain.
  const TEXTE* blocks(const std::vector<uint8_t>& bytes, std::size_t count = 0) {
    count = std::max(count, (bytes.size() + 255) / 256);
    // Points at the link to fill next, so the first block needs no case of its own.
    TEXTZ* tail = &first;
    for (std::size_t b = 0; b < count; ++b) {
      *tail = allocate<TEXTE>();
      for (std::size_t i = 0; i < 256 && b * 256 + i < bytes.size(); ++i) (*tail)->PROG[static_cast<int>(i)] = bytes[b * 256 + i];
      tail = &(*tail)->WEITER;
    }
    return first;
  }

  TEXTZ first = nullptr;
};

// Header 3 less 2 items leaves one neurode. Its record is the two input counts (1 and 0), input 0
// as two bytes, the byte 3 and output 1, high byte first.
TEST_F(ProgramStreamTest, ReadsTheRecordsOfTheExample) {
  const ProgramStream s = readProgramStream(blocks({0, 3, 1, 0, 0, 0, 3, 0, 1, 0xFF}), 2);
  ASSERT_TRUE(s.sound()) << s.problem;
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.length, 10u);
  ASSERT_EQ(s.records.size(), 1u);
  EXPECT_EQ(s.records[0].exciting, (std::vector<uint16_t>{0}));
  EXPECT_TRUE(s.records[0].inhibiting.empty());
  // The stored byte is 3, one more than the threshold.
  EXPECT_EQ(s.records[0].threshold(), 2);
  EXPECT_EQ(s.records[0].output, 1);
}

// Header 0x0707 would promise 1799 neurodes, yet the marker at byte 2 decides first.
TEST_F(ProgramStreamTest, ASingleBlockWithTheEndMarkerAtByteTwoIsEmptyWhateverItsHeader) {
  const ProgramStream s = readProgramStream(blocks({7, 7, 0xFF}), 0);
  EXPECT_TRUE(s.sound());
  EXPECT_TRUE(s.records.empty());
  EXPECT_EQ(s.length, 3u);
}

TEST_F(ProgramStreamTest, ARecordMayCrossIntoTheNextBlock) {
  // One neurode with 130 exciting inputs: its record runs from byte 2 to byte 266.
  std::vector<uint8_t> bytes = {0, 1, 130, 0};
  for (int i = 0; i < 130; ++i) {
    bytes.push_back(static_cast<uint8_t>(i >> 8));
    bytes.push_back(static_cast<uint8_t>(i & 0xFF));
  }
  bytes.insert(bytes.end(), {1, 0xFE, 0xFE, 0xFF});
  const ProgramStream s = readProgramStream(blocks(bytes), 0);
  ASSERT_TRUE(s.sound()) << s.problem;
  ASSERT_EQ(s.records.size(), 1u);
  EXPECT_EQ(s.records[0].exciting.size(), 130u);
  // Input i starts at byte 4 + 2i, so input 127 lies at byte 258, in the second block.
  EXPECT_EQ(s.records[0].exciting[127], 127);
  EXPECT_EQ(s.records[0].output, NO_OUTPUT);
  EXPECT_EQ(s.length, bytes.size());
}

struct Damage {
  const char* name;
  std::vector<uint8_t> bytes;
  // Taken off the header count to get the number of neurode records.
  std::size_t items;
  const char* problem;
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedStreams : public ProgramStreamTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStreams, AreReportedAsDamaged) {
  const ProgramStream s = readProgramStream(blocks(GetParam().bytes), GetParam().items);
  EXPECT_EQ(utf8FromCp437(s.problem), GetParam().problem);
}

// In the first case 3 - 1 asks for two records, but the second starts on the end marker, and 0xFF
// read as an input count overruns the block. In the last, 200 inputs need 400 bytes.
INSTANTIATE_TEST_SUITE_P(
    Streams, DamagedStreams,
    ::testing::Values(Damage{"MoreRecordsThanTheHeaderLeaves", {0, 3, 0, 0, 1, 0xFE, 0xFE, 0xFF}, 1,
                             "Neurod 2 läuft über das Programmende"},
                      Damage{"NoEndMarker", {0, 2, 0, 0, 1, 0xFE, 0xFE, 7}, 1, "keine Endmarke nach 1 Neuroden"},
                      Damage{"HeaderFarBeyondTheBlocks", {0x40, 0, 0, 0, 1, 0xFE, 0xFE, 0xFF}, 0,
                             "die Kopfzahl 16384 passt nicht zum Programm"},
                      Damage{"LastRecordCutByTheLastBlock",
                             {0, 1, 200, 0}, 0, "Neurod 1 läuft über das Programmende"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorb
