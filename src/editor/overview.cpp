// The zoom overview of the network plane, remarks, the level limit and the editor's info box.
#include <cstdio>

#include "editor/editor.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/dialogs.h"
#include "toolkit/info.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {

// The overview's scale. One grid cell is a block of 4 × 5 pixels, which the terminal shows as one
// braille dot (a character cell is 8 × 19.2 pixels, 2 × 4 dots), so that every neurode and the view
// rectangle stay visible. The title and the help line take the first two character rows (the help
// line at pixel row 20), and the plane starts below them, at pixel row 40.
constexpr int CELL_WIDTH = 4;
constexpr int CELL_HEIGHT = 5;
constexpr int HELP_LINE_TOP = 20;
constexpr int PLANE_TOP = 40;

// On these drivers viewRectangle works on page 1 and leaves page 0 untouched; on others it draws
// and erases in the page it finds active.
bool hasSecondPage(int16_t driver) {
  return driver == 3 || driver == 4 || driver == 5 || driver == graph::HERCMONO || driver == graph::VGA;
}

// The -1 in both far corners keeps neighbouring blocks apart, since bar includes its end pixels:
// cell (3, 2) fills x 12 to 15 and y 50 to 54.
void plotCell(Graphics& g, int gx, int gy) {
  g.setFillStyle(graph::SolidFill, 1);
  g.bar(gx * CELL_WIDTH, PLANE_TOP + gy * CELL_HEIGHT, gx * CELL_WIDTH + CELL_WIDTH - 1,
        PLANE_TOP + gy * CELL_HEIGHT + CELL_HEIGHT - 1);
}

// The outline of one view, stored as an image and erased again.
graph::Image viewRectangle(Graphics& g, int16_t driver) {
  const int right = VIEW_COLUMNS * CELL_WIDTH - 1, bottom = VIEW_ROWS * CELL_HEIGHT - 1;
  if (hasSecondPage(driver)) g.setActivePage(1);
  g.line(0, 0, right, 0);
  g.moveTo(right, 0);
  g.lineTo(right, bottom);
  g.lineTo(0, bottom);
  g.lineTo(0, 0);
  graph::Image image = g.getImage(0, 0, right, bottom);
  // XOR of the image with itself clears the outline's pixels, so the corner is empty again.
  g.putImage(0, 0, image, graph::XORPut);
  if (hasSecondPage(driver)) g.setActivePage(0);
  return image;
}

}  // namespace

// Moves the view by whole pages while SAX and SAY hold its origin in grid cells. Enter and Esc
// both take over the position reached; if graphics fail to start, cursor and view stay as they
// were.
void Editor::ZOOM() {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  Graphics& g = m.graphics;
  bool failed = false;
  GRA(failed);
  if (failed) return;
  g.moveTo(0, 0);
  // Has to come before the texts and cells: the image is taken from the top left corner, 40 by 30
  // pixels, where the help line would otherwise be caught in it.
  const graph::Image rectangle = viewRectangle(g, q.GRAPHDRIVER);
  g.setTextStyle(0, 0, 1);
  g.outTextXY(q.MAXX / 2, 0, "Zoom");
  g.outTextXY(0, HELP_LINE_TOP, "Mit den Cursortasten das Fenster verschieben,mit Enter beenden !");
  for (NEURODZ n = q.EDITIERE.NEURODEN; n != nullptr; n = n->WEITER) plotCell(g, n->X, n->Y);
  if (STAMMZ species = q.EDITIERE.STAMM)
    for (IOZ item = species->SENSOREN; item != nullptr; item = item->WEITER) plotCell(g, item->X, item->Y);
  // The cursor's grid cell less its screen cell gives the view origin: SEITENX 23 with X 3 gives
  // 20.
  SAX = q.SEITENX - q.X;
  SAY = q.SEITENY - q.Y;
  // With MAXX 639 and MAXY 479 this gives 160 columns and 88 rows.
  const int columns = (q.MAXX + 1) / CELL_WIDTH, rows = (q.MAXY + 1 - PLANE_TOP) / CELL_HEIGHT;
  uint8_t code = 0;
  do {
    g.putImage(SAX * CELL_WIDTH, PLANE_TOP + SAY * CELL_HEIGHT, rectangle, graph::XORPut);
    // The place just drawn is remembered because the keys change SAX and SAY before the rectangle
    // is erased; a second XOR at any other place would leave the old outline standing.
    const int XA = SAX, YA = SAY;
    code = m.keyboard.readKey();
    using namespace key;
    // The corner keys pass two of these tests and so move diagonally. With 160 columns a step
    // right needs SAX below 140, so the origin ends at 149 at most and the view's last column at
    // 159.
    if ((code == PGUP || code == RIGHT || code == PGDN) && SAX < columns - 2 * VIEW_COLUMNS) SAX += VIEW_COLUMNS;
    if ((code == HOME || code == LEFT || code == END) && SAX > VIEW_COLUMNS - 1) SAX -= VIEW_COLUMNS;
    if ((code == HOME || code == UP || code == PGUP) && SAY > VIEW_ROWS - 1) SAY -= VIEW_ROWS;
    if ((code == END || code == DOWN || code == PGDN) && SAY < rows - 2 * VIEW_ROWS) SAY += VIEW_ROWS;
    g.putImage(XA * CELL_WIDTH, PLANE_TOP + YA * CELL_HEIGHT, rectangle, graph::XORPut);
  } while (code != key::ENTER && code != key::ESC);
  leaveGraphicsMode();
  // X and Y are unchanged, so the cursor keeps its screen cell while the grid moves beneath it.
  // EDITKOPF then derives the view origin from these values and must run before the painting.
  q.SEITENX = static_cast<int16_t>(q.X + SAX);
  q.SEITENY = static_cast<int16_t>(q.Y + SAY);
  m.console.clrscr();
  EDITKOPF();
  QUORBANZEIGEN();
}

// In delete mode removes the first remark found on the cursor cell, otherwise adds one there. New
// remarks go to the front of the list, so of two added on one cell the later is deleted first.
void Editor::BEMERKUNG() {
  QUORBBIB& q = quorbbib();
  EDITTYP& e = q.EDITIERE;
  if (q.LOSCHEN) {
    SCHRIFTP ZURUK = nullptr;
    for (e.SCHRIFTZ = e.SCHRIFT; e.SCHRIFTZ != nullptr && !(e.SCHRIFTZ->X == q.SEITENX && e.SCHRIFTZ->Y == q.SEITENY);
         e.SCHRIFTZ = e.SCHRIFTZ->WEITER)
      ZURUK = e.SCHRIFTZ;
    // ZURUK is still nil when the match is the head of the list; then the head itself is moved on.
    if (e.SCHRIFTZ != nullptr) {
      (ZURUK == nullptr ? e.SCHRIFT : ZURUK->WEITER) = e.SCHRIFTZ->WEITER;
      release(e.SCHRIFTZ);
      repaintView();
    }
    q.VERAND = true;
    return;
  }
  SCHRIFTP remark = pushFront(e.SCHRIFT, allocate<SCHRIFTTYP>());
  remark->TEXT = "";
  bool cancelled = false;
  NAM(remark->TEXT, "Bemerkung", cancelled);
  if (cancelled) {
    // The remark went in at the front before the dialog, so moving the head on is enough to unlink
    // it.
    e.SCHRIFT = remark->WEITER;
    release(remark);
  } else {
    remark->X = q.SEITENX;
    remark->Y = q.SEITENY;
    repaintView();
  }
  q.VERAND = true;
}

// The grid area cleared and the whole view painted again.
void Editor::repaintView() {
  // The clip rectangle is shared with the other drawing operations, so it is set to the whole grid
  // area before painting; a narrower one would leave parts of the cleared area blank. The view
  // origin is not touched.
  machine().video.scrollWindow(0, GRID_TOP, 79, 24, 0, quorbbib().PICKVA.TEXT[2]);
  X1 = 0;
  X2 = 79;
  Y1 = GRID_TOP;
  Y2 = 24;
  QUORBANZEIGEN();
}

// The dialog works on a 32-bit copy, and its limits of 0 to 255 let the result fit the byte.
// Ending with 1 leaves level and view unchanged.
void Editor::EBENE() {
  QUORBBIB& q = quorbbib();
  int32_t level = q.PICKVA.EBENE;
  uint8_t end = 0;
  ZAHL(level, 0, 255, "Bis Ebene Nr.", end);
  if (end == 1) return;
  q.PICKVA.EBENE = static_cast<uint8_t>(level);
  repaintView();
}

void Editor::INFO() {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  EDITTYP& e = q.EDITIERE;
  const uint8_t box = q.PICKVA.TEXT[3];
  // The counts leave the list cursors at the ends of their lists.
  const int neurodes = countList(e.NEURODEN);
  const int arrows = countList(e.PFEILE);
  const int items = e.STAMM == nullptr ? 0 : countList(e.STAMM->SENSOREN);
  e.NEUZ = nullptr;
  e.PFEIZ = nullptr;
  if (e.STAMM != nullptr) e.STAMM->AKTSEN = nullptr;
  FENSTER(6, 13);
  const uint32_t free = m.heap.memAvail(), largest = m.heap.maxAvail();
  PRINT("┌───────────────── Info ───────────────────┐"_cp, 17, 6, box);
  PRINT("│                                          │"_cp, 17, 7, box);
  PRINT(("Quorbname : " + q.PICKVA.QUORB.str()).substr(0, 44), 19, 7, box);
  PRINT(std::string("│ Anzahl der Neuroden :  "_cp) + rightAligned(neurodes, 5) + std::string("             │"_cp), 17, 8, box);
  PRINT(std::string("│ Anzahl der Pfeile   :  "_cp) + rightAligned(arrows, 5) + std::string("             │"_cp), 17, 9, box);
  PRINT(std::string("│ Anzahl der Aktoren oder Sensoren : "_cp) + rightAligned(items, 5) + std::string(" │"_cp), 17, 10, box);
  const auto figureRow = [&](std::string_view label, uint32_t bytes, int row) {
    PRINT(std::string(label) + heapFigureCells(bytes) + std::string("│"_cp), 17, row, box);
  };
  figureRow("│ Speicherplatz       : "_cp, free, 11);
  PRINT("└──────────────────────────────────────────┘"_cp, 17, 12, box);
  // Only a heap in several pieces has a largest block below the free total. The extra row then
  // overwrites the bottom border on row 12, and the border is drawn again on row 13, which the
  // window opened above already covers.
  if (largest < free) {
    figureRow("│ größtes Fragment    : "_cp, largest, 12);
    PRINT("└──────────────────────────────────────────┘"_cp, 17, 13, box);
  }
  waitForKeyWithClock();
  // Takes the key that ended the wait, so that it does not reach the editor as a command.
  m.keyboard.readKey();
  SCHLIESE(6, 13);
}

}  // namespace quorb
