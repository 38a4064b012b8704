// The tick written for speed on one core: the same rules as the simulation core (sensing from the
// previous tick, neurodes, motors, motion, light shared by the lamps' power, carried lamps paid by
// their carriers, upkeep) over plain arrays, for worlds without division: the creatures and lamps
// as structures of arrays, the heading's cosine and sine from the table, the light of every lamp
// that reached a creature kept for the sharing, nothing allocated in a tick. It starts from a world
// as the core holds it and must end where the core ends, to the last bit.
#pragma once

#include <cstdint>
#include <vector>

#include "simulation/simulation.h"

namespace quorb::bench {

class ReferenceWorld {
 public:
  // The creatures and lamps of the world as it stands (every creature with a body).
  explicit ReferenceWorld(const sim::Simulation& world);
  void step();
  // Every creature's x, y, heading and energy equal the core's, bit for bit.
  bool sameAs(const sim::Simulation& world) const;
  std::size_t creatures() const { return x_.size(); }

 private:
  static constexpr uint32_t FIXED = UINT32_MAX;  // the carrier of a fixed lamp
  void followCarriers();
  void sense(uint32_t c);
  void share();
  void act(uint32_t c);

  const sim::DegreeTable& degrees_;
  // The creatures.
  std::vector<const sim::FlatProgram*> program_;
  std::vector<double> x_, y_, light_, handedOut_;
  std::vector<int> heading_;
  std::vector<int64_t> energy_;
  std::vector<int64_t> carrierOffers_;  // what each creature's lamps offered in this tick
  std::vector<uint32_t> wires_, counters_;  // each creature's first wire and first counter
  std::vector<uint8_t> alt_, neu_;
  std::vector<double> count_;
  // The light of each lamp that reached a creature in this tick: creature c's from reached_[c].
  std::vector<uint32_t> reached_, reachedLamp_;
  std::vector<double> reachedLight_;
  // The lamps.
  std::vector<double> lampX_, lampY_, lampCosine_, lampSine_;
  std::vector<sim::FieldTest> lampField_;
  std::vector<uint8_t> lit_;
  std::vector<uint32_t> carrier_;
  std::vector<sim::WireIndex> lampWire_;
  std::vector<int64_t> power_, offers_;
  std::vector<double> share_;
  uint32_t fixed_ = 0;  // the fixed lamps come first
  double left_, top_, right_, bottom_;
  int64_t upkeep_;
};

}  // namespace quorb::bench
