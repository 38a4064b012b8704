/*
 * Shows a box with the state of the program and starts graphics mode. INFOH takes its figures from
 * the program state and the heap, and heapFigureCells keeps them at a fixed width so that the
 * frame closes. GRA tries until graphics runs, the user cancels the path dialog, or an error comes
 * up that is not about finding the driver; it closes the error box before it goes on.
 */
#include "toolkit/info.h"

#include <cstdio>
#include <string>

#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb {

// 1000000 bytes become 976K, and 102400000 bytes, which are 100000K, become 97M; the divisions
// drop the remainder.
std::string heapFigure(uint32_t bytes) {
  if (bytes <= 999999) return rightAligned(static_cast<long>(bytes), 6);
  const uint32_t kilobytes = bytes / 1024;
  if (kilobytes <= 99999) return rightAligned(static_cast<long>(kilobytes), 5) + "K";
  return rightAligned(static_cast<long>(kilobytes / 1024), 5) + "M";  // at most 4095M
}

// 19 cells, so that with a label of 24 and the closing bar a row has the 44 cells of the frame.
std::string heapFigureCells(uint32_t bytes) { return heapFigure(bytes) + std::string(13, ' '); }

void INFOH() {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  const uint8_t box = q.PICKVA.TEXT[3];
  const std::size_t species = q.libraryIndex.size();
  q.AKTSZ = nullptr;  // where the count's walk through the library left it
  FENSTER(6, 11);
  PRINT(frameRow("┌"_cp, "─"_cp, 17, "") + " Info " + frameRow("", "─"_cp, 19, "┐"_cp), 17, 6, box);
  PRINT(frameRow("│"_cp, " ", 42, "│"_cp), 17, 7, box);
  PRINT("Quorbname : " + q.PICKVA.QUORB.str(), 19, 7, box);
  PRINT(frameRow("│"_cp, " ", 42, "│"_cp), 17, 8, box);
  PRINT(std::string("Es ") + (species <= 1 ? "ist " : "sind ") + std::to_string(species) + " Quorb geladen !", 19, 8, box);
  const uint32_t free = m.heap.memAvail();
  const uint32_t largest = m.heap.maxAvail();
  PRINT(std::string("│ Speicherplatz       : "_cp) + heapFigureCells(free) + std::string("│"_cp), 17, 9, box);
  PRINT(frameRow("└"_cp, "─"_cp, 42, "┘"_cp), 17, 10, box);
  // The second figure appears only when it differs from the first; its row overwrites the bottom
  // edge just drawn at row 10, and the edge moves to row 11.
  if (largest != free) {
    PRINT(std::string("│ größtes Fragment    : "_cp) + heapFigureCells(largest) + std::string("│"_cp), 17, 10, box);
    PRINT(frameRow("└"_cp, "─"_cp, 42, "┘"_cp), 17, 11, box);
  }
  waitForKeyWithClock();
  m.keyboard.readKey();
  SCHLIESE(6, 11);
}

void GRA(bool& ENE) {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  q.KEINEGRAFIK = false;
  ENE = false;
  q.PFAD = q.PICKVA.GRAPHDRIVERPFAD;
  for (;;) {
    Graphics::detectGraph(q.GRAPHDRIVER, q.GRAPHMODE);
    m.graphics.initGraph(q.GRAPHDRIVER, q.GRAPHMODE, q.PFAD);
    q.ERRORCODE = m.graphics.graphResult();
    if (q.ERRORCODE == graph::grOk) break;
    drawErrorBox(Graphics::graphErrorMsg(q.ERRORCODE));
    if (q.ERRORCODE == graph::grFileNotFound || q.ERRORCODE == graph::grInvalidDriver) {
      q.PFAD = m.files.currentDirectory();
      // NAM sets ENE itself: true after Esc, which ends GRA without graphics, else false for the
      // next attempt.
      NAM(q.PFAD, "Pfad", ENE);
      SCHLIESE(1, 3);
      if (ENE) return;
      continue;
    }
    while (!m.keyboard.keyWaiting()) {
    }
    ENE = true;
    SCHLIESE(1, 3);
    return;
  }
  // Reached only after success, so the next start begins with a path that worked.
  q.PICKVA.GRAPHDRIVERPFAD = q.PFAD;
  q.MAXCOLOR = static_cast<uint16_t>(m.graphics.getMaxColor());
  q.MAXX = static_cast<uint16_t>(m.graphics.getMaxX());
  q.MAXY = static_cast<uint16_t>(m.graphics.getMaxY());
}

}  // namespace quorb
