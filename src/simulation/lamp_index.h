// The lit lamps by where they stand, so that a creature looks only at the lamps that may reach it:
// a grid of square cells, at least a lamp's reach wide, over the bounds of the lamps, each cell's
// lamps in the order they were added. Built again every tick in time linear in the lamps (counted
// into their cells), in memory it already has once warm; lamps far apart get wider cells rather
// than a grid of more than a few cells a lamp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorb::sim {

class LampIndex {
 public:
  // A new build: the lamps are added, then `build` lays them out cell by cell.
  void clear() { added_.clear(); }
  void add(uint32_t lamp, double x, double y) { added_.push_back({lamp, x, y}); }
  std::size_t size() const { return added_.size(); }
  void build();
  std::size_t cells() const { return std::size_t{columns_} * rows_; }
  // The lamps cell by cell; place p of this order is what `near` hands on.
  std::span<const uint32_t> order() const { return lamps_; }
  // Calls visit(from, to) with places of order() for the lamps of the cells within `reach` of
  // (x, y), a run of cells a row, each cell's lamps in the order they were added: every lamp within
  // `reach` is among them.
  template <class Visit>
  void near(double x, double y, double reach, Visit&& visit) const;

 private:
  struct Added {
    uint32_t lamp;
    double x, y;
  };
  // The cells first..last of one axis that hold `from` to `to`; false when none does.
  bool span(double from, double to, double origin, uint32_t cells, uint32_t& first, uint32_t& last) const;

  std::vector<Added> added_;
  std::vector<uint32_t> cellOf_;   // of each added lamp
  std::vector<uint32_t> starts_;   // of each cell in lamps_, and the end
  std::vector<uint32_t> lamps_;    // the lamps cell by cell
  double left_ = 0, top_ = 0, cell_ = 1;
  uint32_t columns_ = 0, rows_ = 0;
};

template <class Visit>
void LampIndex::near(double x, double y, double reach, Visit&& visit) const {
  uint32_t column0 = 0, column1 = 0, row0 = 0, row1 = 0;
  if (!span(x - reach, x + reach, left_, columns_, column0, column1) || !span(y - reach, y + reach, top_, rows_, row0, row1))
    return;
  for (uint32_t row = row0; row <= row1; ++row)
    visit(starts_[row * columns_ + column0], starts_[row * columns_ + column1 + 1]);
}

}  // namespace quorb::sim
