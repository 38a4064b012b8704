// The editor's painting on a large network: a full repaint of the view and one scroll step, for
// 10,000 neurodes and 40,000 arrows. Reports the times; a frame is 16 ms.
#include <chrono>
#include <cstdio>
#include <random>

#include "editor/editor.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"
#include "shell/settings_file.h"
#include "species/species_library.h"

using namespace quorb;

namespace {

// Both lists grow through a pointer to the last link, so each append takes constant time and the
// first element needs no special case; whatever the two heads held before is overwritten. The
// fixed seed gives the same network in every run. Neurodes fill a grid 100 wide row by row: number
// 257 lands at X 57, Y 2.
void buildNetwork(int neurodes, int arrows) {
  QUORBBIB& q = quorbbib();
  std::mt19937 random(1994);
  const int side = 100;
  NEURODZ* tail = &q.EDITIERE.NEURODEN;
  for (int i = 0; i < neurodes; ++i) {
    *tail = allocate<NEUROD>();
    (*tail)->X = static_cast<int16_t>(i % side);
    (*tail)->Y = static_cast<int16_t>(i / side);
    (*tail)->SCHWELLWERT = static_cast<uint8_t>(random());
    tail = &(*tail)->WEITER;
  }
  PFEILZ* arrowTail = &q.EDITIERE.PFEILE;
  for (int i = 0; i < arrows; ++i) {
    const int from = static_cast<int>(random() % neurodes);
    // An arrow ends at most 3 cells from its start on each axis; the cast before the subtraction
    // keeps the offset signed. Near the border the end may leave the grid: column 1 with dx -3
    // ends at -2.
    const int dx = static_cast<int>(random() % 7) - 3, dy = static_cast<int>(random() % 7) - 3;
    *arrowTail = allocate<PFEILT>();
    (*arrowTail)->XANFANG = static_cast<int16_t>(from % side);
    (*arrowTail)->YANFANG = static_cast<int16_t>(from / side);
    (*arrowTail)->XENDE = static_cast<int16_t>(from % side + dx);
    (*arrowTail)->YENDE = static_cast<int16_t>(from / side + dy);
    (*arrowTail)->ANREGEND = random() % 2 == 0;
    arrowTail = &(*arrowTail)->WEITER;
  }
}

template <class F>
double millisecondsPerRun(int runs, F&& body) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

int main() {
  ScriptedHost host;
  Machine machine(host);
  QUORBBIB state;
  state.PICKVA.QUORB = "GROSS";
  state.PICKVA.TEXT[1] = 10;
  state.PICKVA.TEXT[2] = 6;
  state.PICKVA.TEXT[3] = 112;
  setSettingsDefaults(state.PICKVA);
  EDITINST();
  buildNetwork(10000, 40000);
  state.SEITENX = 50;
  state.SEITENY = 50;
  state.X = 9;
  state.Y = 5;
  state.AUFGABE = 1;

  Editor editor;
  const double repaint = millisecondsPerRun(50, [&] { editor.EDITKOPF(); });
  state.AUFGABE = 2;
  // Sixty steps of one column lead from 20 to 80, so the view keeps moving within the network's
  // 100 columns. The repaint at the new place happens before the clock starts and stays out of the
  // scroll figure.
  state.SEITENX = 20;
  editor.EDITKOPF();
  const double scroll = millisecondsPerRun(60, [&] {
    // Right with the cursor at the window's right edge: the view scrolls one grid column.
    editor.pass(77);
  });
  std::printf("network: 10000 neurodes, 40000 arrows\n");
  std::printf("full repaint:     %8.3f ms\n", repaint);
  std::printf("one scroll step:  %8.3f ms  (a frame is 16 ms)\n", scroll);
  return 0;
}
