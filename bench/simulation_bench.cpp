// Headless ticks of the simulation: 1,000 and 2,000 two-eyed vehicles among 10 fixed lamps
// (goals: 1,000,000 creature-ticks per second, at most 2.2 times the time for twice the creatures),
// and 1,000 creatures that each carry a lit lamp and see every other (goal: 50 ticks per second).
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
  T** tail = &head;
  while (*tail != nullptr) tail = &(*tail)->WEITER;
  *tail = allocate<T>();
  return *tail;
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
