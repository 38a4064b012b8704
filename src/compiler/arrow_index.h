// The arrows of a network numbered and indexed by their cells, so that the translation finds the
// arrows of a neurode, sensor or actor without walking the arrow list for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/records.h"

namespace quorb {

using Cell = uint32_t;
inline Cell cellOf(int16_t x, int16_t y) {
  return uint32_t{static_cast<uint16_t>(x)} << 16 | static_cast<uint16_t>(y);
}

// Cells to dense indices 0, 1, 2, ... in the order the cells are first met: open addressing with
// linear probing, at most half full.
class CellTable {
 public:
  static constexpr uint32_t NONE = UINT32_MAX;
  explicit CellTable(std::size_t expected);
  // The index of the cell; a new cell gets the next one.
  uint32_t index(Cell cell);
  // The index of the cell, NONE when it has none.
  uint32_t find(Cell cell) const;
  uint32_t size() const { return size_; }

 private:
  struct Slot {
    Cell cell = 0;
    uint32_t index = NONE;
  };
  std::size_t probe(Cell cell) const;
  void grow();

  std::vector<Slot> slots_;
  std::size_t mask_;
  uint32_t size_ = 0;
};

class ArrowIndex {
 public:
  static constexpr uint32_t NONE = CellTable::NONE;
  // Numbers every arrow (its NUMMER) in one walk over the list and gathers the inputs and outputs
  // of the cells that hold neurodes, sensors or actors.
  ArrowIndex(NEURODZ neurodes, IOZ items, PFEILZ arrows);

  // The number of arrow numbers handed out, modulo 65536.
  uint16_t PFEILANZAHL() const { return NUMMER_; }
  // Numbers of the exciting and of the inhibiting arrows that end on the neurode's cell, in list order.
  std::span<const uint16_t> REIZ(const NEUROD& n) const;
  std::span<const uint16_t> HEMM(const NEUROD& n) const;
  // Number of the first arrow that leaves the neurode's cell; NONE when none does.
  uint32_t AUS(const NEUROD& n) const { return linksOf(n.X, n.Y).firstOut; }
  PO AN_AUS(const IOTEXT& item) const;

 private:
  struct CellLinks {
    uint32_t groupHead = NONE;                  // number of the latest group of arrows leaving the cell
    uint32_t firstOut = NONE, firstIn = NONE;   // numbers of the first arrow leaving and entering it
    uint32_t exciting = 0, inhibiting = 0;      // numbers of its inputs
    uint32_t firstInput = 0;  // its exciting inputs from inputs_[firstInput], the inhibiting behind
  };
  struct Input {
    uint32_t cell;
    uint16_t number;
    bool exciting;
  };
  CellLinks& linksAt(Cell cell);
  const CellLinks& linksOf(int16_t x, int16_t y) const { return cells_[table_.find(cellOf(x, y))]; }
  uint16_t number(PFEILT& arrow);
  void layOut(const std::vector<Input>& inputs);

  CellTable table_;
  std::vector<CellLinks> cells_;
  uint32_t servedCells_ = 0;  // the cells of neurodes and items have the indices below
  std::vector<uint16_t> inputs_;
  uint16_t NUMMER_ = 0;
};

}  // namespace quorb
