// The simulation on the heap users get: loading and clearing 65,535 vehicles with their memory, a
// death a tick in worlds of up to 65,535, mutant species made and lost in a library of up to
// 60,000, the tick at 1,000 / 10,000 / 65,535 vehicles with and without neurodes and for lamp
// carriers against the single-core reference loop of the same rules (checked bit-identical), the
// tick on 1, 2 and 4 threads, the CSV writer, and an evolution run to its steady population. Every
// figure is printed as soon as it is measured.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <chrono>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <thread>
#include <string>

#include "compiler/translate.h"
#include "editor/translation_progress.h"
#include "evolution/mutant_species.h"
#include "model/mutation_fields.h"
#include "model/network.h"
#include "model/text.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"
#include "reference_tick.h"
#include "simulation/creature_rows.h"
#include "simulation/simulation.h"
#include "simulation/world_file.h"
#include "species/species_library.h"
#include "toolkit/info.h"
#include "toolkit/keys.h"
#include "world/world.h"

using namespace quorb;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long residentKilobytes() {
  long pages = 0, resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

template <class T>
T* append(T*& head) {
  return endOfList(head) = allocate<T>();
}

void item(STAMMZ s, ARTEN art, const char* name, int16_t x, int16_t y, int16_t from = 0, int16_t to = 359) {
  IOZ i = append(s->SENSOREN);
  i->ART = art;
  i->NAME = name;
  i->X = x;
  i->Y = y;
  i->AWINKEL = from;
  i->EWINKEL = to;
}

void arrow(int16_t x, int16_t y, int16_t xe, int16_t ye, bool exciting = true) {
  PFEILZ a = append(quorbbib().EDITIERE.PFEILE);
  a->XANFANG = x;
  a->YANFANG = y;
  a->XENDE = xe;
  a->YENDE = ye;
  a->ANREGEND = exciting;
}

void neurode(uint8_t threshold, int16_t x, int16_t y) {
  NEURODZ n = append(quorbbib().EDITIERE.NEURODEN);
  n->SCHWELLWERT = threshold;
  n->X = x;
  n->Y = y;
}

STAMMZ newSpecies(const char* name) {
  quorbbib().PICKVA.QUORB = name;
  EDITINST();
  return quorbbib().EDITIERE.STAMM;
}

void eyesAndMotors(STAMMZ s) {
  item(s, ARTEN::DIODE, "AUGELINKS", 0, 0, 350, 90);
  item(s, ARTEN::DIODE, "AUGERECHTS", 0, 4, 270, 10);
  item(s, ARTEN::MOTOR, "LINKS", 4, 0);
  item(s, ARTEN::MOTOR, "RECHTS", 4, 4);
}

// Two eyes wired straight to the opposite motors: no neurodes (program 00 04 ff).
STAMMZ plainVehicle() {
  STAMMZ s = newSpecies("FAHRZEUG");
  eyesAndMotors(s);
  arrow(0, 0, 4, 4);
  arrow(0, 4, 4, 0);
  UBERSETZE();
  return s;
}

// The loving vehicle: each motor runs from a neurode of threshold 0 that its eye inhibits.
STAMMZ seeker(const char* name = "SUCHER") {
  STAMMZ s = newSpecies(name);
  eyesAndMotors(s);
  neurode(0, 2, 0);
  neurode(0, 2, 4);
  arrow(0, 0, 2, 0, false);
  arrow(0, 4, 2, 4, false);
  arrow(2, 0, 4, 0);
  arrow(2, 4, 4, 4);
  UBERSETZE();
  return s;
}

// A lamp that is always lit (from a neurode of threshold 0) and an eye all round driving a motor.
STAMMZ lampCarrier() {
  STAMMZ s = newSpecies("LEUCHTER");
  item(s, ARTEN::DIODE, "AUGE", 0, 0);
  item(s, ARTEN::MOTOR, "RECHTS", 2, 0);
  item(s, ARTEN::LICH, "LAMPE", 2, 2);
  neurode(0, 0, 2);
  arrow(0, 0, 2, 0);
  arrow(0, 2, 2, 2);
  UBERSETZE();
  return s;
}

void populate(sim::Simulation& world, STAMMZ s, int creatures, int lamps, int spread = 2000) {
  std::mt19937 random(1994);
  for (int i = 0; i < lamps; ++i)
    world.placeLamp(static_cast<int16_t>(random() % 2001), static_cast<int16_t>(random() % 1001));
  const int left = (2000 - spread) / 2, top = std::max(0, (1000 - spread) / 2);
  for (int i = 0; i < creatures; ++i)
    world.placeCreature(s, static_cast<int16_t>(left + random() % (spread + 1)),
                        static_cast<int16_t>(top + random() % (std::min(spread, 1000) + 1)),
                        static_cast<int16_t>(random() % 360), 1'000'000);
}

// Seconds per tick of the core, and of the reference loop from the same start, and whether both
// ended in the same state.
struct TickFigures {
  double core = 0, reference = 0;
  bool identical = false;
};

TickFigures measureTicks(STAMMZ s, int creatures, int lamps, int ticks, int spread = 2000) {
  sim::Simulation world;
  world.setThreads(1);
  populate(world, s, creatures, lamps, spread);
  bench::ReferenceWorld reference(world);
  // In turns of a few ticks each, so that other work on the machine weighs on both alike.
  TickFigures f;
  constexpr int TURN = 5;
  for (int done = 0; done < ticks; done += TURN) {
    Clock::time_point start = Clock::now();
    for (int t = 0; t < TURN; ++t) world.step();
    f.core += since(start);
    start = Clock::now();
    for (int t = 0; t < TURN; ++t) reference.step();
    f.reference += since(start);
  }
  const int done = (ticks + TURN - 1) / TURN * TURN;
  f.core /= done;
  f.reference /= done;
  f.identical = reference.sameAs(world);
  return f;
}

int ticksFor(int creatures) { return std::max(10, 3'000'000 / creatures); }

void loading() {
  const std::filesystem::path directory = std::filesystem::temp_directory_path() / ("quorb-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::filesystem::path file = directory / "WELT.WLT";
  {
    std::ofstream out(file);
    std::mt19937 random(7);
    for (int i = 0; i < 65535; ++i) out << "quorb FAHRZEUG " << random() % 2001 << ' ' << random() % 1001 << ' ' << random() % 360 << '\n';
  }
  const Heap& heap = machine().heap;
  const uint32_t freeBefore = heap.memAvail();
  const long residentBefore = residentKilobytes();
  sim::Simulation world;
  Clock::time_point start = Clock::now();
  const sim::WorldMade made = sim::loadWorldFile(world, file.string());
  const double load = since(start);
  const long resident = residentKilobytes() - residentBefore;
  std::printf("memory: %zu two-eyed vehicles loaded from a world file in %.3f s (goal <= 1 s)%s\n", world.creatureCount(),
              load, made.problem.none() ? "" : (" - refused: " + made.problem.message()).c_str());
  std::printf("memory: %.0f modelled bytes and %.0f bytes of resident set per vehicle (goal <= 1 KB); heap %u MB\n",
              double(freeBefore - heap.memAvail()) / world.creatureCount(), resident * 1024.0 / world.creatureCount(),
              heap.size() >> 20);
  start = Clock::now();
  for (int t = 0; t < 10; ++t) world.step();
  std::printf("memory: 10 ticks of them in %.3f s\n", since(start));
  // Every number taken but the one given back, the last: it is found again after the others.
  const STAMMZ vehicle = world.creature(0).species->species;
  constexpr int REPLACED = 1000;
  double placing = 0;
  for (int i = 0; i < REPLACED; ++i) {
    world.removeCreature(world.creatureCount() - 1);
    start = Clock::now();
    world.placeCreature(vehicle, 1000, 500, 0);
    placing += since(start);
  }
  std::printf("memory: a creature placed with the other 65,534 numbers taken: %.2f us\n", placing / REPLACED * 1e6);
  start = Clock::now();
  world.clear();
  std::printf("memory: cleared in %.3f s (goal <= 0.2 s)\n", since(start));
  std::filesystem::remove_all(directory);
}

// A mutant as evolution makes it of a parent with an input byte: its bit item has a byte record
// of its own in BYTEHANDLE.
STAMMZ byteMutant(QUORBBIB& q, STAMMZ parent) {
  STAMMZ copy = newSpeciesRecord(NAMEN());
  copy->SENSOREN = allocate<IOTEXT>();
  copy->SENSOREN->ART = ARTEN::BYT;
  copy->SENSOREN->NAME = "0EIN";
  copy->SENSOREN->BYTEHAND = pushFront(q.BYTEHANDLE, allocate<BYTETYP>());
  return makeMutantSpecies(q, machine().files, parent, copy);
}

// Seconds per call of `action`, over `calls` calls.
template <class Action>
double perCall(int calls, Action action) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < calls; ++i) action();
  return since(start) / calls;
}

// What the user does to a library of mutants: an earlier version of the edited species removed as
// a creature file is loaded (LOSCHUNNOTIG), the Info box opened and closed (INFOH), and the newest
// species renamed to the name of the oldest and back.
void libraryUserActions(QUORBBIB& q, ScriptedHost& host, const std::deque<STAMMZ>& living, std::size_t size) {
  static double first[3] = {};
  constexpr int CALLS = 2000;
  const double removal = perCall(CALLS, [&] {
    linkSpecies(q, newSpeciesRecord(q.PICKVA.QUORB));
    LOSCHUNNOTIG();
  });
  for (int i = 0; i < CALLS; ++i) host.key(key::ENTER);
  const double info = perCall(CALLS, INFOH);
  const STAMMZ newest = living.back();
  const NAMEN own = newest->NAME, shared = living.front()->NAME;
  const double rename = perCall(CALLS, [&] {
    renameSpecies(q, newest, shared);
    renameSpecies(q, newest, own);
  });
  if (first[0] == 0) first[0] = removal, first[1] = info, first[2] = rename;
  std::printf("library: %5zu species: an earlier version of the edited species removed (LOSCHUNNOTIG) in %.2f us, "
              "%.2f x the time at 1,000; the Info box (its species counted) in %.2f us, %.2f x; the newest species "
              "renamed to the oldest's name and back in %.2f us, %.2f x\n",
              size, removal * 1e6, removal / first[0], info * 1e6, info / first[1], rename * 1e6, rename / first[2]);
}

// The edited species made a program (the kind dialog, then LOSCHUNNOTIG) in a library of its own of
// 1,000 to 60,000 species, each with a creature in the world: every other species goes, with it.
void programAlone() {
  double first = 0;
  for (const int size : {1000, 10000, 60000}) {
    QUORBBIB own;
    for (int i = 0; i < size; ++i) {
      const STAMMZ s = linkSpecies(own, newSpeciesRecord("ART" + std::to_string(i)));
      pushFront(own.POSITION, allocate<POSITIONSBIBLIOTHEK>())->NAME = s->NAME;
    }
    newSpecies("PROGRAMM")->QUORBART = false;
    const double removal = perCall(1, LOSCHUNNOTIG);
    if (first == 0) first = removal;
    std::printf("library: %5d species with a creature each: all but the edited one, made a program, removed in %.2f ms, "
                "%.2f x the time at 1,000 (%.0f x the species)%s\n", size, removal * 1e3, removal / first, size / 1000.0,
                own.STAMM->WEITER == nullptr && own.POSITION == nullptr ? "" : " - NOT ALL REMOVED");
  }
}

// Mutant species made and lost in a library of 1,000 to 60,000 species, as an evolving world makes
// and loses them: each new name looked up, each extinct species unlinked with its byte record and
// its parent found; and a creature of the species linked first made again from it (STERBE).
void library(STAMMZ parent, ScriptedHost& host) {
  QUORBBIB& q = quorbbib();
  std::deque<STAMMZ> living;
  double firstEvent = 0, firstRebirth = 0, firstInput = 0;
  for (const std::size_t size : {1000u, 10000u, 60000u}) {
    while (living.size() < size) living.push_back(byteMutant(q, parent));
    constexpr int ROUNDS = 20000;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < ROUNDS; ++i) {
      removeExtinct(q, living.front());
      living.pop_front();
      living.push_back(byteMutant(q, parent));
    }
    const double event = since(start) / ROUNDS;
    POSITZ creature = pushFront(q.POSITION, allocate<POSITIONSBIBLIOTHEK>());
    creature->NAME = living.front()->NAME;
    constexpr int REBIRTHS = 2000;
    start = Clock::now();
    for (int i = 0; i < REBIRTHS; ++i) STERBE(q, creature->NAME, 0, 0, false);
    const double rebirth = since(start) / REBIRTHS;
    takeDownWhere(q, [](const POSITIONSBIBLIOTHEK&) { return true; });
    // An input byte of a world file's input line, set by its name: one the mutants' bytes have not.
    double input = 0;
    {
      sim::Simulation world;
      constexpr int INPUTS = 2000;
      start = Clock::now();
      for (int i = 0; i < INPUTS; ++i) world.setInputByte(NAMEN("TASTE"), static_cast<uint8_t>(i));
      input = since(start) / INPUTS;
    }
    if (firstEvent == 0) firstEvent = event, firstRebirth = rebirth, firstInput = input;
    // What one look-up of a free name costs by a walk over the library, as mutants' names were
    // looked up before.
    const Clock::time_point walkStart = Clock::now();
    std::size_t taken = 0;
    for (STAMMZ s = q.STAMM; s != nullptr; s = s->WEITER) taken += GLEICH(s->NAME.view().substr(0, 8), "EVQRB0");
    const double walk = since(walkStart);
    std::printf("library: %5zu species: a mutant species made and an extinct one removed in %.2f us, %.2f x the time "
                "at 1,000; a creature of the oldest made again in %.2f us, %.2f x; an input byte set by name in "
                "%.2f us, %.2f x; a free name looked up by a walk over the library: %.0f us (%zu found)\n",
                size, event * 1e6, event / firstEvent, rebirth * 1e6, rebirth / firstRebirth, input * 1e6,
                input / firstInput, walk * 1e6, taken);
    libraryUserActions(q, host, living, size);
  }
  for (const STAMMZ s : living) removeExtinct(q, s);
}

// A death a tick in worlds of 1,000 / 10,000 / 65,535 vehicles, each followed by a new creature
// placed: the part of the tick in world order (where the dead are taken out), and a creature removed
// by hand (F5) with a new one placed, against the same at 1,000.
void deaths(STAMMZ s) {
  double first[2] = {};
  for (const int n : {1000, 10000, 65535}) {
    sim::Simulation world;
    world.setThreads(1);
    populate(world, s, n, 10);
    std::mt19937 random(7);
    constexpr int TICKS = 300, REMOVALS = 3000;
    const auto replace = [&] { world.placeCreature(s, static_cast<int16_t>(random() % 2001), static_cast<int16_t>(random() % 1001), 0, 1'000'000); };
    world.step();
    double before = world.tickTimes().inOrder;
    for (int t = 0; t < TICKS; ++t) world.step();
    const double quiet = (world.tickTimes().inOrder - before) / TICKS;
    before = world.tickTimes().inOrder;
    for (int t = 0; t < TICKS; ++t) {
      world.creature(random() % world.creatureCount()).record->ENERGIE = std::numeric_limits<int32_t>::min() / 2;
      world.step();
      replace();
    }
    const double dying = (world.tickTimes().inOrder - before) / TICKS;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < REMOVALS; ++i) {
      world.removeCreature(random() % world.creatureCount());
      replace();
    }
    const double removal = since(start) / REMOVALS;
    if (first[0] == 0) first[0] = dying, first[1] = removal;
    std::printf("deaths: %5d vehicles: the tick's part in world order with one death %.2f us (%.2f us without), %.2f x "
                "the time at 1,000; a creature removed by hand and one placed %.2f us, %.2f x (%zu creatures at the end)\n",
                n, dying * 1e6, quiet * 1e6, dying / first[0], removal * 1e6, removal / first[1], world.creatureCount());
  }
}

void reportTicks(int creatures, const char* kind, int lamps, const TickFigures& f, const std::string& more = {}) {
  std::printf("tick: %5d vehicles %s, %2d lamp%s: %6.2f M creature-ticks/s; reference loop %6.2f M: %.2f x its time, %s%s\n",
              creatures, kind, lamps, lamps == 1 ? " " : "s", creatures / f.core / 1e6, creatures / f.reference / 1e6,
              f.core / f.reference, f.identical ? "bit-identical" : "DIFFERENT", more.c_str());
}

void ticks(STAMMZ plain, STAMMZ withNeurodes) {
  for (const auto& [name, s] : {std::pair{"without neurodes", plain}, std::pair{"with 2 neurodes", withNeurodes}}) {
    double previous = 0;
    for (const int n : {1000, 10000, 32768, 65535}) {
      const TickFigures f = measureTicks(s, n, 10, ticksFor(n));
      reportTicks(n, name, 10, f, n == 65535 ? ", " + std::to_string(f.core / previous).substr(0, 4) + " x the time of 32,768" : "");
      previous = f.core;
    }
  }
  // Most of a tick is the light of each lamp on each creature: with one lamp, what a creature costs besides.
  reportTicks(1000, "without neurodes", 1, measureTicks(plain, 1000, 1, 10 * ticksFor(1000)));
}

// The time per tick of 65,535 against 32,768 vehicles on one core, in rounds that take turns between
// the two worlds, so that other work on the machine weighs on both alike: the ratio of the least
// times of five-tick turns (the machine's own cost) and the range of the rounds' ratios.
void scaling(STAMMZ s) {
  constexpr int SIZES[] = {32768, 65535}, ROUNDS = 5, TURNS = 4, TURN = 5;
  double least[2] = {1e9, 1e9};
  double lowest = 1e9, highest = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    double roundLeast[2] = {1e9, 1e9};
    for (int k = 0; k < 2; ++k) {
      sim::Simulation world;
      world.setThreads(1);
      populate(world, s, SIZES[k], 10);
      for (int t = 0; t < TURNS; ++t) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < TURN; ++i) world.step();
        roundLeast[k] = std::min(roundLeast[k], since(start) / TURN);
      }
      least[k] = std::min(least[k], roundLeast[k]);
    }
    lowest = std::min(lowest, roundLeast[1] / roundLeast[0]);
    highest = std::max(highest, roundLeast[1] / roundLeast[0]);
  }
  std::printf("tick: 65,535 against 32,768 vehicles, in turns: %.2f x the time per tick (least times %.1f and %.1f ms; "
              "%.2f-%.2f x over %d rounds; goal <= 2.2 x)\n", least[1] / least[0], least[1] * 1e3, least[0] * 1e3, lowest,
              highest, ROUNDS);
}

// Carriers spread over a square of side `side` from the origin, the world's bounds set to it.
void populateSquare(sim::Simulation& world, STAMMZ s, int creatures, int side) {
  MUTATIONSTYP& m = quorbbib().MUTATIONVAR;
  m.GRENZELINKS = m.GRENZEOBEN = 0;
  m.GRENZERECHTS = m.GRENZEUNTEN = static_cast<int16_t>(side);
  std::mt19937 random(1994);
  for (int i = 0; i < creatures; ++i)
    world.placeCreature(s, static_cast<int16_t>(random() % (side + 1)), static_cast<int16_t>(random() % (side + 1)),
                        static_cast<int16_t>(random() % 360), 1'000'000);
}

// What a world of carriers ends as: every creature's position, heading, light and energy.
std::vector<double> carriersState(const sim::Simulation& world) {
  std::vector<double> state;
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const sim::Creature& c = world.creature(i);
    for (const double v : {c.x, c.y, double(c.heading), c.light, double(c.record->ENERGIE)}) state.push_back(v);
  }
  return state;
}

// Carriers at a constant density, in squares of growing side: the least time of five-tick turns
// over a few rounds (each a world of each size in turn, so that other work on the machine weighs on
// each alike), and one world of each size run with every lamp looked at, which must end the same.
void carriersAtDensity(STAMMZ s) {
  constexpr std::pair<int, int> SIZES[] = {{2000, 16000}, {4000, 22627}, {8000, 32000}};
  constexpr int ROUNDS = 3, TURNS = 3, TURN = 5, PLAIN_TICKS = 10;
  double least[std::size(SIZES)] = {1e9, 1e9, 1e9};
  for (int round = 0; round < ROUNDS; ++round) {
    for (std::size_t k = 0; k < std::size(SIZES); ++k) {
      sim::Simulation world;
      world.setThreads(1);
      populateSquare(world, s, SIZES[k].first, SIZES[k].second);
      world.step();
      for (int t = 0; t < TURNS; ++t) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < TURN; ++i) world.step();
        least[k] = std::min(least[k], since(start) / TURN);
      }
    }
  }
  double previousPlain = 0;
  for (std::size_t k = 0; k < std::size(SIZES); ++k) {
    const auto [creatures, side] = SIZES[k];
    std::vector<double> ends[2];
    double plain = 0;
    for (const bool everyLamp : {false, true}) {
      sim::Simulation world;
      world.setThreads(1);
      if (everyLamp) world.setPlainLightUpTo(std::numeric_limits<std::size_t>::max());
      populateSquare(world, s, creatures, side);
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < PLAIN_TICKS; ++i) world.step();
      plain = since(start) / PLAIN_TICKS;
      ends[everyLamp] = carriersState(world);
    }
    std::printf("tick: %d lamp carriers in a square of side %d (about 25 lamps in reach of each): %.2f ms a tick%s; "
                "every lamp looked at: %.1f ms%s; %s\n", creatures, side, least[k] * 1e3,
                k == 0 ? "" : (", " + std::to_string(least[k] / least[k - 1]).substr(0, 4) + " x the time of half as many (goal <= 2.2 x)").c_str(),
                plain * 1e3, k == 0 ? "" : (", " + std::to_string(plain / previousPlain).substr(0, 4) + " x").c_str(),
                ends[0] == ends[1] ? "the same world" : "A DIFFERENT WORLD");
    previousPlain = plain;
  }
}

void lampCarriers(STAMMZ s) {
  // Within 700 x 700 units every creature is in range of every other.
  const TickFigures f = measureTicks(s, 1000, 0, 100, 700);
  std::printf("tick: 1,000 lamp carriers seeing each other: %.1f ticks/s; reference loop %.1f: %.2f x its time, %s\n",
              1 / f.core, 1 / f.reference, f.core / f.reference, f.identical ? "bit-identical" : "DIFFERENT");
  const MUTATIONSTYP kept = quorbbib().MUTATIONVAR;
  carriersAtDensity(s);
  quorbbib().MUTATIONVAR = kept;
}

std::vector<int64_t> stateOf(const sim::Simulation& world) {
  std::vector<int64_t> state;
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const POSITIONSBIBLIOTHEK& r = *world.creature(i).record;
    for (const int64_t v : {int64_t{r.X}, int64_t{r.Y}, int64_t{r.WINKEL}, int64_t{r.ENERGIE}}) state.push_back(v);
  }
  return state;
}

// The time each thread of the process ran on a core (spinning at a barrier too) and waited, ready
// to run, for one: the kernel's schedstat, in seconds, by thread.
struct CoreTime {
  double ran = 0, waited = 0;
};

std::map<std::string, CoreTime> coreTimes() {
  std::map<std::string, CoreTime> times;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    CoreTime t;
    if (in >> t.ran >> t.waited) times[task.path().filename().string()] = {t.ran / 1e9, t.waited / 1e9};
  }
  return times;
}

// What the threads alive at the end used since `before`; a thread that began since counts whole.
CoreTime usedSince(const std::map<std::string, CoreTime>& before) {
  CoreTime used;
  for (const auto& [task, now] : coreTimes()) {
    const auto then = before.find(task);
    used.ran += now.ran - (then == before.end() ? 0 : then->second.ran);
    used.waited += now.waited - (then == before.end() ? 0 : then->second.waited);
  }
  return used;
}

// What one number of threads did in its turns: each turn's time per tick, and per tick the parts of
// the tick and what its threads ran and waited for a core.
struct ThreadTurns {
  std::vector<double> seconds;
  sim::Simulation::TickTimes parts;
  CoreTime used;
};

// A turn of `ticks` measured ticks on `threads` threads, after one that is not: the switch from
// another number moves the creatures' data between the cores' caches, which a world that keeps its
// threads does not pay.
void turn(sim::Simulation& world, unsigned threads, int ticks, ThreadTurns* into) {
  world.setThreads(threads);
  world.step();
  const auto before = coreTimes();
  const sim::Simulation::TickTimes parts = world.tickTimes();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < ticks; ++i) world.step();
  if (into == nullptr) return;
  into->seconds.push_back(since(start) / ticks);
  const CoreTime used = usedSince(before);
  into->used.ran += used.ran / ticks;
  into->used.waited += used.waited / ticks;
  const sim::Simulation::TickTimes& after = world.tickTimes();
  into->parts.sensing += (after.sensing - parts.sensing) / ticks;
  into->parts.acting += (after.acting - parts.acting) / ticks;
  into->parts.inOrder += (after.inOrder - parts.inOrder) / ticks;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }

void reportThreads(unsigned threads, const ThreadTurns& one, const ThreadTurns& these, const char* same) {
  std::vector<double> ratios;
  for (std::size_t t = 0; t < these.seconds.size(); ++t) ratios.push_back(one.seconds[t] / these.seconds[t]);
  const auto [least, most] = std::minmax_element(these.seconds.begin(), these.seconds.end());
  const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
  const std::size_t turns = these.seconds.size();
  std::printf("threads: %u: 65,535 vehicles at %.1f ticks/s, %.2f x one thread (turn by turn: median %.2f x, %.2f-%.2f x)%s; "
              "a tick %.1f ms (turns %.1f-%.1f): sensing %.1f, acting %.1f, in order %.1f; its threads ran %.1f ms and "
              "waited %.1f ms for a core\n", threads, 1 / mean(these.seconds), mean(one.seconds) / mean(these.seconds),
              median(ratios), *lowest, *highest, same, mean(these.seconds) * 1e3, *least * 1e3, *most * 1e3,
              these.parts.sensing / turns * 1e3, these.parts.acting / turns * 1e3, these.parts.inOrder / turns * 1e3,
              these.used.ran / turns * 1e3, these.used.waited / turns * 1e3);
}

// One world run in rounds of a turn on 1, 2 and 4 threads each, so that other work on the machine
// weighs on each alike (a first round unmeasured: the threads started, the lists of a tick grown);
// it must end as the same world run on one thread. The ratio of the mean times per tick, and the
// median of the turns' own ratios (each turn against the one-thread turn of its round).
void threads(STAMMZ s) {
  constexpr unsigned COUNTS[] = {1, 2, 4};
  constexpr int ROUNDS = 20, TICKS = 10;
  ThreadTurns turns[std::size(COUNTS)];
  std::vector<int64_t> turned;
  {
    sim::Simulation world;
    populate(world, s, 65535, 10);
    for (int round = -1; round < ROUNDS; ++round)
      for (std::size_t k = 0; k < std::size(COUNTS); ++k) turn(world, COUNTS[k], TICKS, round < 0 ? nullptr : &turns[k]);
    turned = stateOf(world);
  }
  sim::Simulation world;
  world.setThreads(1);
  populate(world, s, 65535, 10);
  for (std::size_t i = 0; i < (ROUNDS + 1) * std::size(COUNTS) * (TICKS + 1); ++i) world.step();
  const char* same = stateOf(world) == turned ? ", the same world as on one" : ", A DIFFERENT WORLD";
  for (std::size_t k = 0; k < std::size(COUNTS); ++k) reportThreads(COUNTS[k], turns[0], turns[k], k == 0 ? "" : same);
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("threads: %d rounds of %d ticks on each count; %u cores for this process, load average %.1f; sensing, "
              "firing and acting on itself run on them\n", ROUNDS, TICKS, sim::TickThreads::cores(), load[0]);
}

void csv(STAMMZ s) {
  sim::Simulation world;
  populate(world, s, 10000, 0);
  std::FILE* sink = std::fopen("/dev/null", "w");
  const Clock::time_point start = Clock::now();
  {
    sim::CreatureRows rows(sink);
    for (uint32_t t = 0; t < 500; ++t)
      for (std::size_t i = 0; i < world.creatureCount(); ++i) rows.row(t, *world.creature(i).record);
  }
  std::printf("csv: %.1f M creature rows/s through the buffered writer (goal >= 20 M)\n", 5e6 / since(start) / 1e6);
  std::fclose(sink);
}

// Seekers round five lamps of the start power 1,000, dividing and mutating, until their number
// settles; as qrbtool sim runs it: a world file that names no setting but EVOLUTIONSART and gives
// the creatures no energy (so they get ABWANNTEILEN div 2), beside the seekers' creature file, from
// which the world reads the network it mutates.
void evolution(int ticks) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path() / ("quorb-evolution-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  {
    QUORBBIB own;
    seeker("LIEBE");
    const std::vector<uint8_t> bytes = creatureFileBytes();
    std::ofstream(directory / "LIEBE.QRB", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
  }
  {
    std::ofstream out(directory / "WELT.WLT");
    out << "zufall 1994\nwert EVOLUTIONSART 1\n";
    for (int l = 0; l < 5; ++l) out << "lampe " << 200 + 400 * l << " 500\n";
    std::mt19937 random(1994);
    for (int i = 0; i < 200; ++i) out << "quorb LIEBE " << random() % 2001 << ' ' << random() % 1001 << ' ' << random() % 360 << '\n';
  }
  quorbbib().MAXEVQRB = 1;
  const Heap& heap = machine().heap;
  sim::Simulation world;
  const sim::WorldMade made = sim::loadWorldFile(world, (directory / "WELT.WLT").string());
  std::filesystem::remove_all(directory);
  if (!made.problem.none()) {
    std::printf("evolution: the world file is refused: %s\n", made.problem.message().c_str());
    return;
  }
  long births = 0, deaths = 0, lastBirths = 0, lastDeaths = 0;
  std::size_t most = 0;
  uint32_t leastFree = heap.memAvail();
  const int part = ticks / 10;
  Clock::time_point start = Clock::now(), lastPart = start;
  for (int t = 1; t <= ticks; ++t) {
    world.step();
    for (const sim::Event& e : world.events()) {
      births += e.kind == sim::Event::Kind::BIRTH;
      deaths += e.kind == sim::Event::Kind::DEATH;
    }
    most = std::max(most, world.creatureCount());
    leastFree = std::min(leastFree, heap.memAvail());
    if (t % part != 0) continue;
    const double seconds = since(lastPart);
    std::printf("evolution: tick %6d: %5zu creatures, %4zu species; %.2f births and %.2f deaths a tick; %.0f ticks/s\n", t,
                world.creatureCount(), world.speciesCounts().size(), double(births - lastBirths) / part,
                double(deaths - lastDeaths) / part, part / seconds);
    lastBirths = births;
    lastDeaths = deaths;
    lastPart = Clock::now();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("evolution: %d ticks in %.1f s; %ld births, %ld deaths; at most %zu creatures; peak modelled heap %u KB "
              "of %u MB; resident set at the end %ld MB (the process's peak %ld MB)\n", ticks, since(start), births, deaths, most,
              (heap.size() - leastFree) >> 10, heap.size() >> 20, residentKilobytes() / 1024, usage.ru_maxrss / 1024);
}

}  // namespace

// Without arguments every part runs; otherwise the parts named (memory, library, deaths, tick,
// scaling, carriers, threads, csv, evolution).
int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const auto wanted = [&](const char* part) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == part) return true;
    return false;
  };
  ScriptedHost host;
  const HeapSetting heap = machineHeapSize();
  Machine machine(host, heap.bytes);
  QUORBBIB state;
  setMutationStartValues(state.MUTATIONVAR);
  const STAMMZ plain = plainVehicle();
  const STAMMZ loving = seeker();
  const STAMMZ carrier = lampCarrier();
  if (wanted("memory")) loading();
  if (wanted("library")) {
    library(plain, host);
    programAlone();
  }
  if (wanted("deaths")) deaths(plain);
  if (wanted("tick")) ticks(plain, loving);
  if (wanted("scaling")) scaling(plain);
  if (wanted("carriers")) lampCarriers(carrier);
  if (wanted("threads")) threads(plain);
  if (wanted("csv")) csv(plain);
  if (wanted("evolution")) evolution(100'000);
  return 0;
}
