// Headless ticks of the simulation: 1,000 and 2,000 two-eyed vehicles among 10 fixed lamps
// (goals: 1,000,000 creature-ticks per second, at most 2.2 times the time for twice the creatures),
// and 1,000 creatures that each carry a lit lamp and see every other (goal: 50 ticks per second);
// and an evolution run of 100,000 ticks from 50 creatures of one species round a lamp, dividing and
// mutating on the program's own 16 MB heap, with its peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "compiler/translate.h"
#include "editor/translation_progress.h"
#include "model/mutation_fields.h"
#include "species/species_library.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"
#include "simulation/simulation.h"

using namespace quorb;

namespace {

template <class T>
T* append(T*& head) {
  return endOfList(head) = allocate<T>();
}

IOZ item(STAMMZ s, ARTEN art, const char* name, int16_t x, int16_t y, int16_t from = 0, int16_t to = 359) {
  IOZ i = append(s->SENSOREN);
  i->ART = art;
  i->NAME = name;
  i->X = x;
  i->Y = y;
  i->AWINKEL = from;
  i->EWINKEL = to;
  return i;
}

void arrow(int16_t x, int16_t y, int16_t xe, int16_t ye) {
  PFEILZ a = append(quorbbib().EDITIERE.PFEILE);
  a->XANFANG = x;
  a->YANFANG = y;
  a->XENDE = xe;
  a->YENDE = ye;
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

// Two eyes looking front-left and front-right, each driving the opposite motor.
STAMMZ vehicle() {
  STAMMZ s = newSpecies("FAHRZEUG");
  item(s, ARTEN::DIODE, "AUGELINKS", 0, 0, 350, 90);
  item(s, ARTEN::DIODE, "AUGERECHTS", 0, 4, 270, 10);
  item(s, ARTEN::MOTOR, "LINKS", 4, 0);
  item(s, ARTEN::MOTOR, "RECHTS", 4, 4);
  arrow(0, 0, 4, 4);
  arrow(0, 4, 4, 0);
  UBERSETZE();
  return s;
}

// A lamp that is always lit (from a neurode of threshold 0) and an eye all round driving a motor.
STAMMZ lampBearer() {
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

// A diode feeding two neurodes in a row, which drive the left motor; the right motor is not fed. The
// second neurode needs two inputs, so the creature stands until mutations change it. It carries no
// lamp (new lamps are off in the start values), so creatures see only the fixed lamps.
STAMMZ beetle() {
  STAMMZ s = newSpecies("KAEFER");
  item(s, ARTEN::DIODE, "AUGE", 0, 2, 180, 0);
  item(s, ARTEN::MOTOR, "LINKS", 6, 1);
  item(s, ARTEN::MOTOR, "RECHTS", 6, 3);
  neurode(1, 2, 2);
  neurode(2, 4, 2);
  arrow(0, 2, 2, 2);
  arrow(2, 2, 4, 2);
  arrow(4, 2, 6, 1);
  UBERSETZE();
  return s;
}

void evolution(int ticks) {
  QUORBBIB& q = quorbbib();
  MUTATIONSTYP& m = q.MUTATIONVAR;
  m.EVOLUTIONSART = 1;
  m.ABWANNTEILEN = 2000;
  m.ENERGIEVERLOREN = 90;  // only near the lamp does a creature gain more than it loses
  m.VERANDHAUFIG = 4;
  q.MAXEVQRB = 1;
  const Heap& heap = machine().heap;
  sim::Simulation world;
  world.seed(1994);
  std::mt19937 random(1994);
  world.placeLamp(1000, 500);
  const STAMMZ s = beetle();
  for (int i = 0; i < 50; ++i)
    world.placeCreature(s, static_cast<int16_t>(970 + random() % 61), static_cast<int16_t>(470 + random() % 61),
                        static_cast<int16_t>(random() % 360), 1000);
  uint32_t leastFree = heap.memAvail();
  std::size_t mostCreatures = 0, mostSpecies = 0, births = 0, mutants = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int t = 1; t <= ticks; ++t) {
    world.step();
    for (const sim::Event& e : world.events()) {
      births += e.kind == sim::Event::Kind::BIRTH;
      mutants += e.kind == sim::Event::Kind::MUTATION;
    }
    leastFree = std::min(leastFree, heap.memAvail());
    mostCreatures = std::max(mostCreatures, world.creatureCount());
    mostSpecies = std::max(mostSpecies, static_cast<std::size_t>(countList(q.STAMM)));
    if (t % (ticks / 5) == 0)
      std::printf("evolution: tick %6d: %5zu creatures, %4d species, %7u heap bytes in use\n", t, world.creatureCount(),
                  countList(q.STAMM), heap.size() - heap.memAvail());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("evolution: %d ticks from 50 creatures: %.0f ticks/s; %zu births, %zu mutants; at most %zu creatures and "
              "%zu species\n", ticks, ticks / seconds, births, mutants, mostCreatures, mostSpecies);
  std::printf("evolution: peak modelled heap %u of %u bytes, peak resident set %ld KB\n", heap.size() - leastFree,
              heap.size(), usage.ru_maxrss);
}

double secondsFor(sim::Simulation& world, int ticks) {
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < ticks; ++t) world.step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per tick for `creatures` vehicles among 10 lamps.
double vehicles(int creatures, int ticks) {
  sim::Simulation world;
  std::mt19937 random(1994);
  for (int i = 0; i < 10; ++i)
    world.placeLamp(static_cast<int16_t>(random() % 2001), static_cast<int16_t>(random() % 1001));
  const STAMMZ s = vehicle();
  for (int i = 0; i < creatures; ++i)
    world.placeCreature(s, static_cast<int16_t>(random() % 2001), static_cast<int16_t>(random() % 1001),
                        static_cast<int16_t>(random() % 360));
  return secondsFor(world, ticks) / ticks;
}

double lampBearers(int creatures, int ticks) {
  sim::Simulation world;
  std::mt19937 random(1994);
  const STAMMZ s = lampBearer();
  // Within 700 x 700 units every creature is in range of every other.
  for (int i = 0; i < creatures; ++i)
    world.placeCreature(s, static_cast<int16_t>(650 + random() % 700), static_cast<int16_t>(150 + random() % 700),
                        static_cast<int16_t>(random() % 360));
  return secondsFor(world, ticks) / ticks;
}

}  // namespace

int main() {
  ScriptedHost host;
  {
    // The program's own heap: where it is full, divisions fail, as on the F5 screen.
    Machine machine(host);
    QUORBBIB state;
    setMutationStartValues(state.MUTATIONVAR);
    evolution(100'000);
  }
  // Each vehicle's wire table is what VARIABL builds from the program's first bytes: 256 blocks.
  Machine machine(host, 1u << 31);
  QUORBBIB state;
  setMutationStartValues(state.MUTATIONVAR);
  const double thousand = vehicles(1000, 1000);
  const double twoThousand = vehicles(2000, 1000);
  std::printf("simulation: 1,000 vehicles, 10 lamps: %.0f creature-ticks/s (goal 1,000,000)\n", 1000 / thousand);
  std::printf("simulation: 2,000 vehicles, 10 lamps: %.0f creature-ticks/s, %.2f x the time of 1,000 (goal <= 2.2)\n",
              2000 / twoThousand, twoThousand / thousand);
  const double bearers = lampBearers(1000, 100);
  std::printf("simulation: 1,000 lamp bearers seeing each other: %.1f ticks/s (goal 50)\n", 1 / bearers);
  return 0;
}
