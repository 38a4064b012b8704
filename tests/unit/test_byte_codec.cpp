/*
 * Checks that ByteReader gets back what ByteWriter wrote, in either byte order, and how reading
 * behaves at the end of the bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/byte_codec.h"

namespace quorb::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteCodec, WordsAndIntegersGoInTheGivenOrder) {
  struct Case {
    ByteOrder order;
    Bytes bytes;
  };
  for (const Case& c : {Case{ByteOrder::HIGH_FIRST, {0x12, 0x34, 0xFF, 0xFE, 1}},
                        Case{ByteOrder::LOW_FIRST, {0x34, 0x12, 0xFE, 0xFF, 1}}}) {
    ByteWriter out(c.order);
    out.word(0x1234);
    // -2 is 0xFFFE in two's complement, so the order shows in its bytes as well.
    out.integer(-2);
    out.boolean(true);
    EXPECT_EQ(std::move(out).bytes(), c.bytes);
    ByteReader in(c.bytes, c.order);
    EXPECT_EQ(in.word(), 0x1234);
    EXPECT_EQ(in.integer(), -2);
    EXPECT_TRUE(in.boolean());
    EXPECT_FALSE(in.ended());
    // Reading the last byte does not count as the end yet. One more read yields 26, and from then
    // on ended() is true.
    EXPECT_EQ(in.byte(), 26);
    EXPECT_TRUE(in.ended());
  }
}

TEST(ByteCodec, NamesAreStringRecordsAndLinesEndWithCrLf) {
  ByteWriter out(ByteOrder::LOW_FIRST);
  out.name("AB");
  out.line("CD");
  Bytes expected = {2, 'A', 'B'};
  // A name takes 21 bytes however short it is: the length, then 20 places filled up with zeros.
  expected.resize(21, 0);
  expected.insert(expected.end(), {'C', 'D', 13, 10});
  const Bytes bytes = std::move(out).bytes();
  EXPECT_EQ(bytes, expected);
  ByteReader in(bytes, ByteOrder::LOW_FIRST);
  EXPECT_EQ(in.name().str(), "AB");
  EXPECT_EQ(in.line().str(), "CD");
  EXPECT_FALSE(in.ended());
}

TEST(ByteCodec, ALineWithoutItsEndEndsTheBytes) {
  // A byte 26 stops the line just as running out does, so the B behind it is not read.
  const std::vector<Bytes> cases = {{'A', 'B'}, {'A', 26, 'B'}};
  for (const Bytes& bytes : cases) {
    ByteReader in(bytes, ByteOrder::HIGH_FIRST);
    EXPECT_EQ(in.line().str(), "A" + std::string(bytes.size() == 2 ? "B" : ""));
    EXPECT_TRUE(in.ended());
  }
}

}  // namespace
}  // namespace quorb::test
