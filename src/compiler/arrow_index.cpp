#include "compiler/arrow_index.h"

#include <bit>

#include "model/kinds.h"

namespace quorb {

namespace {
constexpr uint32_t NO_NUMBER = 0xFFFF;  // (255, 255)
}  // namespace

CellTable::CellTable(std::size_t expected)
    : slots_(std::bit_ceil(2 * expected + 2)), mask_(slots_.size() - 1) {}

std::size_t CellTable::probe(Cell cell) const {
  std::size_t i = static_cast<std::size_t>((uint64_t{cell} * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  while (slots_[i].index != NONE && slots_[i].cell != cell) i = (i + 1) & mask_;
  return i;
}

uint32_t CellTable::index(Cell cell) {
  Slot* slot = &slots_[probe(cell)];
  if (slot->index != NONE) return slot->index;
  if (2 * (size_ + 1) > slots_.size()) {
    grow();
    slot = &slots_[probe(cell)];
  }
  *slot = {cell, size_++};
  return slot->index;
}

uint32_t CellTable::find(Cell cell) const { return slots_[probe(cell)].index; }

void CellTable::grow() {
  std::vector<Slot> old(2 * slots_.size());
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old)
    if (slot.index != NONE) slots_[probe(slot.cell)] = slot;
}

ArrowIndex::ArrowIndex(NEURODZ neurodes, IOZ items, PFEILZ arrows)
    : table_(static_cast<std::size_t>(countList(neurodes)) + static_cast<std::size_t>(countList(items))) {
  for (NEURODZ n = neurodes; n != nullptr; n = n->WEITER) linksAt(cellOf(n->X, n->Y));
  for (IOZ i = items; i != nullptr; i = i->WEITER) linksAt(cellOf(i->X, i->Y));
  servedCells_ = table_.size();
  std::vector<Input> inputs;
  for (PFEILZ p = arrows; p != nullptr; p = p->WEITER) {
    const uint16_t numbered = number(*p);
    const uint32_t target = table_.find(cellOf(p->XENDE, p->YENDE));
    if (target < servedCells_) inputs.push_back({target, numbered, p->ANREGEND});
  }
  layOut(inputs);
}

ArrowIndex::CellLinks& ArrowIndex::linksAt(Cell cell) {
  const uint32_t index = table_.index(cell);
  if (index == cells_.size()) cells_.emplace_back();
  return cells_[index];
}

// The arrow takes the number of the latest group head with its start cell. It heads a new group
// when there is none, or when that head got (255, 255), which the list walk of the original reads as
// "not numbered yet" (possible only once the 16-bit counter has come round). The number of heads,
// PFEILANZAHL, thus stays equal to the counter.
uint16_t ArrowIndex::number(PFEILT& arrow) {
  CellLinks& start = linksAt(cellOf(arrow.XANFANG, arrow.YANFANG));
  if (start.groupHead == NONE || start.groupHead == NO_NUMBER) start.groupHead = NUMMER_++;
  if (start.firstOut == NONE) start.firstOut = start.groupHead;
  const auto numbered = static_cast<uint16_t>(start.groupHead);
  arrow.NUMMER = toPO(numbered);
  return numbered;
}

// Counts the inputs of every cell, then lays them out cell by cell: the exciting ones, then the
// inhibiting ones, each in list order.
void ArrowIndex::layOut(const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    CellLinks& links = cells_[input.cell];
    if (links.firstIn == NONE) links.firstIn = input.number;
    ++(input.exciting ? links.exciting : links.inhibiting);
  }
  uint32_t total = 0;
  for (CellLinks& links : cells_) {
    links.firstInput = total;
    total += links.exciting + links.inhibiting;
    links.exciting = links.inhibiting = 0;
  }
  inputs_.resize(total);
  for (const bool exciting : {true, false}) {
    for (const Input& input : inputs) {
      if (input.exciting != exciting) continue;
      CellLinks& links = cells_[input.cell];
      const uint32_t place = exciting ? links.exciting++ : links.exciting + links.inhibiting++;
      inputs_[links.firstInput + place] = input.number;
    }
  }
}

std::span<const uint16_t> ArrowIndex::REIZ(const NEUROD& n) const {
  const CellLinks& links = linksOf(n.X, n.Y);
  return {inputs_.data() + links.firstInput, links.exciting};
}

std::span<const uint16_t> ArrowIndex::HEMM(const NEUROD& n) const {
  const CellLinks& links = linksOf(n.X, n.Y);
  return {inputs_.data() + links.firstInput + links.exciting, links.inhibiting};
}

PO ArrowIndex::AN_AUS(const IOTEXT& item) const {
  const CellLinks& links = linksOf(item.X, item.Y);
  const ArrowEnd end = connectingEnd(item.ART);
  const uint32_t numbered = end == ArrowEnd::END ? links.firstIn : end == ArrowEnd::START ? links.firstOut : NONE;
  return numbered == NONE ? noArrow() : toPO(static_cast<uint16_t>(numbered));
}

}  // namespace quorb
