#include "simulation/learning_run.h"

#include <algorithm>
#include <array>
#include <vector>

#include "compiler/arrow_index.h"
#include "compiler/translate.h"
#include "evolution/mutation.h"
#include "model/state.h"
#include "platform/machine.h"
#include "simulation/flat_program.h"
#include "model/kinds.h"
#include "model/text.h"

namespace quorb::sim {

namespace {

// In one pass of so many, of the mutants as good as the kept network one that does what it does is
// preferred (see HillClimb); in the others one that does what none of the networks kept in the last
// RECENT_PASSES passes did, so that on a plateau the climb looks further round instead of going back
// and forth between the few answers next to it.
constexpr uint32_t SAME_BEHAVIOUR_PASSES = 4;
constexpr std::size_t RECENT_PASSES = 30;
constexpr int MUTANT_TRIES = 20;

bool inGroup(const IOTEXT& item, const NAMEN& group) {
  return item.NAME.size() > 1 && sameName(item.NAME.view().substr(1), group.view());
}

// The items of each column, found once per program.
template <class Items>
std::vector<std::vector<const FlatItem*>> itemsOf(const std::vector<LearningColumn>& columns, const Items& items) {
  std::vector<std::vector<const FlatItem*>> found(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i)
    for (const FlatItem& item : items)
      if (inGroup(*item.item, columns[i].name)) found[i].push_back(&item);
  return found;
}

// The output bits of each group in this tick: an active wire ends `off` for its bit, an inactive one
// (or none) ends `on`.
void watchOutputs(const std::vector<std::vector<const FlatItem*>>& outputs, const std::vector<uint8_t>& wires,
                  std::vector<SteadyBits>& read) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    uint8_t active = 0;
    for (const FlatItem* a : outputs[i])
      if (a->wire != NO_WIRE && a->bit < NO_BIT && wires[a->wire] != 0) active |= static_cast<uint8_t>(1 << a->bit);
    read[i].on &= active;
    read[i].off &= static_cast<uint8_t>(~active);
  }
}

}  // namespace

uint32_t settlingTick(const EDITTYP& network, const std::function<bool(const IOTEXT&)>& counted) {
  CellTable cells(2 * static_cast<std::size_t>(countList(network.PFEILE)) + 1);
  std::vector<std::pair<uint32_t, uint32_t>> arrows;
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER)
    arrows.emplace_back(cells.index(cellOf(p->XANFANG, p->YANFANG)), cells.index(cellOf(p->XENDE, p->YENDE)));
  std::vector<uint32_t> neurode(cells.size(), 0), inputs(cells.size(), 0), tick(cells.size(), 1), ready;
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER)
    if (const uint32_t c = cells.find(cellOf(n->X, n->Y)); c != CellTable::NONE) neurode[c] = 1;
  std::vector<std::vector<uint32_t>> next(cells.size());
  for (const auto& [from, to] : arrows) {
    next[from].push_back(to);
    ++inputs[to];
  }
  for (uint32_t c = 0; c < cells.size(); ++c)
    if (inputs[c] == 0) ready.push_back(c);
  // The cells in the order of their arrows: each when the last arrow into it is passed.
  uint32_t done = 0;
  while (!ready.empty()) {
    const uint32_t c = ready.back();
    ready.pop_back();
    ++done;
    for (const uint32_t to : next[c]) {
      tick[to] = std::max(tick[to], tick[c] + neurode[to]);
      if (--inputs[to] == 0) ready.push_back(to);
    }
  }
  if (done < cells.size()) return NEVER_SETTLED;
  uint32_t settled = 1;
  for (IOZ i = network.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    if (const uint32_t c = cells.find(cellOf(i->X, i->Y)); c != CellTable::NONE && !isSensor(i->ART) && counted(*i))
      settled = std::max(settled, tick[c]);
  return settled;
}

uint32_t evaluateProgram(const STAMMBIBLIOTHEK& species, const LearningTable& table, uint8_t ABGLEICH, uint64_t* behaviour) {
  if (behaviour != nullptr) *behaviour = 14695981039346656037u;
  const DecodedProgram decoded = decodeProgram(species);
  if (!decoded.sound()) return 0;
  const FlatProgram& p = decoded.program;
  // Tick 0 is the start, every wire off, which answers no row: ABGLEICH 0 watches tick 1 on.
  const int settled = std::max<int>(1, ABGLEICH);
  const auto inputs = itemsOf(table.inputs, p.sensors);
  const auto outputs = itemsOf(table.outputs, p.actors);
  auto ports = std::make_unique<std::array<uint8_t, 65536>>();
  ports->fill(0);
  const RowRun run = [&](const std::vector<uint8_t>& values) {
    uint8_t key = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      for (const FlatItem* s : inputs[i]) {
        if (s->art == ARTEN::TASTE) key = values[i];
        if (s->art == ARTEN::POR) (*ports)[s->item->NUMMER] = values[i];
        if (s->art == ARTEN::BYT && s->item->BYTEHAND != nullptr) s->item->BYTEHAND->EINAUS = values[i];
      }
    }
    std::vector<SteadyBits> read(outputs.size(), SteadyBits{255, 255});
    runProgram(p, 2 * settled, key, ports->data(), [&](int tick, const std::vector<uint8_t>& wires) {
      if (tick >= settled) watchOutputs(outputs, wires, read);
    });
    if (behaviour != nullptr)
      for (const SteadyBits& bits : read) *behaviour = (*behaviour * 1099511628211u) ^ (uint64_t{bits.on} << 8 | bits.off);
    return read;
  };
  return accuracy(table, run);
}

LearningRun::LearningRun(Simulation& world, STAMMZ species, LearningTable table)
    : world_(world), species_(species), table_(std::move(table)) {
  const EDITTYP* network = world_.networks().networkOf(species);
  problem_ = checkLearningTable(table_, *species);
  if (problem_.empty() && network == nullptr) problem_ = "das Netz von " + species->NAME.str() + " ist nicht bekannt";
  if (problem_.empty()) problem_ = overfullNeurode(*network);
  if (!problem_.empty()) return;
  try {
    current_ = std::make_unique<NetworkCopy>(*network);
  } catch (const HeapFull&) {
    problem_ = "der Speicher ist voll";
    return;
  }
  const MUTATIONSTYP& m = world_.state().MUTATIONVAR;
  const auto size = [](const NetworkCopy& n) { return countList(n.network().NEURODEN) + countList(n.network().PFEILE); };
  climb_ = std::make_unique<HillClimb<NetworkCopy>>(*current_, countedBits(table_), m.ENDEZAHL, m.MAXDURCHLAUF,
                                                    [this](const NetworkCopy& n) { return rate(n); }, size,
                                                    [this](const NetworkCopy& n) { return preferred(n); });
  keptBehaviour_ = behaviours_[current_->network().STAMM];
  publish();
}

bool LearningRun::finished() const { return over_ || climb_ == nullptr || climb_->finished(); }

// A mutant that comes out as the network it was made from (its changes taken out again by pruning,
// or by each other) is no mutant, and one that answers late answers no table: its rating runs each
// row from all wires off, so an output that settles only after ABGLEICH ticks may be rated right on
// what the start left in the wires, and in a running program that asks row after row it answers
// late or never. A loop of arrows can only hold its neurodes on or make them blink, and what it
// holds a path without a loop computes as well. Either is made again, up to MUTANT_TRIES times; a
// late one only when the mutation made it so, since a start network's own loop or long path comes
// back in every mutant.
NetworkCopy LearningRun::mutant(const NetworkCopy& from) {
  const ItemFilter matter = [this](const IOTEXT& item) { return matters(item); };
  const ItemFilter counted = [this](const IOTEXT& item) { return counts(item); };
  const uint32_t settled = std::max<uint32_t>(1, world_.state().MUTATIONVAR.ABGLEICH);
  const bool lateBefore = settlingTick(from.network(), counted) > settled;
  for (int attempt = 1;; ++attempt) {
    NetworkCopy copy(from.network());
    mutateNetwork(copy.network(), world_.state().MUTATIONVAR, world_.random(), matter);
    pruneNetwork(copy.network(), matter);
    if (attempt < MUTANT_TRIES && (sameNeurodesAndArrows(copy.network(), from.network()) ||
                                   (!lateBefore && settlingTick(copy.network(), counted) > settled)))
      continue;
    translateNetwork(copy.network());
    return copy;
  }
}

// A bit item of a group of the table matters when the table can tell what it does: an output bit
// under its group's mask, an input bit that some row sets. Every other item is left as it is.
bool LearningRun::matters(const IOTEXT& item) const {
  const bool input = isSensor(item.ART);
  const uint8_t bit = bitOfName(item.NAME);
  for (const LearningColumn& column : input ? table_.inputs : table_.outputs) {
    if (!inGroup(item, column.name)) continue;
    if (bit >= NO_BIT) return false;
    const auto mask = static_cast<uint8_t>(1 << bit);
    if (!input) return (column.mask & mask) != 0;
    return std::any_of(column.values.begin(), column.values.end(), [&](uint8_t value) { return (value & mask) != 0; });
  }
  return true;
}

bool LearningRun::counts(const IOTEXT& item) const {
  return !isSensor(item.ART) && matters(item) &&
         std::any_of(table_.outputs.begin(), table_.outputs.end(), [&](const LearningColumn& c) { return inGroup(item, c.name); });
}

// A mutant whose program would be read as another (a neurode with too many inputs) is rated worst.
uint32_t LearningRun::rate(const NetworkCopy& network) {
  uint64_t behaviour = 0;
  const bool overfull = !overfullNeurode(network.network()).empty();
  const uint32_t value =
      overfull ? 0 : evaluateProgram(*network.network().STAMM, table_, world_.state().MUTATIONVAR.ABGLEICH, &behaviour);
  behaviours_[network.network().STAMM] = behaviour;
  return value;
}

bool LearningRun::preferred(const NetworkCopy& network) const {
  const auto found = behaviours_.find(network.network().STAMM);
  if (found == behaviours_.end()) return false;
  if (preferSame_) return found->second == keptBehaviour_;
  return std::find(recentBehaviours_.begin(), recentBehaviours_.end(), found->second) == recentBehaviours_.end();
}

void LearningRun::pass() {
  if (finished()) return;
  behaviours_.clear();
  preferSame_ = world_.random().below(SAME_BEHAVIOUR_PASSES) == 0;
  try {
    climb_->pass([this](const NetworkCopy& n) { return mutant(n); }, [this](const NetworkCopy& n) { return rate(n); });
    if (const auto kept = behaviours_.find(current_->network().STAMM); kept != behaviours_.end()) keptBehaviour_ = kept->second;
    recentBehaviours_.push_back(keptBehaviour_);
    if (recentBehaviours_.size() > RECENT_PASSES) recentBehaviours_.pop_front();
  } catch (const HeapFull&) {
    problem_ = "der Speicher ist voll";
    over_ = true;
  }
  publish();
}

void LearningRun::runToEnd() {
  while (!finished()) pass();
}

uint16_t LearningRun::passes() const { return climb_ == nullptr ? 0 : climb_->result().DURCHLAUF; }
uint32_t LearningRun::accuracy() const { return climb_ == nullptr ? 0 : climb_->result().GENAU; }
uint32_t LearningRun::goal() const { return climb_ == nullptr ? 0 : climb_->goal(); }
bool LearningRun::allRight() const { return climb_ != nullptr && climb_->result().allRight; }

void LearningRun::publish() const {
  QUORBBIB& q = world_.state();
  q.DURCHLAUF = passes();
  q.GENAU = static_cast<uint16_t>(std::min<uint32_t>(accuracy(), UINT16_MAX));
}

STAMMZ LearningRun::keep() {
  if (current_ == nullptr || over_) return nullptr;
  over_ = true;
  if (!world_.state().LERNART) return world_.adoptMutant(species_, std::move(*current_), false);
  EDITTYP& target = *world_.networks().networkOf(species_);
  current_->swapLists(target);
  world_.networks().changed(species_, translateNetwork(target));
  world_.programChanged(species_);
  return species_;
}

}  // namespace quorb::sim
