#include "simulation/simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include <stdlib.h>

#include "compiler/program_stream.h"
#include "compiler/translate.h"
#include "evolution/mutant_species.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "model/text.h"
#include "world/world.h"

namespace quorb::sim {

namespace {

constexpr int TURN = 10;   // degrees per tick of one wheel
constexpr int STRIDE = 2;  // units per tick and wheel
constexpr uint32_t AGEING_TICKS = 1000;  // an evolving creature's upkeep grows by 1 each

void setBit(uint8_t& value, uint8_t bit, bool on) {
  if (bit >= NO_BIT) return;
  value = static_cast<uint8_t>(on ? value | 1 << bit : value & ~(1 << bit));
}

bool anyActive(const std::vector<WireIndex>& wires, const uint8_t* state) {
  return std::any_of(wires.begin(), wires.end(), [&](WireIndex w) { return state[w] != 0; });
}

int16_t rounded(double v) { return static_cast<int16_t>(roundedHalfAway(v)); }

void unlinkAfter(QUORBBIB& q, POSITZ before, POSITZ record) {
  (before == nullptr ? q.POSITION : before->WEITER) = record->WEITER;
}

void linkAfter(QUORBBIB& q, POSITZ before, POSITZ record) {
  pushFront(before == nullptr ? q.POSITION : before->WEITER, record);
}

void sterbe(QUORBBIB& q, POSITZ record, bool whole) {
  const NAMEN name = record->NAME;
  STERBE(q, name, record->X, record->Y, whole);
}

bool outside(const MUTATIONSTYP& m, int16_t x, int16_t y) {
  return x < m.GRENZELINKS || x > m.GRENZERECHTS || y < m.GRENZEOBEN || y > m.GRENZEUNTEN;
}

}  // namespace

void ProgramScreen::write(uint16_t column, uint16_t row, std::string_view text, uint8_t attribute) {
  if (row >= ROWS) return;
  for (std::size_t i = 0; i < text.size() && column + i < COLUMNS; ++i) {
    const std::size_t cell = (row * COLUMNS + column + i) * 2;
    cells[cell] = static_cast<uint8_t>(text[i]);
    cells[cell + 1] = attribute;
  }
}

Simulation::Simulation() : Simulation(programWorld()) {}

Simulation::Simulation(WorldState state)
    : state_(state.state),
      files_(state.files),
      ports_(std::make_unique<std::array<uint8_t, 65536>>()),
      networks_(std::move(state.edited)) {
  takeDownWhere(state_, [](const POSITIONSBIBLIOTHEK&) { return true; });
}

Simulation::~Simulation() {
  clear();
  // The species stay in the library with their programs; their networks go with the world.
}

void Simulation::seed(uint64_t seed) {
  seed_ = seed;
  random_.seed(seed);
}

void Simulation::clear() {
  std::vector<uint32_t> all(creatures_.size());
  std::iota(all.begin(), all.end(), 0u);
  takeDownLeaving(std::move(all));
  for (const STAMMBIBLIOTHEK* s : std::vector<const STAMMBIBLIOTHEK*>(evolved_.begin(), evolved_.end()))
    retireIfExtinct(const_cast<STAMMZ>(s));
  QUORBBIB& q = state_;
  releaseList(q.LICHT.UNBEWEGT);
  q.LICHT.UNZ = nullptr;
  lampPowers_.clear();
  tick_ = 0;
  heapFullSince_.reset();
  highestNumber_ = 0;
  q.MAXNUMMER = 0;
  alarm_ = false;
  key_ = nextKey_ = 0;
  ports_->fill(0);
  species_.clear();
  programs_.clear();
  droppedSpecies_ = 0;
  lamps_.clear();
  lampsChanged_ = true;
  schedule_.clear();
  fills_.clear();
  eventCount_ = 0;
  protocolled_ = 0;
  problems_.clear();
  screen_ = {};
}

// ---- Species ----

SpeciesProgram* Simulation::programFor(STAMMZ species) {
  if (const auto found = programs_.find(species); found != programs_.end()) return found->second.get();
  auto run = std::make_shared<SpeciesProgram>();
  run->species = species;
  decode(*run);
  run->place = species_.size();
  species_.push_back(run);
  programs_.emplace(species, run);
  return run.get();
}

// The species' program, refused when its stream is damaged or when its network has a neurode whose
// record cannot count its inputs (its stream is read as another program or as damaged: the count
// is the reason to give).
void Simulation::decode(SpeciesProgram& run) {
  DecodedProgram decoded = decodeProgram(*run.species);
  run.program = std::move(decoded.program);
  run.problem = std::move(decoded.problem);
  run.carriesLamps = false;
  for (IOZ item = run.species->SENSOREN; item != nullptr; item = item->WEITER) run.carriesLamps = run.carriesLamps || item->ART == ARTEN::LICH;
  if (const EDITTYP* network = networks_.networkOf(run.species); network != nullptr) {
    if (std::string overfull = overfullNeurode(*network); !overfull.empty())
      run.problem = "Die Art " + run.species->NAME.str() + ": " + overfull;
  }
  if (!run.runs()) problems_.push_back(run.problem);
}

const SpeciesProgram* Simulation::programOf(STAMMZ species) const {
  const auto found = programs_.find(species);
  return found == programs_.end() ? nullptr : found->second.get();
}

void Simulation::programChanged(STAMMZ species) {
  const auto found = programs_.find(species);
  if (found == programs_.end()) return;
  SpeciesProgram& run = *found->second;
  decode(run);
  std::vector<uint32_t> members = run.members;
  std::sort(members.begin(), members.end());
  std::size_t i = 0;
  try {
    for (; i < members.size(); ++i) restart(members[i]);
  } catch (const HeapFull&) {
    // The creatures not yet restarted cannot hold the new program: they stop, with room for it.
    for (; i < members.size(); ++i) {
      Creature& c = creatures_[members[i]];
      c.frozen = true;
      makeRoom(c);
    }
    programRestarted();
    throw;
  }
  programRestarted();
}

// Creature i with its records made afresh (STERBE without taking it down) from its own species.
void Simulation::restart(std::size_t i) {
  Creature& c = creatures_[i];
  state_.MAXNUMMER = c.record->QUORBNUMMER;
  rebuildCreature(state_, c.record, c.species->species);
  connect(c);
}

void Simulation::programRestarted() {
  packArenas();
  state_.MAXNUMMER = highestNumber_;
  lampsChanged_ = true;
}

void Simulation::forgetSpecies(STAMMZ species) {
  if (const auto found = programs_.find(species); found != programs_.end()) takeDownLeaving(found->second->members);
  dropRecordsOf(species);
}

void Simulation::dropRecordsOf(STAMMZ species) {
  if (const auto found = programs_.find(species); found != programs_.end()) {
    // Its place in species_ is emptied; the list is closed up once half of it is empty.
    species_[found->second->place].reset();
    programs_.erase(found);
    if (++droppedSpecies_ * 2 > species_.size()) {
      std::erase(species_, nullptr);
      for (std::size_t i = 0; i < species_.size(); ++i) species_[i]->place = i;
      droppedSpecies_ = 0;
    }
  }
  evolved_.erase(species);
  learned_.erase(species);
  networks_.drop(species);
}

// ---- Placing ----

Placed Simulation::placeCreature(STAMMZ species, int16_t x, int16_t y, int16_t heading, std::optional<int32_t> energy) {
  Placed placed = place(species, x, y, heading, energy, 0);
  if (!stepping_) writeProtocol();
  return placed;
}

// The next free creature number: counting up to 65535, then from 1 again past the living.
std::optional<uint16_t> Simulation::nextNumber() { return numbers_.nextFree(highestNumber_); }

Placed Simulation::place(STAMMZ species, int16_t x, int16_t y, int16_t heading, std::optional<int32_t> energy,
                         uint16_t parent) {
  QUORBBIB& q = state_;
  if (outside(q.MUTATIONVAR, x, y)) return {nullptr, "Die Stelle " + std::to_string(x) + "," + std::to_string(y) + std::string(" liegt außerhalb der Welt"_cp)};
  SpeciesProgram* const run = programFor(species);
  if (!run->runs()) return {nullptr, run->problem};
  const std::optional<uint16_t> number = nextNumber();
  if (!number) return {nullptr, "Alle 65535 Quorbnummern sind vergeben"};
  Creature c;
  POSITZ record = nullptr;
  try {
    record = allocate<POSITIONSBIBLIOTHEK>();
  } catch (const HeapFull&) {
    return {nullptr, "Der Speicher ist voll"};
  }
  record->NAME = species->NAME;
  record->X = record->ALTX = x;
  record->Y = record->ALTY = y;
  record->WINKEL = static_cast<int16_t>(wholeDegrees(heading));
  record->ENERGIE = energy.value_or(q.MUTATIONVAR.ABWANNTEILEN / 2);
  highestNumber_ = *number;
  record->QUORBNUMMER = highestNumber_;
  q.MAXNUMMER = highestNumber_;
  linkAfter(q, creatures_.empty() ? nullptr : creatures_.back().record, record);
  c.record = record;
  c.number = highestNumber_;
  c.species = run;
  c.born = tick_;
  try {
    q.AKTPOS = record;
    q.AKTSZ = species;
    VARIABL(q, x, y);
    connect(c);
  } catch (const HeapFull&) {
    // STERBE takes the first creature of the species at the cell: this one, at the head.
    unlinkAfter(q, creatures_.empty() ? nullptr : creatures_.back().record, record);
    linkAfter(q, nullptr, record);
    sterbe(q, record, true);
    return {nullptr, "Der Speicher ist voll"};
  }
  places_[highestNumber_] = static_cast<uint32_t>(creatures_.size());
  c.member = static_cast<uint32_t>(run->members.size());
  run->members.push_back(places_[highestNumber_]);
  if (run->members.size() == 1) ++livingSpecies_;
  creatures_.push_back(std::move(c));
  numbers_.take(highestNumber_);
  // Only a carrier brings lamps: the others leave the lamps of the tick as they are.
  lampsChanged_ = lampsChanged_ || run->carriesLamps;
  noteBirth(species);
  event(Event::Kind::BIRTH, creatures_.back()).parent = parent;
  return {record, {}};
}

// The creature's flat side from its record and species, every wire off; the wire table grows to
// hold every number of the program.
void Simulation::connect(Creature& c) {
  POSITIONSBIBLIOTHEK& r = *c.record;
  c.body = c.species->species->QUORBART;
  c.x = r.X;
  c.y = r.Y;
  c.heading = wholeDegrees(r.WINKEL);
  c.frozen = !c.species->runs();
  growWireTable(c);
  makeRoom(c);
  writeWires(c, altWires_.data() + c.wires);
}

void Simulation::makeRoom(Creature& c) {
  c.wires = static_cast<uint32_t>(altWires_.size());
  c.counters = static_cast<uint32_t>(counters_.size());
  altWires_.resize(altWires_.size() + c.species->program.wireCount(), 0);
  neuWires_.resize(altWires_.size(), 0);
  counters_.resize(counters_.size() + counterCount(c), 0.0);
}

void Simulation::packArenas() {
  std::vector<uint8_t>& alt = spareAlt_;
  std::vector<uint8_t>& neu = spareNeu_;
  std::vector<double>& counters = spareCounters_;
  alt.clear();
  neu.clear();
  counters.clear();
  for (Creature& c : creatures_) {
    const std::size_t wires = c.species->program.wireCount(), diodes = counterCount(c);
    alt.insert(alt.end(), altWires_.begin() + c.wires, altWires_.begin() + c.wires + wires);
    neu.insert(neu.end(), neuWires_.begin() + c.wires, neuWires_.begin() + c.wires + wires);
    counters.insert(counters.end(), counters_.begin() + c.counters, counters_.begin() + c.counters + diodes);
    c.wires = static_cast<uint32_t>(alt.size() - wires);
    c.counters = static_cast<uint32_t>(counters.size() - diodes);
  }
  altWires_.swap(alt);
  neuWires_.swap(neu);
  counters_.swap(counters);
  leftInArenas_ = 0;
}

void Simulation::growWireTable(Creature& c) {
  DRAHTZ* tail = &c.record->VARIABLEN;
  std::size_t blocks = 0;
  for (; *tail != nullptr; tail = &(*tail)->WEITER) ++blocks;
  for (; blocks < c.species->program.blocksNeeded(); ++blocks) {
    *tail = allocate<DRAHT>();
    tail = &(*tail)->WEITER;
  }
}

void Simulation::takeDownLeaving(std::vector<uint32_t> leaving) {
  std::sort(leaving.begin(), leaving.end());
  leaving.erase(std::unique(leaving.begin(), leaving.end()), leaving.end());
  if (leaving.empty()) return;
  if (leaving.size() == creatures_.size()) fillPendingEvents();
  std::vector<POSITZ> records;
  bool lamps = false;
  // From the last: the creature that takes a place is never one that leaves.
  for (auto i = leaving.rbegin(); i != leaving.rend(); ++i) {
    const Creature& c = creatures_[*i];
    records.push_back(c.record);
    lamps = lamps || c.species->carriesLamps || creatures_.back().species->carriesLamps;
    takeOutOfPlace(*i);
  }
  takeDownUnlinked(state_, records, lamps);
  if (creatures_.empty() || 2 * leftInArenas_ > altWires_.size() + counters_.size()) packArenas();
  if (lamps) lampsChanged_ = true;
}

// Creature `index` leaves POSITION, its species and its number; the last creature takes its place.
void Simulation::takeOutOfPlace(uint32_t index) {
  const auto last = static_cast<uint32_t>(creatures_.size() - 1);
  fillPendingEventsOf(index);
  fillPendingEventsOf(last);
  Creature& c = creatures_[index];
  numbers_.giveBack(c.number);
  std::vector<uint32_t>& members = c.species->members;
  members[c.member] = members.back();
  creatures_[members.back()].member = c.member;
  members.pop_back();
  if (members.empty()) --livingSpecies_;
  leftInArenas_ += c.species->program.wireCount() + counterCount(c);
  const POSITZ before = index == 0 ? nullptr : creatures_[index - 1].record;
  unlinkAfter(state_, before, c.record);
  if (index != last) {
    const Creature& moved = creatures_[last];
    unlinkAfter(state_, last - 1 == index ? before : creatures_[last - 1].record, moved.record);
    linkAfter(state_, before, moved.record);
    moveCreature(last, index);
  }
  creatures_.pop_back();
}

void Simulation::moveCreature(uint32_t from, uint32_t to) {
  Creature& c = creatures_[to] = std::move(creatures_[from]);
  places_[c.number] = to;
  c.species->members[c.member] = to;
}

void Simulation::removeCreature(std::size_t index) {
  if (index >= creatures_.size()) return;
  const STAMMZ species = creatures_[index].species->species;
  takeDownLeaving({static_cast<uint32_t>(index)});
  retireIfExtinct(species);
}

LAMPZ Simulation::placeLamp(int16_t x, int16_t y, int16_t start, int16_t end, int32_t power) {
  SETLICHT(state_, x, y, static_cast<uint16_t>(wholeDegrees(start)), static_cast<uint16_t>(wholeDegrees(end)), false,
           noArrow(), "LAMPE", nullptr);
  lampsChanged_ = true;
  lampPowers_[state_.LICHT.UNZ] = std::max(power, 0);
  return state_.LICHT.UNZ;
}

int32_t Simulation::powerOf(const LAMPE* lamp) const {
  const auto found = lampPowers_.find(lamp);
  return found == lampPowers_.end() ? LAMP_POWER : found->second;
}

void Simulation::removeLamp(LAMPZ lamp) {
  LICHTBIBLIOTHEK& licht = state_.LICHT;
  LAMPZ before = nullptr;
  for (LAMPZ l = licht.UNBEWEGT; l != nullptr; before = l, l = l->WEITER) {
    if (l != lamp) continue;
    (before == nullptr ? licht.UNBEWEGT : before->WEITER) = l->WEITER;
    licht.UNZ = nullptr;
    lampPowers_.erase(l);
    release(l);
    lampsChanged_ = true;
    return;
  }
}

std::optional<std::size_t> Simulation::indexOf(const POSITIONSBIBLIOTHEK* record) const {
  if (record == nullptr) return std::nullopt;
  const std::size_t index = places_[record->QUORBNUMMER];
  if (index >= creatures_.size() || creatures_[index].record != record) return std::nullopt;
  return index;
}

std::optional<std::size_t> Simulation::indexOfNumber(uint16_t number) const {
  const std::size_t index = places_[number];
  if (index >= creatures_.size() || creatures_[index].number != number) return std::nullopt;
  return index;
}

// ---- Inputs ----

void Simulation::pressKey(uint8_t code) { nextKey_ = code; }

void Simulation::setInputByte(const NAMEN& commonName, uint8_t value) {
  // The edited species' items change in the editor: they count as they are now.
  if (state_.EDITIERE.STAMM != nullptr) state_.libraryIndex.recount(state_.EDITIERE.STAMM);
  for (const BYTEZ record : state_.libraryIndex.inputBytes(commonName)) record->EINAUS = value;
}

void Simulation::schedule(const ScheduledInput& input) {
  const auto at = std::upper_bound(schedule_.begin(), schedule_.end(), input.tick,
                                   [](uint32_t tick, const ScheduledInput& s) { return tick < s.tick; });
  schedule_.insert(at, input);
}

void Simulation::applyScheduled() {
  key_ = nextKey_;
  nextKey_ = 0;
  // Inputs of tick 0 are set before the first tick.
  const uint32_t from = tick_ == 1 ? 0 : tick_;
  const auto first = std::lower_bound(schedule_.begin(), schedule_.end(), from,
                                      [](const ScheduledInput& s, uint32_t tick) { return s.tick < tick; });
  for (auto s = first; s != schedule_.end() && s->tick <= tick_; ++s) {
    switch (s->kind) {
      case ScheduledInput::Kind::KEY: key_ = s->value; break;
      case ScheduledInput::Kind::BYTE: setInputByte(s->name, s->value); break;
      case ScheduledInput::Kind::PORT: (*ports_)[s->port] = s->value; break;
    }
  }
}

// ---- The tick ----

void Simulation::step(TickObserver* observer) {
  writeProtocol();
  fills_.clear();
  eventCount_ = 0;
  protocolled_ = 0;
  stepping_ = true;
  ++tick_;
  MUTATIONSTYP& m = state_.MUTATIONVAR;
  if (m.TIMER < std::numeric_limits<int32_t>::max()) ++m.TIMER;
  alarm_ = m.TIMER == m.ALARM;
  applyScheduled();
  if (lampsChanged_) rebuildLamps();
  tickThreads_ = threadsForTick();
  if (parts_.size() < tickThreads_) parts_.resize(tickThreads_);
  auto lap = std::chrono::steady_clock::now();
  const auto timed = [&](double& total) {
    const auto now = std::chrono::steady_clock::now();
    total += std::chrono::duration<double>(now - lap).count();
    lap = now;
  };
  senseAndFire();
  timed(tickTimes_.sensing);
  shareLight();
  act();
  timed(tickTimes_.acting);
  actInOrder();
  updateLamps();
  if (observer != nullptr) observer->tickEnded(*this);
  takeOutTheDead();
  timed(tickTimes_.inOrder);
  stepping_ = false;
  writeProtocol();
}

unsigned Simulation::threads() const { return threads_ != 0 ? threads_ : TickThreads::cores(); }

namespace {

// With all cores asked for, the cores the machine's other work leaves: its load over the last 15
// minutes taken off.
unsigned idleCores(unsigned cores) {
  double load[3] = {};
  if (getloadavg(load, 3) != 3) return cores;
  const double busy = load[2] + 0.1;
  return busy >= cores ? 1 : cores - static_cast<unsigned>(busy);
}

}  // namespace

unsigned Simulation::threadsForTick() const {
  const unsigned most = threads_ == 0 ? idleCores(threads()) : threads();
  return static_cast<unsigned>(std::clamp<std::size_t>(creatures_.size() / (PARALLEL_FROM / 2), 1, most));
}

namespace {

// The creatures and their wires and counters lie in world order; their records and wire blocks lie
// apart in memory: what acting will write of a creature a few places on is asked for ahead.
constexpr std::ptrdiff_t AHEAD = 8;

void prefetchRecords(const std::vector<Creature>& creatures, std::ptrdiff_t index) {
  const auto count = static_cast<std::ptrdiff_t>(creatures.size());
  if (index + 2 * AHEAD < count) {
    const char* record = reinterpret_cast<const char*>(creatures[static_cast<std::size_t>(index + 2 * AHEAD)].record);
    __builtin_prefetch(record, 1);
    __builtin_prefetch(record + sizeof(POSITIONSBIBLIOTHEK) - 1, 1);
  }
  if (index + AHEAD < count) {
    const Creature& c = creatures[static_cast<std::size_t>(index + AHEAD)];
    __builtin_prefetch(c.record->VARIABLEN, 1);
    __builtin_prefetch(c.record->PULSZAHLER, 1);
  }
}

}  // namespace

template <class Body>
void Simulation::forChunks(Body&& body) {
  const auto chunks = static_cast<std::size_t>((static_cast<std::ptrdiff_t>(creatures_.size()) + CHUNK - 1) / CHUNK);
  auto run = [&](unsigned thread, std::size_t chunk) { body(static_cast<uint16_t>(thread), static_cast<std::ptrdiff_t>(chunk)); };
  pool_.run(tickThreads_, chunks, run);
}

// Steps 1 and 2 for every creature; each works on its own wires and counters and adds its offers of
// light in fixed point, so the sums do not depend on how the creatures are shared out.
void Simulation::senseAndFire() {
  indexLamps();
  const std::size_t lamps = offers_.size();
  for (ThreadPart& part : parts_) part.reached.used = 0;
  offerLines_ = (lamps + 7) / 8;
  threadOffers_.assign(offerLines_ * parts_.size(), OfferLine{});
  const auto count = static_cast<std::ptrdiff_t>(creatures_.size());
  forChunks([&](uint16_t thread, std::ptrdiff_t chunk) {
    ThreadPart& part = parts_[thread];
    for (std::ptrdiff_t i = chunk * CHUNK; i < std::min(count, (chunk + 1) * CHUNK); ++i) {
      Creature& c = creatures_[static_cast<std::size_t>(i)];
      if (c.frozen) continue;
      uint8_t* neu = neuWires_.data() + c.wires;
      std::fill(neu, neu + c.species->program.wireCount(), 0);
      c.sensedBy = thread;
      sense(c, static_cast<std::size_t>(i), threadOffers_[thread * offerLines_].offers, part.reached);
      fireNeurodes(c.species->program, altWires_.data() + c.wires, neu);
    }
  });
  std::fill(offers_.begin(), offers_.end(), 0);
  for (std::size_t t = 0; t < parts_.size(); ++t)
    for (std::size_t l = 0; l < lamps; ++l) offers_[l] += threadOffers_[t * offerLines_ + l / 8].offers[l % 8];
}

void Simulation::rebuildLamps() {
  const LICHTBIBLIOTHEK& licht = state_.LICHT;
  lamps_.clear();
  for (LAMPZ l = licht.UNBEWEGT; l != nullptr; l = l->WEITER) {
    Lamp lamp;
    lamp.record = l;
    lamp.x = l->X;
    lamp.y = l->Y;
    lamp.field = FieldTest(l->AWINKEL, l->EWINKEL);
    lamp.lit = arrowNumberOf(l->HELLIGKEIT) == NO_NUMBER;
    lamp.power = powerOf(l);
    lamps_.push_back(lamp);
  }
  fixedLamps_ = lamps_.size();
  for (LAMPZ l = licht.BEWEGT; l != nullptr; l = l->WEITER) {
    const std::optional<std::size_t> carrier = indexOf(l->SEGMENT);
    if (!carrier || !creatures_[*carrier].body) continue;
    Lamp lamp;
    lamp.record = l;
    lamp.carried = true;
    lamp.field = FieldTest(l->AWINKEL, l->EWINKEL);
    lamp.number = l->LAMPENNUMMER;
    lamp.carrier = *carrier;
    lamp.wire = creatures_[*carrier].species->program.wireOf(arrowNumberOf(l->HELLIGKEIT));
    lamps_.push_back(lamp);
  }
  lampsChanged_ = false;
  offers_.assign(lamps_.size() + 1, 0);
  updateLamps();
}

// Carried lamps follow their carriers and are lit while their wire is active.
void Simulation::updateLamps() {
  for (Lamp& lamp : lamps_) {
    if (!lamp.carried) continue;
    const Creature& c = creatures_[lamp.carrier];
    lamp.x = c.x;
    lamp.y = c.y;
    lamp.heading = c.heading;
    lamp.cosine = cosDegrees(c.heading);
    lamp.sine = sinDegrees(c.heading);
    lamp.lit = lamp.wire != NO_WIRE && altWires_[c.wires + lamp.wire] != 0;
    lamp.record->X = c.record->X;
    lamp.record->Y = c.record->Y;
  }
}

// Step 1: the sensors write NEU.
void Simulation::sense(Creature& c, std::size_t index, int64_t* offers, ReachedLights& reached) {
  const FlatProgram& p = c.species->program;
  constexpr std::size_t FEW = 16;
  double few[FEW];
  std::vector<double> many;
  double* light = few;
  if (p.diodeFields.size() > FEW) {
    many.resize(p.diodeFields.size());
    light = many.data();
  }
  std::fill(light, light + p.diodeFields.size(), 0.0);
  c.light = 0;
  c.handedOut = 0;
  c.reachedFrom = c.reachedTo = static_cast<uint32_t>(reached.used);
  if (c.body) (nearLampsOnly_ ? senseNearLight(c, index, light, offers, reached) : senseLight(c, index, light, offers, reached));
  double* const counters = counters_.data() + c.counters;
  uint8_t* const neu = neuWires_.data() + c.wires;
  std::size_t diode = 0;
  for (const FlatItem& s : p.sensors) {
    bool on = false;
    if (s.art == ARTEN::DIODE) {
      // The counter grows by the light, at most to 2; at 1 the wire fires and 1 is taken off.
      double& count = counters[diode];
      count = std::min(2.0, count + light[diode]);
      ++diode;
      on = count >= 1;
      if (on) count -= 1;
    } else {
      on = inputBit(s, key_, ports_->data());
    }
    if (on && s.wire != NO_WIRE) neu[s.wire] = 1;
  }
}

namespace {

// Offers are summed in fixed point, so that their sum is the same in any order.
constexpr double OFFER_UNIT = 1ull << 32;
int64_t fixedOffer(double intensity) { return roundedHalfAway(100 * intensity * OFFER_UNIT); }

}  // namespace

// How a lamp lights a creature at (x, y): +0 when it is unlit, the creature's own, out of reach or
// the creature outside its field; (dx, dy) the way from the creature to the lamp.
template <bool CARRIED, class L>
[[gnu::always_inline]] inline Simulation::LampOn Simulation::lampOn(const L& lamp, std::size_t index, double x, double y) {
  const double dx = lamp.x - x, dy = y - lamp.y;
  const double squared = dx * dx + dy * dy;
  const Turned fromLamp = CARRIED ? seenFrom(-dx, -dy, lamp.cosine, lamp.sine) : Turned{-dx, -dy};
  const bool here = (dx == 0) & (dy == 0);
  const bool reaches = lamp.lit & (!CARRIED | (lamp.carrier != index)) & (squared <= RANGE * RANGE) &
                       (here | lamp.field.holds(fromLamp.x, fromLamp.y));
  return {dx, dy, keptIf(reaches, lightAtSquared(squared)), reaches, here};
}

// The light of every lamp that reaches the creature: at its position (c.light), on each diode whose
// field of view holds the lamp, as the lamp's offer of energy, and lamp by lamp in `reached`. Every
// lamp is reckoned, one that is unlit, its own or out of reach as light 0: no branch to guess.
void Simulation::senseLight(Creature& c, std::size_t index, double* diodeLight, int64_t* offers,
                            ReachedLights& reached) const {
  const FieldTest* fields = c.species->program.diodeFields.data();
  const std::size_t diodes = c.species->program.diodeFields.size();
  const DegreeTable& degrees = degreeTable();
  const double cosine = degrees.cosine[c.heading], sine = degrees.sine[c.heading];
  const double x = c.x, y = c.y;
  ReachedLight* kept = reached.room(lamps_.size());
  double light = 0;
  // The fixed lamps first, then the carried ones, which turn with their carriers and never light them.
  const auto pass = [&]<bool CARRIED>(std::size_t from, std::size_t to) {
    for (std::size_t l = from; l < to; ++l) {
      const LampOn on = lampOn<CARRIED>(lamps_[l], index, x, y);
      light += on.intensity;
      offers[l] += fixedOffer(on.intensity);
      *kept = {static_cast<uint32_t>(l), 0, on.intensity};
      kept += on.reaches;
      const Turned seen = seenFrom(on.dx, on.dy, cosine, sine);
      for (std::size_t k = 0; k < diodes; ++k) diodeLight[k] += keptIf(on.here | fields[k].holds(seen.x, seen.y), on.intensity);
    }
  };
  pass.template operator()<false>(0, fixedLamps_);
  pass.template operator()<true>(fixedLamps_, lamps_.size());
  reached.used = static_cast<std::size_t>(kept - reached.entries.data());
  c.light = light;
  c.reachedTo = static_cast<uint32_t>(reached.used);
}

// The same light from the lit lamps near the creature alone: those within reach of its position
// (a unit beyond, for what rounding may let in) are picked from their positions first, then
// reckoned; the ones that reach it are added up in the order of the lamps, as above, so that the
// sums are the same to the last bit.
void Simulation::senseNearLight(Creature& c, std::size_t index, double* diodeLight, int64_t* offers,
                                ReachedLights& reached) const {
  const double x = c.x, y = c.y;
  ReachedLight* const first = reached.room(nearLamps_.size());
  ReachedLight* picked = first;
  constexpr double PICKED = (RANGE + 1) * (RANGE + 1);
  lampIndex_.near(x, y, RANGE + 1, [&](uint32_t from, uint32_t to) {
    for (uint32_t p = from; p < to; ++p) {
      const double dx = nearX_[p] - x, dy = y - nearY_[p];
      picked->place = p;
      picked += dx * dx + dy * dy <= PICKED;
    }
  });
  ReachedLight* kept = first;
  for (const ReachedLight* r = first; r != picked; ++r) {
    const uint32_t p = r->place;
    const NearLamp& lamp = nearLamps_[p];
    const LampOn on = lamp.carried ? lampOn<true>(lamp, index, x, y) : lampOn<false>(lamp, index, x, y);
    offers[lamp.lamp] += fixedOffer(on.intensity);
    *kept = {lamp.lamp, p, on.intensity};
    kept += on.reaches;
  }
  const auto byLamp = [](const ReachedLight& a, const ReachedLight& b) { return a.lamp < b.lamp; };
  if (!std::is_sorted(first, kept, byLamp)) std::sort(first, kept, byLamp);
  const FieldTest* fields = c.species->program.diodeFields.data();
  const std::size_t diodes = c.species->program.diodeFields.size();
  const DegreeTable& degrees = degreeTable();
  const double cosine = degrees.cosine[c.heading], sine = degrees.sine[c.heading];
  double light = 0;
  for (const ReachedLight* r = first; r != kept; ++r) {
    light += r->light;
    const double dx = nearX_[r->place] - x, dy = y - nearY_[r->place];
    const bool here = (dx == 0) & (dy == 0);
    const Turned seen = seenFrom(dx, dy, cosine, sine);
    for (std::size_t k = 0; k < diodes; ++k) diodeLight[k] += keptIf(here | fields[k].holds(seen.x, seen.y), r->light);
  }
  reached.used = static_cast<std::size_t>(kept - reached.entries.data());
  c.light = light;
  c.reachedTo = static_cast<uint32_t>(reached.used);
}

// The lit lamps into the index, where they stood as the tick began, when there are enough of them,
// far enough apart, to be worth it; what a creature reads of them laid out cell by cell.
void Simulation::indexLamps() {
  lampIndex_.clear();
  for (std::size_t l = 0; l < lamps_.size(); ++l)
    if (lamps_[l].lit) lampIndex_.add(static_cast<uint32_t>(l), lamps_[l].x, lamps_[l].y);
  nearLampsOnly_ = false;
  if (lampIndex_.size() <= plainUpTo_) return;
  lampIndex_.build();
  if (lampIndex_.cells() < NEAR_FROM_CELLS) return;
  nearLampsOnly_ = true;
  const std::span<const uint32_t> order = lampIndex_.order();
  nearLamps_.resize(order.size());
  nearX_.resize(order.size());
  nearY_.resize(order.size());
  for (std::size_t p = 0; p < order.size(); ++p) {
    const Lamp& lamp = lamps_[order[p]];
    nearLamps_[p] = {lamp.x, lamp.y, lamp.cosine, lamp.sine, lamp.field, lamp.carrier, order[p], lamp.carried};
    nearX_[p] = lamp.x;
    nearY_[p] = lamp.y;
  }
}

// A lamp hands out no more than its power: a fixed lamp's KRAFT; the lamps of one carrier together
// no more than its energy as the tick began. When the offers add up to more, each is scaled down
// alike; the carrier pays what its lamps handed out. The sums are in fixed point: in any order the same.
void Simulation::shareLight() {
  scarceLamps_.clear();
  for (std::size_t l = fixedLamps_; l < lamps_.size(); ++l) creatures_[lamps_[l].carrier].offered = 0;
  for (std::size_t l = fixedLamps_; l < lamps_.size(); ++l) creatures_[lamps_[l].carrier].offered += offers_[l];
  for (std::size_t l = 0; l < lamps_.size(); ++l) {
    Lamp& lamp = lamps_[l];
    Creature* carrier = lamp.carried ? &creatures_[lamp.carrier] : nullptr;
    const double offered = static_cast<double>(carrier != nullptr ? carrier->offered : offers_[l]) / OFFER_UNIT;
    const double power = carrier != nullptr ? std::max(0, carrier->record->ENERGIE) : lamp.power;
    lamp.share = offered > power ? power / offered : 1;
    if (lamp.share < 1) scarceLamps_.push_back(l);
    if (carrier != nullptr) carrier->handedOut = std::min(offered, power);
  }
}

// What one thread made while its creatures acted on themselves.
struct Simulation::ActOutcome {
  const MUTATIONSTYP& rules;
  ThreadPart& part;
};

void Simulation::act() {
  for (ThreadPart& part : parts_) {
    part.events.clear();
    part.inOrder.clear();
    part.dead.clear();
  }
  const auto count = static_cast<std::ptrdiff_t>(creatures_.size());
  chunks_.resize(static_cast<std::size_t>((count + CHUNK - 1) / CHUNK));
  const MUTATIONSTYP& rules = state_.MUTATIONVAR;
  forChunks([&](uint16_t thread, std::ptrdiff_t chunk) {
    ThreadPart& part = parts_[thread];
    ActOutcome out{rules, part};
    ChunkActed& acted = chunks_[static_cast<std::size_t>(chunk)];
    acted.thread = thread;
    acted.events = {part.events.size(), 0};
    acted.inOrder = {part.inOrder.size(), 0};
    acted.dead = {part.dead.size(), 0};
    acted.fills = {};
    for (std::ptrdiff_t i = chunk * CHUNK; i < std::min(count, (chunk + 1) * CHUNK); ++i) {
      prefetchRecords(creatures_, i);
      actOnItself(static_cast<std::size_t>(i), out);
    }
    acted.events.second = part.events.size();
    acted.inOrder.second = part.inOrder.size();
    acted.dead.second = part.dead.size();
  });
  // Every creature that acted made NEU its wires; a frozen one has none.
  altWires_.swap(neuWires_);
}

// Steps 3 and 4 for one creature as far as they concern only itself: the actors read NEU, then
// motion and energy; ALT becomes NEU and the records are written. Its events wait in `out`.
void Simulation::actOnItself(std::size_t index, ActOutcome& out) {
  Creature& c = creatures_[index];
  if (c.frozen) {
    if (c.record->TOD) out.part.dead.push_back(static_cast<uint32_t>(index));
    return;
  }
  const FlatProgram& p = c.species->program;
  const uint8_t* const alt = altWires_.data() + c.wires;
  const uint8_t* const neu = neuWires_.data() + c.wires;
  for (const FlatItem& a : p.actors) {
    if (a.wire == NO_WIRE || alt[a.wire] == neu[a.wire]) continue;
    out.part.events.push_back({static_cast<uint32_t>(index), a.item, neu[a.wire] != 0});
  }
  const bool left = anyActive(p.leftMotors, neu);
  const bool right = anyActive(p.rightMotors, neu);
  if (c.body) {
    const int64_t gain = lightGained(c);  // where it stood as the tick began
    move(c, left, right, out.rules);
    if (reckonEnergy(c, gain, int{left} + int{right}, out.rules)) {
      out.part.events.push_back({static_cast<uint32_t>(index), nullptr, false});
    }
  }
  writeBack(c);
  if (c.record->TOD) out.part.dead.push_back(static_cast<uint32_t>(index));
  if (p.outputs || (c.body && !c.record->TOD && (afterEnergy || ripe(c, out.rules))))
    out.part.inOrder.push_back(static_cast<uint32_t>(index));
}

// In world order: the events of the creatures that acted, each creature's outputs, its division
// and afterEnergy, before the next creature's. The events of acting on themselves are given their
// slots here and filled in on the threads afterwards; afterEnergy sees every event before its call.
void Simulation::actInOrder() {
  fills_.clear();
  dead_.clear();
  for (ChunkActed& acted : chunks_) {
    const std::vector<PendingEvent>& pending = parts_[acted.thread].events;
    acted.fills.first = fills_.size();
    const auto chunkDead = static_cast<std::ptrdiff_t>(dead_.size());
    std::size_t next = acted.events.first;
    const auto eventsUpTo = [&](std::size_t last) {
      const auto end = std::partition_point(pending.begin() + static_cast<std::ptrdiff_t>(next),
                                            pending.begin() + static_cast<std::ptrdiff_t>(acted.events.second),
                                            [&](const PendingEvent& e) { return e.creature <= last; });
      const auto to = static_cast<std::size_t>(end - pending.begin());
      if (to > next) fills_.push_back({acted.thread, next, to, eventCount_});
      eventCount_ += to - next;
      next = to;
    };
    for (std::size_t r = acted.inOrder.first; r < acted.inOrder.second; ++r) {
      const uint32_t index = parts_[acted.thread].inOrder[r];
      eventsUpTo(index);
      actOnOutputs(creatures_[index]);
      if (!creatures_[index].body || creatures_[index].record->TOD) continue;
      divide(index);
      if (afterEnergy) {
        fillPendingEvents();
        afterEnergy(*this, index);
      }
      if (creatures_[index].record->TOD) dead_.push_back(index);
    }
    eventsUpTo(std::numeric_limits<std::size_t>::max());
    acted.fills.second = fills_.size();
    // The chunk's dead in world order: those of its division and afterEnergy, then of acting on themselves.
    const std::vector<uint32_t>& dead = parts_[acted.thread].dead;
    const auto acting = static_cast<std::ptrdiff_t>(dead_.size());
    dead_.insert(dead_.end(), dead.begin() + static_cast<std::ptrdiff_t>(acted.dead.first),
                 dead.begin() + static_cast<std::ptrdiff_t>(acted.dead.second));
    std::inplace_merge(dead_.begin() + chunkDead, dead_.begin() + acting, dead_.end());
  }
}

void Simulation::fillPendingEvents() const {
  if (fills_.empty()) return;
  if (events_.size() < eventCount_) events_.resize(eventCount_);
  static const NAMEN none;
  auto fill = [&](unsigned, std::size_t f) {
    const EventFill& part = fills_[f];
    const std::vector<PendingEvent>& pending = parts_[part.thread].events;
    for (std::size_t i = part.from; i < part.to; ++i) {
      const PendingEvent& p = pending[i];
      if (i + 8 < part.to) __builtin_prefetch(creatures_[pending[i + 8].creature].record);
      if (p.made) continue;
      fillEvent(events_[part.slot + i - part.from], p.actor == nullptr ? Event::Kind::DEATH : Event::Kind::ACTOR,
                creatures_[p.creature], p.actor == nullptr ? none : p.actor->NAME, p.active);
    }
  };
  pool_.run(tickThreads_, fills_.size(), fill);
  fills_.clear();
}

void Simulation::fillPendingEventsOf(uint32_t index) {
  if (fills_.empty() || index / CHUNK >= static_cast<std::ptrdiff_t>(chunks_.size())) return;
  const ChunkActed& acted = chunks_[index / CHUNK];
  std::vector<PendingEvent>& pending = parts_[acted.thread].events;
  const auto from = pending.begin() + static_cast<std::ptrdiff_t>(acted.events.first);
  const auto to = pending.begin() + static_cast<std::ptrdiff_t>(acted.events.second);
  const auto [first, last] = std::equal_range(from, to, PendingEvent{index}, [](const PendingEvent& a, const PendingEvent& b) {
    return a.creature < b.creature;
  });
  if (events_.size() < eventCount_) events_.resize(eventCount_);
  const auto fillsFrom = fills_.begin() + static_cast<std::ptrdiff_t>(acted.fills.first);
  const auto fillsTo = fills_.begin() + static_cast<std::ptrdiff_t>(acted.fills.second);
  for (auto p = first; p != last; ++p) {
    if (p->made) continue;
    const auto i = static_cast<std::size_t>(p - pending.begin());
    auto fill = std::upper_bound(fillsFrom, fillsTo, i, [](std::size_t i, const EventFill& f) { return i < f.from; });
    if (fill == fillsFrom || i >= (--fill)->to) continue;  // no slot given yet
    static const NAMEN none;
    fillEvent(events_[fill->slot + i - fill->from], p->actor == nullptr ? Event::Kind::DEATH : Event::Kind::ACTOR,
              creatures_[index], p->actor == nullptr ? none : p->actor->NAME, p->active);
    p->made = true;
  }
}

// The outputs as the creature's new wires (ALT once it acted) set them.
void Simulation::actOnOutputs(const Creature& c) {
  const uint8_t* const wires = altWires_.data() + c.wires;
  for (const FlatItem& a : c.species->program.actors) {
    const bool on = a.wire != NO_WIRE && wires[a.wire] != 0;
    switch (a.art) {
      case ARTEN::BYTAUS:
        if (a.item->BYTEHAND != nullptr) setBit(a.item->BYTEHAND->EINAUS, a.bit, on);
        break;
      case ARTEN::PORTAUS: setBit((*ports_)[a.item->NUMMER], a.bit, on); break;
      case ARTEN::BILD:
        if (on) screen_.write(a.item->XPOS, a.item->YPOS, a.item->TEXT.view(), a.item->ATR);
        break;
      default: break;
    }
  }
}

// The heading turns by (r - l) x 10 degrees, then the creature moves (l + r) x 2 units along it and
// stops at the edge of the world.
void Simulation::move(Creature& c, bool left, bool right, const MUTATIONSTYP& m) const {
  c.heading = wholeDegrees(c.heading + (int{right} - int{left}) * TURN);
  const int distance = (int{left} + int{right}) * STRIDE;
  if (distance == 0) return;
  const DegreeTable& degrees = degreeTable();
  c.x = std::clamp(c.x + distance * degrees.cosine[c.heading], static_cast<double>(m.GRENZELINKS), static_cast<double>(m.GRENZERECHTS));
  c.y = std::clamp(c.y - distance * degrees.sine[c.heading], static_cast<double>(m.GRENZEOBEN), static_cast<double>(m.GRENZEUNTEN));
}

// The light it got, less what scarce lamps held back (in the order of the lamps).
int64_t Simulation::lightGained(const Creature& c) const {
  double light = c.light;
  if (!scarceLamps_.empty()) {
    const ReachedLight* reached = parts_[c.sensedBy].reached.entries.data();
    for (uint32_t r = c.reachedFrom; r < c.reachedTo; ++r) {
      const double share = lamps_[reached[r].lamp].share;
      if (share < 1) light -= reached[r].light * (1 - share);
    }
  }
  return roundedHalfAway(100 * light);
}

// Its upkeep: ENERGIEVERLOREN, a unit a wheel that drove, in an evolving world a unit for every full
// 1,000 ticks of its life, and what its own lamps handed out.
bool Simulation::reckonEnergy(Creature& c, int64_t gain, int wheels, const MUTATIONSTYP& m) const {
  const int64_t age = m.EVOLUTIONSART == 0 ? 0 : (tick_ - c.born) / AGEING_TICKS;
  const int64_t loss = int64_t{m.ENERGIEVERLOREN} + wheels + age + roundedHalfAway(c.handedOut);
  const int64_t energy = std::clamp<int64_t>(int64_t{c.record->ENERGIE} + gain - loss,
                                             std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  c.record->ENERGIE = static_cast<int32_t>(energy);
  if (energy > 0) return false;
  c.record->TOD = true;
  return true;
}

// Each wire's state into its entry of the record's DRAHT blocks: the numbers ascend, so the walk
// along the blocks goes one way.
void Simulation::writeWires(const Creature& c, const uint8_t* wires) {
  const std::vector<uint16_t>& numbers = c.species->program.wireNumbers;
  DRAHTZ block = c.record->VARIABLEN;
  std::size_t blockNumber = 0;
  for (std::size_t w = 0; w < numbers.size(); ++w) {
    for (; blockNumber < numbers[w] / 256u; ++blockNumber) block = block->WEITER;
    block->PFEIL[numbers[w] % 256] = wires[w] != 0;
  }
}

void Simulation::writeBack(Creature& c) {
  POSITIONSBIBLIOTHEK& r = *c.record;
  r.ALTX = r.X;
  r.ALTY = r.Y;
  r.X = rounded(c.x);
  r.Y = rounded(c.y);
  r.WINKEL = static_cast<int16_t>(c.heading);
  // Its new wires, NEU until the arenas change places; the wire blocks hold ALT, so they are
  // written only when a wire changed.
  const uint8_t* const neu = neuWires_.data() + c.wires;
  if (!std::equal(neu, neu + c.species->program.wireCount(), altWires_.data() + c.wires)) writeWires(c, neu);
  // VARIABL puts each diode's counter at the head of the list: the last diode's comes first.
  const double* const counters = counters_.data() + c.counters;
  std::size_t k = counterCount(c);
  for (ZAHLERZEIGER z = r.PULSZAHLER; z != nullptr && k > 0; z = z->WEITER) z->ZAHLER = counters[--k];
}

// The dead are found in the lists the threads and the world's order made of them, not in the
// records of every creature.
void Simulation::takeOutTheDead() {
  if (dead_.empty()) return;
  std::vector<STAMMZ> bereaved;
  std::unordered_set<STAMMZ> seen;
  for (const uint32_t index : dead_) {
    const Creature& c = creatures_[index];
    if (seen.insert(c.species->species).second) bereaved.push_back(c.species->species);
  }
  takeDownLeaving(std::move(dead_));
  dead_.clear();
  for (const STAMMZ species : bereaved) retireIfExtinct(species);
}

Event& Simulation::event(Event::Kind kind, const Creature& c, const NAMEN& actor, bool active) {
  Event& e = nextEvent();
  fillEvent(e, kind, c, actor, active);
  return e;
}

Event& Simulation::nextEvent() {
  if (events_.size() <= eventCount_) events_.resize(eventCount_ + 1);
  return events_[eventCount_++];
}

void Simulation::fillEvent(Event& e, Event::Kind kind, const Creature& c, const NAMEN& actor, bool active) const {
  e.kind = kind;
  e.tick = tick_;
  e.number = c.number;
  e.species = c.record->NAME;
  e.actor = actor;
  e.active = active;
  e.parent = 0;
  if (!e.parentSpecies.empty()) e.parentSpecies = NAMEN();
}

// ---- State ----

std::vector<uint16_t> Simulation::activeWires(std::size_t index) const {
  const Creature& c = creatures_[index];
  const std::span<const uint8_t> alt = wires(c);
  std::vector<uint16_t> out;
  for (std::size_t w = 0; w < alt.size(); ++w)
    if (alt[w] != 0) out.push_back(c.species->program.wireNumbers[w]);
  return out;
}

std::vector<uint16_t> Simulation::sounding() const {
  std::vector<uint16_t> out;
  for (const Creature& c : creatures_) {
    const std::span<const uint8_t> alt = wires(c);
    for (const FlatItem& a : c.species->program.actors)
      if (a.art == ARTEN::LAUT && a.wire != NO_WIRE && a.wire < alt.size() && alt[a.wire] != 0) out.push_back(a.item->NUMMER);
  }
  return out;
}

}  // namespace quorb::sim
