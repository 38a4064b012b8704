// Small networks for the evolution tests, built in EDITIERE, a seeded generator, and a picture of a
// network that ignores list order.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "evolution/random.h"
#include "model/records.h"
#include "scenario/editor_fixture.h"

namespace quorb::test {

class TestRandom : public RandomSource {
 public:
  explicit TestRandom(uint64_t seed) : s_(seed) {}
  uint32_t below(uint32_t n) override {
    s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((s_ >> 33) % n);
  }

 private:
  uint64_t s_;
};

struct NetworkPicture {
  std::multiset<std::tuple<int, int, int>> neurodes;
  std::multiset<std::tuple<int, int, int, int, bool>> arrows;
  std::multiset<std::tuple<std::string, int, int, int, int, int>> items;
  bool operator==(const NetworkPicture&) const = default;
};
NetworkPicture pictureOf(const EDITTYP& network);

class EvolutionFixture : public EditorFixture {
 protected:
  // A new edited species of the name and kind, with an empty network.
  STAMMZ newSpecies(const std::string& name, bool creature);
  IOZ addFieldItem(ARTEN kind, const std::string& name, int16_t x, int16_t y, int16_t startAngle, int16_t endAngle);
  // Eight bit items of one group on a row, sharing one byte record for bytes.
  void addBitGroup(const std::string& name, ARTEN kind, int16_t x, int16_t y);
  // A creature: a diode feeding two neurodes in a row, which drive the left motor and a lamp; the
  // right motor is not fed yet.
  void buildBeetle();
  // A program: inputs A and B, output Y, a neurode between them.
  void buildProgram();
};

}  // namespace quorb::test
