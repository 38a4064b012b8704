#include "simulation/lamp_index.h"

#include <algorithm>
#include <cmath>

#include "simulation/geometry.h"

namespace quorb::sim {

namespace {

// Wider than a lamp's reach, so that all it reaches lies in its own and the neighbouring cells.
constexpr double LEAST_CELL = 1024;
// The grid has at most this many cells a lamp (and a few more).
constexpr std::size_t CELLS_PER_LAMP = 4;

}  // namespace

void LampIndex::build() {
  columns_ = rows_ = 0;
  if (added_.empty()) return;
  double right = added_[0].x, bottom = added_[0].y;
  left_ = right;
  top_ = bottom;
  for (const Added& a : added_) {
    left_ = std::min(left_, a.x);
    right = std::max(right, a.x);
    top_ = std::min(top_, a.y);
    bottom = std::max(bottom, a.y);
  }
  const std::size_t most = CELLS_PER_LAMP * added_.size() + 16;
  cell_ = LEAST_CELL;
  const auto cellsAlong = [&](double extent) { return std::floor(extent / cell_) + 1; };
  while (cellsAlong(right - left_) * cellsAlong(bottom - top_) > static_cast<double>(most)) cell_ *= 2;
  columns_ = static_cast<uint32_t>(cellsAlong(right - left_));
  rows_ = static_cast<uint32_t>(cellsAlong(bottom - top_));
  // Counted into their cells, then laid out cell by cell in the order they came.
  starts_.assign(std::size_t{columns_} * rows_ + 1, 0);
  cellOf_.resize(added_.size());
  for (std::size_t i = 0; i < added_.size(); ++i) {
    const auto column = std::min(columns_ - 1, static_cast<uint32_t>((added_[i].x - left_) / cell_));
    const auto row = std::min(rows_ - 1, static_cast<uint32_t>((added_[i].y - top_) / cell_));
    cellOf_[i] = row * columns_ + column;
    ++starts_[cellOf_[i] + 1];
  }
  for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
  lamps_.resize(added_.size());
  for (std::size_t i = 0; i < added_.size(); ++i) lamps_[starts_[cellOf_[i]]++] = added_[i].lamp;
  // Each start went on to the next cell's: back by one cell.
  for (std::size_t c = starts_.size() - 1; c > 0; --c) starts_[c] = starts_[c - 1];
  starts_[0] = 0;
}

bool LampIndex::span(double from, double to, double origin, uint32_t cells, uint32_t& first, uint32_t& last) const {
  const double low = std::floor((from - origin) / cell_), high = std::floor((to - origin) / cell_);
  if (cells == 0 || high < 0 || low >= cells) return false;
  first = static_cast<uint32_t>(std::max(0.0, low));
  last = static_cast<uint32_t>(std::min<double>(cells - 1, high));
  return true;
}

}  // namespace quorb::sim
