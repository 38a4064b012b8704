#include "toolkit/messages.h"

#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb {

void drawErrorBox(std::string_view message) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(1, 3);
  PRINT(frameRow("╔"_cp, "═"_cp, 33, ""), 0, 1, box);
  PRINT(" Fehler ", 34, 1, box);
  PRINT(frameRow("", "═"_cp, 37, "╗"_cp), 42, 1, box);
  PRINT(frameRow("║"_cp, " ", 78, "║"_cp), 0, 2, box);
  PRINT(message.substr(0, 76), 2, 2, box);
  PRINT(frameRow("╚"_cp, "═"_cp, 78, "╝"_cp), 0, 3, box);
  machine().console.bell();
}

void showError(std::string_view message) {
  drawErrorBox(message);
  waitForKeyWithClock();
  spendKey();
  SCHLIESE(1, 3);
}

bool withinTheHeap(const std::function<void()>& command) {
  QUORBBIB& q = quorbbib();
  TextMemory& screen = machine().screen;
  const auto before = screen.bytes();
  const FENSTEZ windows = q.FENST;
  try {
    command();
    return true;
  } catch (const HeapFull&) {
    while (q.FENST != nullptr && q.FENST != windows) {
      FENSTEZ opened = q.FENST;
      q.FENST = opened->ZURUK;
      if (q.FENST != nullptr) q.FENST->WEITER = nullptr;
      release(opened);
    }
    for (int row = 0; row < SCREEN_ROWS; ++row) screen.copyRowIn(row, before.data() + row * ROW_BYTES);
    return false;
  }
}

void showHeapFull() { showError(std::string("Der Speicher ist voll: der Befehl ist nicht ausgeführt."_cp)); }

}  // namespace quorb
