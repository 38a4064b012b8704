// The simulated world and its tick. The creature and lamp lists of the program's state (POSITION,
// LICHT, the wire tables) stay the owners and are built and taken down through SETLICHT, VARIABL and
// STERBE; the tick runs over flat arrays kept beside them and writes its results back into the
// records after every tick. No terminal, no screen: the screens, qrbtool and the tests call this.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/records.h"
#include "simulation/tick_threads.h"
#include "simulation/creature_numbers.h"
#include "simulation/flat_program.h"
#include "simulation/lamp_index.h"
#include "simulation/geometry.h"
#include "simulation/random.h"
#include "simulation/species_networks.h"
#include "simulation/world_state.h"

namespace quorb::sim {

// What happened in the world; kept from the start of one tick to the start of the next. A division
// gives the child's BIRTH and, when the child is a mutant, then its MUTATION.
struct Event {
  enum class Kind : uint8_t { BIRTH, DEATH, ACTOR, MUTATION };
  Kind kind = Kind::BIRTH;
  uint32_t tick = 0;
  uint16_t number = 0;   // QUORBNUMMER
  NAMEN species;
  NAMEN actor;           // ACTOR: the item's name
  bool active = false;   // ACTOR: the wire's new state
  uint16_t parent = 0;   // BIRTH: the number of the creature that divided, 0 when placed
  NAMEN parentSpecies;   // MUTATION: the species the mutant came from (`species` is the mutant)
};

// An input given at a tick: a key, an input byte (of every species with an input byte of that common
// name) or an input port.
struct ScheduledInput {
  enum class Kind : uint8_t { KEY, BYTE, PORT };
  Kind kind = Kind::KEY;
  uint32_t tick = 0;
  NAMEN name;            // BYTE
  uint16_t port = 0;     // PORT
  uint8_t value = 0;
};

// A species as the world runs it: its program decoded, or the reason it was refused.
struct SpeciesProgram {
  STAMMZ species = nullptr;
  FlatProgram program;
  std::string problem;
  std::vector<uint32_t> members;  // its creatures in the world, by index in any order
  std::size_t place = 0;          // in the world's list of species
  bool carriesLamps = false;      // its creatures carry lamps
  bool runs() const { return problem.empty(); }
  std::size_t living() const { return members.size(); }
};

// A creature's simulation side, beside its record: what the tick reads of it lies here, in world
// order, and its wires and counters in the world's arenas, in the same order.
struct Creature {
  POSITZ record = nullptr;
  SpeciesProgram* species = nullptr;  // held by the world while it has creatures
  double x = 0, y = 0;              // the position in floating point
  double light = 0;                 // the light at its position, as the tick began
  double handedOut = 0;             // the energy its lamps handed out in this tick
  int64_t offered = 0;              // what its lamps offered in this tick, in fixed point
  // Its wires (the program's wireCount() in each wire arena: after the previous tick, and those
  // being made) and its photodiode counters (one per diode, in diode order), by place in the arenas.
  uint32_t wires = 0, counters = 0;
  // The light of each lamp that reached it in this tick: entries reachedFrom..reachedTo of the list
  // of the thread that sensed it.
  uint32_t reachedFrom = 0, reachedTo = 0;
  // The tick of its placing or birth, modulo 2^32: one read back with its age was born before tick
  // 0, and tick - born is its age all the same.
  uint32_t born = 0;
  uint32_t member = 0;              // its place in its species' members
  int heading = 0;                  // whole degrees: every turn is 10 degrees
  uint16_t number = 0;              // QUORBNUMMER
  uint16_t sensedBy = 0;
  uint8_t divisions = 0;            // children so far, at most KINDERZAHL
  bool body = true;                 // QUORBART: it moves, sees and is seen
  bool frozen = false;              // its species' program was refused after it was placed
};

// The light of one lamp on one creature in a tick, kept from sensing for the sharing out.
struct ReachedLight {
  uint32_t lamp;
  uint32_t place;  // sensing's own: where the lamp lies in the lamp index
  double light;
};

// The lights one thread kept in a tick: the first `used` entries.
struct ReachedLights {
  std::vector<ReachedLight> entries;
  std::size_t used = 0;
  // Room for n more.
  ReachedLight* room(std::size_t n) {
    if (entries.size() < used + n) entries.resize(std::max(2 * entries.size(), used + n));
    return entries.data() + used;
  }
};

// The BILD output of programs: 80 x 25 cells of character and attribute, 0 where nothing was written.
struct ProgramScreen {
  static constexpr int COLUMNS = 80, ROWS = 25;
  std::array<uint8_t, COLUMNS * ROWS * 2> cells{};
  void write(uint16_t column, uint16_t row, std::string_view text, uint8_t attribute);
};

class Simulation;

// Told at the end of each tick, before the dead are taken out of the world.
class TickObserver {
 public:
  virtual ~TickObserver() = default;
  virtual void tickEnded(const Simulation& world) = 0;
};

// A species in the world after the last tick: its creatures and their summed energy.
struct SpeciesCount {
  STAMMZ species = nullptr;
  std::size_t creatures = 0;
  int64_t energy = 0;
};

// A species of the library in the family tree: its ancestor and descendants as the library records
// them, and its creatures in the world.
struct FamilyMember {
  STAMMZ species = nullptr;
  NAMEN ancestor;                     // VORFAHREN[1]
  std::vector<NAMEN> descendants;     // the NACHKOMMEN places taken, in order
  uint16_t BEWERTUNG = 0;
  std::size_t creatures = 0;
  bool evolved = false;               // made by this world's mutations or learning
};

// The file every birth, death and mutation is appended to while PROTOKOLL is on.
inline constexpr const char* PROTOCOL_FILE = "QUORB.PRT";

struct Placed {
  POSITZ record = nullptr;  // nil when refused
  std::string problem;      // code page 437
};

class Simulation {
 public:
  // Works on the world lists, library and settings of the state handed over. Creatures already in
  // the list are taken out; fixed lamps already there are kept.
  explicit Simulation(WorldState state);
  // On the running program's (programWorld()).
  Simulation();
  // Takes every creature down (clear).
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // ---- The world ----
  void seed(uint64_t seed);
  uint64_t seedValue() const { return seed_; }
  Random& random() { return random_; }
  uint32_t tick() const { return tick_; }
  std::array<uint8_t, 65536>& ports() { return *ports_; }
  const std::array<uint8_t, 65536>& ports() const { return *ports_; }
  // Every creature taken down with STERBE, every fixed lamp freed, the tick back to 0. The evolved
  // species that have no creature file leave the library with their last creatures.
  void clear();

  // ---- Placing ----
  // A creature of `species` at (x, y), heading 0..359; energy ABWANNTEILEN div 2 unless given.
  // Refused outside the world's bounds, for a species whose program is damaged, when the heap is
  // full (nothing is left behind then) and when all 65535 numbers are held by living creatures.
  // Numbers count up from 1; after 65535 they start again at 1, passing over the numbers of the
  // living.
  Placed placeCreature(STAMMZ species, int16_t x, int16_t y, int16_t heading, std::optional<int32_t> energy = {});
  void removeCreature(std::size_t index);
  // The creature has lived `age` ticks and divided `divisions` times already: a world read back from
  // its file goes on as it was written.
  void continueLife(std::size_t index, uint32_t age, uint8_t divisions) {
    creatures_[index].born = tick_ - age;
    creatures_[index].divisions = divisions;
  }
  // The ticks it has lived.
  uint32_t ageOf(const Creature& c) const { return tick_ - c.born; }
  // A fixed lamp, always lit, with its field of light and its power (KRAFT): the energy it hands out
  // a tick at most.
  static constexpr int32_t LAMP_POWER = 1000;
  LAMPZ placeLamp(int16_t x, int16_t y, int16_t start = 0, int16_t end = 359, int32_t power = LAMP_POWER);
  int32_t powerOf(const LAMPE* lamp) const;
  void removeLamp(LAMPZ lamp);

  // ---- Programs ----
  // The species' program or sensors and actors have changed: decode again and rebuild the world
  // data of its creatures (STERBE without GANZ), which start again with every wire off.
  void programChanged(STAMMZ species);
  // The species leaves the library: its creatures leave the world first, its network goes.
  void forgetSpecies(STAMMZ species);
  // The species as the world runs it; nil while no creature of it was placed.
  const SpeciesProgram* programOf(STAMMZ species) const;
  // Messages about refused species, in the order they arose.
  const std::vector<std::string>& problems() const { return problems_; }

  // ---- Inputs of programs ----
  void pressKey(uint8_t code);       // the key byte of the next tick
  void setInputByte(const NAMEN& commonName, uint8_t value);
  void setPort(uint16_t port, uint8_t value) { (*ports_)[port] = value; }
  void schedule(const ScheduledInput& input);
  const std::vector<ScheduledInput>& scheduled() const { return schedule_; }

  // ---- Species networks and evolution ----
  // The networks of the species: the edited one's is the edited creature's, the others' are held here.
  SpeciesNetworks& networks() { return networks_; }
  const SpeciesNetworks& networks() const { return networks_; }
  // Makes the mutated network `copy` (translated, its species record not in the library) a mutant
  // species of `parent` (mutantName, VORFAHREN, NACHKOMMEN), whose network the world holds from now
  // on. A mutant of a division leaves the library with its last creature (when it has no file and
  // is not edited); a learned one (`mortal` false) stays. Nil when no name is left.
  STAMMZ adoptMutant(STAMMZ parent, NetworkCopy&& copy, bool mortal = true);
  // Whether the species was made by this world (mutation or learning).
  bool evolved(const STAMMBIBLIOTHEK* species) const;
  // The numbering of creatures goes on after `highest` (a world that continues an earlier one).
  void continueNumbering(uint16_t highest) { highestNumber_ = highest; }
  // The species with creatures, in the order they came into the world.
  std::vector<SpeciesCount> speciesCounts() const;
  // Every species of the library, in library order.
  std::vector<FamilyMember> familyTree() const;
  // True after the tick in which TIMER reached ALARM: an interactive run pauses then.
  bool alarmReached() const { return alarm_; }
  // Messages of the protocol file that could not be written (once).
  const std::string& protocolProblem() const { return protocolProblem_; }
  // Set the first time a mutation was due and no change that the weights allow applied to the
  // parent's network (a threshold change alone in a network without neurodes): code page 437.
  const std::string& mutationProblem() const { return mutationProblem_; }

  // ---- Running ----
  void step(TickObserver* observer = nullptr);
  // The threads that run the tick in worlds of PARALLEL_FROM creatures or more; 0, the start
  // value, means one for every core. Results are the same for any number.
  static constexpr std::size_t PARALLEL_FROM = 2048;
  void setThreads(unsigned threads) { threads_ = threads; }
  // Up to this many lit lamps every creature looks at every lamp; with more, only at the lamps near
  // it. The light is the same either way. Lamps in fewer than NEAR_FROM_CELLS cells of the index,
  // where the cells round a creature hold most of them, are all looked at too.
  static constexpr std::size_t PLAIN_LIGHT_UP_TO = 8, NEAR_FROM_CELLS = 16;
  void setPlainLightUpTo(std::size_t lamps) { plainUpTo_ = lamps; }
  unsigned threads() const;
  // The time the ticks took, in seconds, by part: sensing and firing, acting on itself (both on the
  // threads; sharing the light out included), and the rest in world order.
  struct TickTimes {
    double sensing = 0, acting = 0, inOrder = 0;
  };
  const TickTimes& tickTimes() const { return tickTimes_; }
  // Called for every living creature after its energy was reckoned: the place of division and
  // mutation. A creature placed from here is ticked from the next tick on.
  std::function<void(Simulation&, std::size_t creature)> afterEnergy;

  // ---- State ----
  // The program state and the files the world works on.
  QUORBBIB& state() const { return state_; }
  DosFiles& files() const { return files_; }
  std::size_t creatureCount() const { return creatures_.size(); }
  // The species with a creature in the world.
  std::size_t livingSpecies() const { return livingSpecies_; }
  const Creature& creature(std::size_t index) const { return creatures_[index]; }
  // The creature's wires after the last tick (by wire index) and its photodiode counters.
  std::span<const uint8_t> wires(const Creature& c) const { return {altWires_.data() + c.wires, c.species->program.wireCount()}; }
  std::span<const double> counters(const Creature& c) const { return {counters_.data() + c.counters, counterCount(c)}; }
  std::optional<std::size_t> indexOf(const POSITIONSBIBLIOTHEK* record) const;
  // The place of the creature with that QUORBNUMMER, when one has it.
  std::optional<std::size_t> indexOfNumber(uint16_t number) const;
  // The numbers of the creature's active wires, ascending.
  std::vector<uint16_t> activeWires(std::size_t index) const;
  std::span<const Event> events() const {
    fillPendingEvents();
    return {events_.data(), eventCount_};
  }
  const ProgramScreen& programScreen() const { return screen_; }
  // The LAUT actors that sound after the last tick: their frequencies, in world order.
  std::vector<uint16_t> sounding() const;
  uint8_t keyOfTick() const { return key_; }

 private:
  // A lamp as the tick sees it: a fixed lamp, or one carried by a creature with a body.
  struct Lamp {
    LAMPZ record = nullptr;
    double x = 0, y = 0;
    int heading = 0;               // a carried lamp's field turns with its carrier
    double cosine = 1, sine = 0;   // of the heading
    FieldTest field;
    bool carried = false;
    bool lit = false;
    uint16_t number = 0;           // a carried lamp: its carrier's QUORBNUMMER
    std::size_t carrier = 0;
    WireIndex wire = NO_WIRE;
    int32_t power = 0;             // a fixed lamp's KRAFT
    double share = 1;              // of each offer that it hands out in this tick, 0..1
  };
  // What sensing reads of a lit lamp, laid out in the order of the lamp index.
  struct NearLamp {
    double x, y, cosine, sine;
    FieldTest field;
    std::size_t carrier;
    uint32_t lamp;                 // its place in lamps_
    bool carried;
    static constexpr bool lit = true;
  };
  SpeciesProgram* programFor(STAMMZ species);
  void decode(SpeciesProgram& run);
  Placed place(STAMMZ species, int16_t x, int16_t y, int16_t heading, std::optional<int32_t> energy, uint16_t parent);
  std::optional<uint16_t> nextNumber();
  void divide(std::size_t index);
  // A division's own conditions, room on the heap aside: an evolving world, divisions left, energy.
  static bool ripe(const Creature& c, const MUTATIONSTYP& m) {
    return m.EVOLUTIONSART != 0 && c.divisions < KINDERZAHL && c.record->ENERGIE >= int32_t{m.ABWANNTEILEN} &&
           c.record->ENERGIE >= 2;
  }
  bool waitingForMemory() const;
  STAMMZ mutantOf(STAMMZ parent);
  void noteNoMutation(STAMMZ parent);
  void retireIfExtinct(STAMMZ species);
  // The world's records of a species: its program, its network, its mark as evolved or learned.
  void dropRecordsOf(STAMMZ species);
  void writeProtocol();
  void connect(Creature& c);
  void growWireTable(Creature& c);
  static std::size_t counterCount(const Creature& c) { return c.species->program.diodeFields.size(); }
  // Room at the end of the arenas for the creature's wires and counters, all off.
  void makeRoom(Creature& c);
  // The arenas closed up in world order, each creature's wires and counters taken from where they lie.
  void packArenas();
  // Takes the creatures at these places out of the world at a cost in proportion to them: the last
  // creature of the world takes the place of each that leaves (in POSITION too), the arenas are
  // closed up once more than half of them is left behind.
  void takeDownLeaving(std::vector<uint32_t> leaving);
  void takeOutOfPlace(uint32_t index);
  void moveCreature(uint32_t from, uint32_t to);
  void rebuildLamps();
  void restart(std::size_t creature);
  void programRestarted();
  void applyScheduled();
  void sense(Creature& c, std::size_t index, int64_t* offers, ReachedLights& reached);
  // The threads for a phase over every creature: each gets a share worth starting it for.
  unsigned threadsForTick() const;
  void senseAndFire();
  struct LampOn {
    double dx, dy, intensity;
    bool reaches, here;
  };
  template <bool CARRIED, class L>
  static LampOn lampOn(const L& lamp, std::size_t index, double x, double y);
  // Every lamp looked at, or the lit lamps near the creature from the index: the same light.
  void senseLight(Creature& c, std::size_t index, double* diodeLight, int64_t* offers, ReachedLights& reached) const;
  void senseNearLight(Creature& c, std::size_t index, double* diodeLight, int64_t* offers, ReachedLights& reached) const;
  void indexLamps();
  void shareLight();
  // Steps 3 and 4 in two parts: what each creature does to itself (motion, energy, its records),
  // on the threads, then in world order what reaches beyond it (events, outputs, division).
  struct ActOutcome;
  void actOnItself(std::size_t index, ActOutcome& out);
  void act();
  void actInOrder();
  void actOnOutputs(const Creature& c);
  void move(Creature& c, bool left, bool right, const MUTATIONSTYP& rules) const;
  int64_t lightGained(const Creature& c) const;
  // The new energy; true when the creature died of it.
  bool reckonEnergy(Creature& c, int64_t gain, int wheels, const MUTATIONSTYP& rules) const;
  void writeBack(Creature& c);
  void writeWires(const Creature& c, const uint8_t* wires);
  void updateLamps();
  void takeOutTheDead();
  // Every field of `e` (a slot used before) for an event of the creature.
  void fillEvent(Event& e, Event::Kind kind, const Creature& c, const NAMEN& actor = {}, bool active = false) const;
  Event& event(Event::Kind kind, const Creature& c, const NAMEN& actor = {}, bool active = false);
  // The next slot of events_, made when none is left.
  Event& nextEvent();
  // The events that acting on itself kept, into the slots the world's order gave them: when the
  // events are read, or before the creatures they name leave; a tick whose events nobody reads
  // never makes them.
  void fillPendingEvents() const;
  // Those of creature `index` alone, before it leaves its place; the others wait.
  void fillPendingEventsOf(uint32_t index);

  QUORBBIB& state_;
  DosFiles& files_;
  uint64_t seed_ = 1;
  Random random_;
  uint32_t tick_ = 0;
  uint16_t highestNumber_ = 0;
  CreatureNumbers numbers_;
  uint8_t key_ = 0, nextKey_ = 0;
  std::unique_ptr<std::array<uint8_t, 65536>> ports_;
  std::vector<Creature> creatures_;
  std::vector<uint32_t> places_ = std::vector<uint32_t>(65536, 0);  // QUORBNUMMER -> index in creatures_
  // The wires after the previous tick and those being made, and the counters, of every creature in
  // world order; ALT and NEU change places after the creatures acted.
  std::vector<uint8_t> altWires_, neuWires_;
  std::vector<double> counters_;
  // The arenas before the last packing: packing builds them again here, in memory it already has.
  std::vector<uint8_t> spareAlt_, spareNeu_;
  std::vector<double> spareCounters_;
  std::size_t leftInArenas_ = 0;  // wires and counters of creatures gone, still in the arenas
  std::vector<std::shared_ptr<SpeciesProgram>> species_;  // in the order they came; nil once dropped
  std::unordered_map<const STAMMBIBLIOTHEK*, std::shared_ptr<SpeciesProgram>> programs_;
  std::size_t droppedSpecies_ = 0;
  std::size_t livingSpecies_ = 0;  // species whose `living` is above 0
  std::vector<Lamp> lamps_;                 // the fixed lamps, then the carried ones
  std::size_t fixedLamps_ = 0;
  std::vector<int64_t> offers_;             // per lamp and one more: the offers of this tick, in fixed point
  LampIndex lampIndex_;                     // the lit lamps of this tick by where they stand
  std::vector<NearLamp> nearLamps_;         // in the index's order, and their positions apart
  std::vector<double> nearX_, nearY_;
  std::size_t plainUpTo_ = PLAIN_LIGHT_UP_TO;
  bool nearLampsOnly_ = false;              // this tick looks up the lamps in the index
  // What one thread keeps in a tick, on cache lines of its own: threads that wrote to one line would
  // take it from each other at every creature.
  // An event of a creature acting on itself, made an Event once the world's order gave it its slot.
  struct PendingEvent {
    uint32_t creature = 0;
    const IOTEXT* actor = nullptr;  // an ACTOR event's item; nil for DEATH
    bool active = false;
    bool made = false;              // made already, before its creature left its place
  };
  struct alignas(64) ThreadPart {
    ReachedLights reached;
    std::vector<PendingEvent> events;  // of acting on itself, by ascending creature
    std::vector<uint32_t> inOrder;     // the creatures with work beyond themselves, ascending
    std::vector<uint32_t> dead;        // its creatures dead when they had acted on themselves, ascending
  };
  std::vector<ThreadPart> parts_;
  // The offers of each thread's creatures in this tick, per lamp: offerLines_ lines a thread, so
  // that no two threads add to one line.
  struct alignas(64) OfferLine {
    int64_t offers[8];
  };
  std::vector<OfferLine> threadOffers_;
  std::size_t offerLines_ = 0;
  mutable TickThreads pool_;  // the events are made on it when they are read
  // body(thread, chunk) for every chunk of CHUNK creatures, on the tick's threads.
  template <class Body>
  void forChunks(Body&& body);
  // The creatures go to the threads in chunks, from each thread's own share first (the same in
  // sensing and acting, tick after tick, so that a creature's data stay on one core), then from the
  // others', so that a thread the machine holds back is not waited for; each chunk's events and
  // work beyond its creatures are taken up in world order.
  static constexpr std::ptrdiff_t CHUNK = 256;
  struct ChunkActed {
    uint16_t thread = 0;
    std::pair<std::size_t, std::size_t> events, inOrder, dead;  // of its thread's lists, from and to
    std::pair<std::size_t, std::size_t> fills;                  // of fills_
  };
  std::vector<ChunkActed> chunks_;
  // Pending events of a thread, from and to, and the first of the slots that they fill.
  struct EventFill {
    uint16_t thread = 0;
    std::size_t from = 0, to = 0, slot = 0;
  };
  mutable std::vector<EventFill> fills_;
  std::vector<uint32_t> dead_;              // the creatures that died in this tick, in world order
  unsigned threads_ = 0;
  unsigned tickThreads_ = 1;               // threadsForTick() of this tick
  TickTimes tickTimes_;
  std::vector<std::size_t> scarceLamps_;    // the lamps whose offers add up to more than their power
  std::unordered_map<const LAMPE*, int32_t> lampPowers_;
  bool lampsChanged_ = true;
  std::vector<ScheduledInput> schedule_;
  // The events since the last tick began: the first eventCount_ slots, kept from tick to tick so
  // that a tick makes and destroys no Event.
  mutable std::vector<Event> events_;
  std::size_t eventCount_ = 0;
  std::vector<std::string> problems_;
  ProgramScreen screen_;
  SpeciesNetworks networks_;
  std::unordered_set<const STAMMBIBLIOTHEK*> evolved_;  // mutants of divisions
  std::unordered_set<const STAMMBIBLIOTHEK*> learned_;  // results of learning kept as new species
  bool alarm_ = false;
  // When a child found no room: the heap's give-backs then. Divisions wait until memory is freed.
  std::optional<uint64_t> heapFullSince_;
  bool stepping_ = false;
  std::size_t protocolled_ = 0;  // events already appended to the protocol file
  bool protocolStarted_ = false;
  std::string protocolProblem_;
  std::string mutationProblem_;
};

}  // namespace quorb::sim
