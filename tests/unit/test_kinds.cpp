/*
 * Holds the predicates on ARTEN to one table of ten kinds, then to a value outside it. Opposite
 * answers are checked against the same column, so no listed kind can pass as both sensor and
 * actor, or as both creature and program kind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/kinds.h"

namespace quorb::test {
namespace {

TEST(Kinds, EachKindIsOneOfSensorOrActorOfACreatureOrAProgram) {
  struct Kind {
    ARTEN art;
    bool sensor, creature, bits, angles, number;
  };
  const std::vector<Kind> kinds = {
      {ARTEN::DIODE, true, true, false, true, false},    {ARTEN::LICH, false, true, false, true, false},
      {ARTEN::MOTOR, false, true, false, false, false},  {ARTEN::BYT, true, false, true, false, false},
      {ARTEN::POR, true, false, false, false, true},     {ARTEN::TASTE, true, false, false, false, false},
      {ARTEN::BYTAUS, false, false, true, false, false}, {ARTEN::PORTAUS, false, false, false, false, true},
      {ARTEN::BILD, false, false, false, false, false},  {ARTEN::LAUT, false, false, false, false, true},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(static_cast<int>(k.art));
    EXPECT_EQ(isSensor(k.art), k.sensor);
    EXPECT_EQ(isActor(k.art), !k.sensor);
    EXPECT_EQ(isCreatureKind(k.art), k.creature);
    EXPECT_EQ(isProgramKind(k.art), !k.creature);
    EXPECT_EQ(isBitKind(k.art), k.bits);
    EXPECT_EQ(hasAngles(k.art), k.angles);
    EXPECT_EQ(hasNumber(k.art), k.number);
    // LAUT carries a number without being a port, so it is excepted; POR and PORTAUS remain.
    EXPECT_EQ(isPortKind(k.art), k.number && k.art != ARTEN::LAUT);
    EXPECT_EQ(connectingEnd(k.art), k.sensor ? ArrowEnd::START : ArrowEnd::END);
  }
  // A value outside the table must fail all four tests, so isActor cannot simply be the negation
  // of isSensor.
  const auto unknown = static_cast<ARTEN>(10);
  EXPECT_FALSE(isSensor(unknown) || isActor(unknown) || isCreatureKind(unknown) || isProgramKind(unknown));
  EXPECT_EQ(connectingEnd(unknown), ArrowEnd::NONE);
}

}  // namespace
}  // namespace quorb::test
