// The tick written for speed on one core: the same rules as the simulation core (sensing from the
// previous tick, neurodes, motors, motion, light shared by the lamps' power, carried lamps paid by
// their carriers, upkeep) over plain arrays, for worlds without division. It starts from a world as
// the core holds it and must end where the core ends, to the last bit.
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
  struct Lamp {
    double x = 0, y = 0, cosine = 1, sine = 0;
    sim::FieldTest field;
    int64_t power = 0;           // a fixed lamp's KRAFT; -1 for a carried one
    std::size_t carrier = 0;
    sim::WireIndex wire = sim::NO_WIRE;
    bool lit = true;
  };
  double lightOn(const Lamp& lamp, std::size_t c, double& dx, double& dy) const;
  void sense(std::size_t c);
  void act(std::size_t c);

  std::vector<const sim::FlatProgram*> program_;
  std::vector<double> x_, y_, light_, handedOut_;
  std::vector<int> heading_;
  std::vector<int64_t> energy_;
  std::vector<std::size_t> wires_, counters_;  // each creature's first wire and first counter
  std::vector<uint8_t> alt_, neu_;
  std::vector<double> count_;
  std::vector<Lamp> lamps_;
  std::vector<int64_t> offers_;
  std::vector<double> share_;
  int16_t left_, top_, right_, bottom_;
  int64_t upkeep_;
};

}  // namespace quorb::bench
