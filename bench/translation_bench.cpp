// What UBERSETZE costs on large networks, against the literal single-pass translation that walks the
// whole arrow list for every neurode and inserts each input in place.
//
// usage: translation_bench [--reference-up-to N] [--repeat K] [--scattered]
//
// Networks of 1,000 to 20,000 neurodes with four leaving arrows each, a few sensors and actors, in
// random (seeded) list order; the literal translation runs on networks up to N neurodes (default all),
// UBERSETZE K times (default 9, the best counts). Every network is translated on the scripted machine and by the literal
// translation, and the two must give the same bytes, arrow numbers and AN_AUS values. The figures are
// reported, never judged: the exit status is 1 only when the results differ.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compiler/program_stream.h"
#include "compiler/translate.h"
#include "editor/translation_progress.h"
#include "model/network.h"
#include "species/species_library.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"
#include "species/species_library.h"
#include "support/reference_translation.h"

namespace quorb {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A machine and program state of their own, with an empty edited species.
struct Run {
  ScriptedHost host;
  Machine machine{host};
  QUORBBIB state;

  Run() {
    state.PICKVA.QUORB = "BENCH";
    state.PICKVA.TEXT[3] = 112;
    EDITINST();
  }
};

// Neurodes on distinct cells of a plane twice their number, each with four arrows to random
// neurodes (one in twenty to an empty cell), eight sensors feeding one or two neurodes each and eight
// actors fed by one or two, in shuffled list order. The records lie in memory as the creature loader
// leaves them, one after the other in reverse list order; `scattered` links the arrows in an order
// unrelated to their places in memory instead.
void buildNetwork(QUORBBIB& q, int neurodes, uint32_t seed, bool scattered) {
  std::mt19937 random(seed);
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  const int width = 200;
  std::vector<int> cells(static_cast<std::size_t>(2 * neurodes + 32));
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
  std::shuffle(cells.begin(), cells.end(), random);
  auto x = [&](int cell) { return static_cast<int16_t>(cell % width); };
  auto y = [&](int cell) { return static_cast<int16_t>(cell / width); };
  auto anyNeurode = [&] { return cells[static_cast<std::size_t>(pick(0, neurodes - 1))]; };
  auto emptyCell = [&] { return cells[cells.size() - 1 - static_cast<std::size_t>(pick(0, 15))]; };

  for (int i = neurodes - 1; i >= 0; --i) {
    const auto cell = cells[static_cast<std::size_t>(i)];
    pushFront(q.EDITIERE.NEURODEN, newNeurode(x(cell), y(cell), static_cast<uint8_t>(pick(0, 255))));
  }
  struct Spec {
    int from, to;
    bool exciting;
  };
  std::vector<Spec> specs;
  for (int i = 0; i < neurodes; ++i)
    for (int k = 0; k < 4; ++k)
      specs.push_back({cells[static_cast<std::size_t>(i)], pick(0, 19) == 0 ? emptyCell() : anyNeurode(), pick(0, 9) < 7});
  for (int s = 0; s < 16; ++s) {
    const int cell = cells[static_cast<std::size_t>(2 * neurodes + s)];
    IOZ item = allocate<IOTEXT>();
    item->ART = s < 8 ? ARTEN::DIODE : ARTEN::MOTOR;
    item->X = x(cell);
    item->Y = y(cell);
    pushFront(q.EDITIERE.STAMM->SENSOREN, item);
    for (int k = pick(1, 2); k > 0; --k) specs.push_back(s < 8 ? Spec{cell, anyNeurode(), true} : Spec{anyNeurode(), cell, true});
  }
  std::shuffle(specs.begin(), specs.end(), random);
  std::vector<PFEILZ> arrows;
  for (const Spec& a : specs) arrows.push_back(newArrow(x(a.from), y(a.from), x(a.to), y(a.to), a.exciting));
  if (scattered) std::shuffle(arrows.begin(), arrows.end(), random);
  for (PFEILZ p : arrows) pushFront(q.EDITIERE.PFEILE, p);
}

template <class T, class Field>
std::vector<PO> collect(const T* head, Field field) {
  std::vector<PO> out;
  for (; head != nullptr; head = head->WEITER) out.push_back(head->*field);
  return out;
}

bool sameResult(const QUORBBIB& q, const reference::Translation& expected) {
  const TEXTZ program = q.EDITIERE.STAMM->PROGRAMM;
  return programBytes(program, expected.stream.size()) == expected.stream &&
         static_cast<std::size_t>(countList(program)) == (expected.stream.size() - 1) / 256 + 1 &&
         collect(q.EDITIERE.PFEILE, &PFEILT::NUMMER) == expected.arrowNumbers &&
         collect(q.EDITIERE.STAMM->SENSOREN, &IOTEXT::AN_AUS) == expected.anAus &&
         q.PFEILANZAHL == expected.pfeilanzahl;
}

// The best of `repeat` translations; the results are checked after the last.
double timeUbersetze(int repeat) {
  double best = 1e300;
  for (int i = 0; i < repeat; ++i) {
    const auto start = Clock::now();
    UBERSETZE();
    best = std::min(best, millisecondsSince(start));
  }
  return best;
}

// The progress counter alone: one PRINT per neurode.
double timeCounter(int neurodes) {
  Run run;
  const auto start = Clock::now();
  {
    ProgressWindow window(run.state.EDITIERE.STAMM->NAME);
    for (int i = 0; i < neurodes; ++i) window.count();
  }
  return millisecondsSince(start);
}

struct Options {
  int referenceUpTo = 20000;
  int repeat = 9;
  bool scattered = false;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (std::strcmp(argv[i], "--scattered") == 0) options.scattered = true;
    if (valued && std::strcmp(argv[i], "--reference-up-to") == 0) options.referenceUpTo = std::atoi(argv[++i]);
    if (valued && std::strcmp(argv[i], "--repeat") == 0) options.repeat = std::max(1, std::atoi(argv[++i]));
  }
  return options;
}

struct Row {
  int neurodes = 0;
  std::size_t arrows = 0, bytes = 0;
  double fast = 0, literal = 0;  // ms; literal 0 when skipped
  bool same = true;
};

Row measure(int neurodes, const Options& options) {
  Row row;
  row.neurodes = neurodes;
  Run run;
  buildNetwork(run.state, neurodes, 1000u + static_cast<uint32_t>(neurodes), options.scattered);
  const EDITTYP& e = run.state.EDITIERE;
  row.fast = timeUbersetze(options.repeat);
  for (PFEILZ p = e.PFEILE; p != nullptr; p = p->WEITER) ++row.arrows;
  if (neurodes > options.referenceUpTo) return row;
  const auto start = Clock::now();
  const auto expected = reference::UBERSETZE(e.NEURODEN, e.PFEILE, e.STAMM->SENSOREN);
  row.literal = millisecondsSince(start);
  row.bytes = expected.stream.size();
  row.same = sameResult(run.state, expected);
  return row;
}

// The time ratios are to the previous size, whose ratio to this one stands in "size x".
void print(const Row& row, const Row& previous) {
  const auto ratio = [](double now, double before) { return before > 0 ? now / before : 0.0; };
  std::printf("%8d %7zu %6.1f | %12.3f %7.2f |", row.neurodes, row.arrows, ratio(row.neurodes, previous.neurodes),
              row.fast, ratio(row.fast, previous.fast));
  if (row.literal > 0) {
    std::printf(" %12.1f %7.2f | %8.0f | %8zu %s\n", row.literal, ratio(row.literal, previous.literal),
                row.literal / row.fast, row.bytes, row.same ? "same" : "DIFFERENT");
  } else {
    std::printf(" %12s %7s | %8s | %8s %s\n", "skipped", "-", "-", "-", "unchecked");
  }
}

int bench(const Options& options) {
  const std::vector<int> sizes = {1000, 2000, 5000, 10000, 20000};
  std::printf("%8s %7s %6s | %12s %7s | %12s %7s | %8s | %8s %s\n", "neurodes", "arrows", "size x", "UBERSETZE ms",
              "x prev", "literal ms", "x prev", "speed-up", "bytes", "result");
  bool differ = false;
  Row previous;
  for (const int size : sizes) {
    const Row row = measure(size, options);
    print(row, previous);
    differ = differ || !row.same;
    previous = row;
  }
  std::printf("progress counter alone, %d neurodes: %.3f ms\n", sizes.back(), timeCounter(sizes.back()));
  std::printf(differ ? "RESULTS DIFFER\n" : "identical results on every compared network\n");
  return differ ? 1 : 0;
}

}  // namespace
}  // namespace quorb

int main(int argc, char** argv) { return quorb::bench(quorb::parse(argc, argv)); }
