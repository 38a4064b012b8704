/*
 * Keeps creature counts per species name over the ticks of a run, thinned out as the run grows.
 * record decides whether a tick is sampled, sample adds one count to every series, and halve makes
 * room. The rule that holds it together is that each series has exactly as many counts as ticks_
 * has entries, so index i means the same moment everywhere.
 */
#include "modules/species_history.h"

#include <algorithm>
#include <unordered_map>

#include "modules/world_picture.h"

namespace quorb::quorbsim {

uint32_t SpeciesHistory::Series::peak() const {
  return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

void SpeciesHistory::record(const sim::Simulation& world) {
  // After clear there are no ticks, so both tests below fail and this world is sampled at once,
  // whatever its tick.
  if (!ticks_.empty() && world.tick() < ticks_.back()) clear();
  if (!ticks_.empty() && world.tick() == ticks_.back()) {
    // The world changed within its tick (placing, removing): the sample is taken again.
    ticks_.pop_back();
    for (Series& s : series_) s.counts.pop_back();
  } else if (!ticks_.empty() && world.tick() % stride_ != 0) {
    return;
  }
  sample(world);
  if (ticks_.size() >= ROOM) halve();
}

void SpeciesHistory::clear() {
  ticks_.clear();
  series_.clear();
  stride_ = 1;
}

void SpeciesHistory::sample(const sim::Simulation& world) {
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < series_.size(); ++i) index.emplace(series_[i].name, i);
  for (Series& s : series_) s.counts.push_back(0);
  ticks_.push_back(world.tick());
  for (const sim::SpeciesCount& count : world.speciesCounts()) {
    const std::string name = count.species->NAME.str();
    auto found = index.find(name);
    if (found == index.end()) {
      found = index.emplace(name, series_.size()).first;
      // A species first seen now gets zeros for the earlier samples and this one; the count is
      // added below.
      series_.push_back({name, 15, std::vector<uint32_t>(ticks_.size(), 0)});
    }
    Series& s = series_[found->second];
    s.colour = speciesColour(*count.species);
    // Added, not assigned, since species of the same name share one series.
    s.counts.back() += static_cast<uint32_t>(count.creatures);
  }
}

// Every second sample goes, the first stays, so that the samples stand `stride` ticks apart again;
// a species that no sample counts any more goes too.
void SpeciesHistory::halve() {
  const auto keepEverySecond = [](auto& list) {
    std::size_t to = 0;
    // Works in place because to never passes from. Samples at ticks 0 to 511 become 0, 2 up to
    // 510; with stride 2 the next is due at 512.
    for (std::size_t from = 0; from < list.size(); from += 2) list[to++] = list[from];
    list.resize(to);
  };
  keepEverySecond(ticks_);
  for (Series& s : series_) keepEverySecond(s.counts);
  std::erase_if(series_, [](const Series& s) { return s.peak() == 0; });
  stride_ *= 2;
}

// The pointers lead into series_, so they hold only until the next record or clear.
std::vector<const SpeciesHistory::Series*> SpeciesHistory::largest(std::size_t most) const {
  std::vector<const Series*> order;
  for (const Series& s : series_) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(), [](const Series* a, const Series* b) {
    if (a->last() != b->last()) return a->last() > b->last();
    return a->peak() > b->peak();
  });
  if (order.size() > most) order.resize(most);
  return order;
}

}  // namespace quorb::quorbsim
