// Painting the network into the grid area: the whole view, the strip a scroll brought into view,
// and the arrows with their box-character routes and overlap levels.
#include <algorithm>
#include <cstdio>

#include "editor/editor.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {

// WAG and SENK are the horizontal and vertical strokes; the other four are the corners, named by
// the corner of a box they form: OL joins a stroke going right to one going down.
struct LineStyle {
  uint8_t WAG, SENK, OL, ORE, UL, UR;
};
constexpr LineStyle EXCITING{196, 179, 218, 191, 192, 217};
constexpr LineStyle INHIBITING{205, 186, 201, 187, 200, 188};
constexpr uint8_t RIGHT_HEAD = '>', LEFT_HEAD = '<', UP_HEAD = 24, DOWN_HEAD = 25;

}  // namespace

// Six columns of the eight in a cell; the two left over hold the short arrows between neighbours.
std::string neurodeText(uint8_t threshold) {
  return std::string("«"_cp) + rightAligned(threshold, 4) + std::string("»"_cp);
}

// At most four letters of the name are shown, so with the brackets the text stays within six
// columns.
std::string sensorOrActorText(const IOTEXT& item) {
  const std::string name = item.NAME.str().substr(0, 4);
  return isActor(item.ART) ? "{" + name + "}" : "[" + name + "]";
}

// The origin is the grid cell at the top left of the view; the far edges are exclusive.
bool Editor::visible(int gx, int gy, int originX, int originY) const {
  return originX <= gx && gx < originX + VIEW_COLUMNS && originY <= gy && gy < originY + VIEW_ROWS;
}

// Whether a grid cell lies in the column or row that the last scroll brought into view.
bool Editor::cameIntoView(int gx, int gy) const {
  const bool inRows = SIY <= gy && gy < SIY + VIEW_ROWS;
  const bool inColumns = SIX <= gx && gx < SIX + VIEW_COLUMNS;
  // Counts on a scroll of one cell. With SAX 0 and SIX 1 the view holds columns 1 to 10, and the
  // new one is 10, which is SIX + 9; scrolling left, it is SIX itself.
  if (((SAX < SIX && gx == SIX + 9) || (SAX > SIX && gx == SIX)) && inRows) return true;
  return ((SAY < SIY && gy == SIY + 5) || (SAY > SIY && gy == SIY)) && inColumns;
}

void Editor::printNeurode(const NEUROD& n, int originX, int originY) {
  PRINT(neurodeText(n.SCHWELLWERT), 8 * (n.X - originX), 4 * (n.Y - originY) + GRID_TOP, quorbbib().PICKVA.TEXT[2]);
}

void Editor::printRemark(const SCHRIFTTYP& remark, int originX, int originY) {
  // Starts just right of the cell's dot. In the last view column this gives 8 * 9 + 4 = 76, which
  // leaves four characters; a cell outside the view could make the length below negative.
  const int column = 8 * (remark.X - originX) + 4;
  // A remark is cut at the right edge of the screen.
  PRINT(remark.TEXT.view().substr(0, static_cast<std::size_t>(80 - column)), column,
        4 * (remark.Y - originY) + GRID_TOP, quorbbib().PICKVA.TEXT[2]);
}

void Editor::printSensorOrActor(const IOTEXT& item, int originX, int originY) {
  PRINT(sensorOrActorText(item), 8 * (item.X - originX), 4 * (item.Y - originY) + GRID_TOP, quorbbib().PICKVA.TEXT[2]);
}

// PFEIL and ZIEHE take the line style from PFEIZ, and SCHREIBE takes the colour from AKTIV when
// AUFGABE is above 2, so both are set before the first stroke.
void Editor::drawArrow(PFEILZ arrow) {
  quorbbib().EDITIERE.PFEIZ = arrow;
  if (quorbbib().AUFGABE > 2) AKTIV = arrowActive(*arrow);
  PFEIL(arrow->XANFANG, arrow->YANFANG, arrow->XENDE, arrow->YENDE);
}

// NUMMER[1] says how many blocks to skip and NUMMER[2] is the index inside the block reached: with
// 2 and 5, entry 5 of the third block is read.
bool Editor::arrowActive(const PFEILT& arrow) const {
  const POSITZ creature = quorbbib().AKTPOS;
  DRAHTZ block = creature == nullptr ? nullptr : creature->VARIABLEN;
  for (int i = 0; i < arrow.NUMMER[1] && block != nullptr; ++i) block = block->WEITER;
  // A wire beyond the creature's wire table counts as inactive.
  return block != nullptr && block->PFEIL[arrow.NUMMER[2]];
}

void Editor::paintGridArea() {
  const uint8_t normal = quorbbib().PICKVA.TEXT[2];
  machine().video.scrollWindow(0, GRID_TOP, 79, 24, 0, normal);
  for (int row = GRID_TOP; row <= 24; row += 4)
    for (int column = 3; column < 80; column += 8) PRINT(".", column, row, normal);
}

// Texts are placed from SAX and SAY but arrows from SIX and SIY, so the two origins must agree
// before this is called; EDITKOPF sets them equal. Neurodes come before arrows, so that SCHREIBE
// finds their cells occupied.
void Editor::QUORBANZEIGEN() {
  QUORBBIB& q = quorbbib();
  ZEILE_SPALTE();
  if (q.AUFGABE > 2) {
    // arrowActive reads the wires of AKTPOS, so the creature with the edited name is looked up
    // first; without one nothing is drawn.
    q.AKTPOS = q.POSITION;
    while (q.AKTPOS != nullptr && !GLEICH(q.AKTPOS->NAME, q.EDITIERE.NAME)) q.AKTPOS = q.AKTPOS->WEITER;
    if (q.AKTPOS == nullptr) return;
  }
  // With AUFGABE 3 the area is not cleared, and the network is painted over what stands there.
  if (q.AUFGABE != 3) paintGridArea();
  for (NEURODZ n = q.EDITIERE.NEURODEN; n != nullptr; n = n->WEITER)
    if (visible(n->X, n->Y, SAX, SAY)) printNeurode(*n, SAX, SAY);
  for (q.EDITIERE.PFEIZ = q.EDITIERE.PFEILE; q.EDITIERE.PFEIZ != nullptr; q.EDITIERE.PFEIZ = q.EDITIERE.PFEIZ->WEITER) {
    const PFEILT& a = *q.EDITIERE.PFEIZ;
    // One end in view is enough, as the strokes outside are clipped. An arrow still being placed
    // has no end cell to route to.
    if ((visible(a.XANFANG, a.YANFANG, SAX, SAY) || visible(a.XENDE, a.YENDE, SAX, SAY)) && a.XENDE != NO_END)
      drawArrow(q.EDITIERE.PFEIZ);
  }
  for (q.EDITIERE.SCHRIFTZ = q.EDITIERE.SCHRIFT; q.EDITIERE.SCHRIFTZ != nullptr;
       q.EDITIERE.SCHRIFTZ = q.EDITIERE.SCHRIFTZ->WEITER)
    if (visible(q.EDITIERE.SCHRIFTZ->X, q.EDITIERE.SCHRIFTZ->Y, SAX, SAY)) printRemark(*q.EDITIERE.SCHRIFTZ, SAX, SAY);
  if (STAMMZ species = q.EDITIERE.STAMM) {
    for (species->AKTSEN = species->SENSOREN; species->AKTSEN != nullptr; species->AKTSEN = species->AKTSEN->WEITER)
      if (visible(species->AKTSEN->X, species->AKTSEN->Y, SAX, SAY)) printSensorOrActor(*species->AKTSEN, SAX, SAY);
  }
}

// Expects SCROLLX and SCROLLY to have moved the old picture and set the clip rectangle to the
// strip that came free. Only that strip is filled; a full repaint is not needed.
void Editor::ANGLEICHEN() {
  QUORBBIB& q = quorbbib();
  ZEILE_SPALTE();
  for (NEURODZ n = q.EDITIERE.NEURODEN; n != nullptr; n = n->WEITER)
    if (cameIntoView(n->X, n->Y)) printNeurode(*n, SIX, SIY);
  if (SAX != SIX && SAY != SIY) {
    // A diagonal step brings a column and a row into view. The clip rectangle of SCROLLY holds
    // the row only: the column is drawn in its own strip, then the row beside it, each cell once.
    const bool right = SAX < SIX;
    const int rowTop = Y1, rowBottom = Y2;
    clipToColumnStrip(right);
    drawArrowsNearView();
    // Leaves out the eight columns just drawn. A second pass over them would take its own strokes
    // for other arrows and raise their level.
    X1 = right ? 0 : 8;
    X2 = right ? 71 : 79;
    Y1 = rowTop;
    Y2 = rowBottom;
  }
  drawArrowsNearView();
  for (q.EDITIERE.SCHRIFTZ = q.EDITIERE.SCHRIFT; q.EDITIERE.SCHRIFTZ != nullptr;
       q.EDITIERE.SCHRIFTZ = q.EDITIERE.SCHRIFTZ->WEITER)
    if (cameIntoView(q.EDITIERE.SCHRIFTZ->X, q.EDITIERE.SCHRIFTZ->Y)) printRemark(*q.EDITIERE.SCHRIFTZ, SIX, SIY);
  if (STAMMZ species = q.EDITIERE.STAMM) {
    for (species->AKTSEN = species->SENSOREN; species->AKTSEN != nullptr; species->AKTSEN = species->AKTSEN->WEITER)
      if (cameIntoView(species->AKTSEN->X, species->AKTSEN->Y)) printSensorOrActor(*species->AKTSEN, SIX, SIY);
  }
}

// The columns reach one cell past either edge of the view: with SIX 5, from 4 to 15. So an arrow
// to or from a cell just outside is drawn too, and SCHREIBE cuts it to the strip.
void Editor::drawArrowsNearView() {
  QUORBBIB& q = quorbbib();
  const auto nearView = [&](int gx, int gy) {
    return SIX - 1 <= gx && gx <= SIX + 10 && SIY <= gy && gy <= SIY + 5;
  };
  for (q.EDITIERE.PFEIZ = q.EDITIERE.PFEILE; q.EDITIERE.PFEIZ != nullptr; q.EDITIERE.PFEIZ = q.EDITIERE.PFEIZ->WEITER) {
    const PFEILT& a = *q.EDITIERE.PFEIZ;
    if ((nearView(a.XANFANG, a.YANFANG) || nearView(a.XENDE, a.YENDE)) && a.XENDE != NO_END) drawArrow(q.EDITIERE.PFEIZ);
  }
}

// RECHTS and OBEN count grid cells to the right and upward and are taken before the coordinates
// become screen positions. The order of the cases matters: neighbours and straight columns are
// tested first, since the later tests such as RECHTS < 0 && OBEN < 0 rely on what is left.
void Editor::PFEIL(int X, int Y, int XE, int YE) {
  const int RECHTS = XE - X;
  const int OBEN = Y - YE;
  X = 8 * (X - SIX);
  XE = 8 * (XE - SIX);
  Y = 4 * (Y - SIY);
  YE = 4 * (YE - SIY);
  const LineStyle& s = quorbbib().EDITIERE.PFEIZ->ANREGEND ? EXCITING : INHIBITING;
  if (RECHTS == 0 && OBEN == 0) {  // loop
    // Leaves the cell on the right, runs back above it and enters from the top.
    SCHREIBE(s.WAG, X + 6, Y + 4);
    SCHREIBE(s.UR, X + 7, Y + 4);
    SCHREIBE(s.SENK, X + 7, Y + 3);
    SCHREIBE(s.ORE, X + 7, Y + 2);
    SCHREIBE(s.WAG, X + 6, Y + 2);
    SCHREIBE(s.WAG, X + 5, Y + 2);
    SCHREIBE(s.WAG, X + 4, Y + 2);
    SCHREIBE(s.OL, X + 3, Y + 2);
    SCHREIBE(DOWN_HEAD, X + 3, Y + 3);
  } else if (RECHTS == 1 && OBEN == 0) {  // right neighbour
    // From view column 2 to 3, X is 16: the stroke is at 22 and the head at 23, right before the
    // neighbour's text at 24.
    SCHREIBE(s.WAG, X + 6, Y + 4);
    SCHREIBE(RIGHT_HEAD, X + 7, Y + 4);
  } else if (RECHTS == 0 && OBEN == 1) {  // upper neighbour
    // YE is Y - 4 here, so the line fills rows Y + 3 and Y + 2 and the head follows at Y + 1.
    ZIEHE(XE + 3, Y + 3, XE + 3, YE + 6);
    SCHREIBE(UP_HEAD, XE + 3, YE + 5);
  } else if (RECHTS == -1 && OBEN == 0) {  // left neighbour
    SCHREIBE(LEFT_HEAD, XE + 6, YE + 4);
    SCHREIBE(s.WAG, XE + 7, YE + 4);
  } else if (RECHTS == 0 && OBEN == -1) {  // lower neighbour
    ZIEHE(X + 3, Y + 5, X + 3, YE + 2);
    SCHREIBE(DOWN_HEAD, XE + 3, YE + 3);
  } else if (RECHTS == 0 && OBEN <= -2) {  // straight down
    // Passes the cells in between on the right, at XE + 8, while the way up passes on the left, at
    // XE - 2; arrows both ways between two cells thus keep apart.
    SCHREIBE(s.SENK, X + 3, Y + 5);
    SCHREIBE(s.UL, X + 3, Y + 6);
    ZIEHE(X + 4, Y + 6, XE + 7, Y + 6);
    SCHREIBE(s.ORE, XE + 8, Y + 6);
    ZIEHE(XE + 8, Y + 7, XE + 8, YE + 3);
    SCHREIBE(s.UR, XE + 8, YE + 4);
    SCHREIBE(s.WAG, XE + 7, YE + 4);
    SCHREIBE(LEFT_HEAD, XE + 6, YE + 4);
  } else if (RECHTS == 0 && OBEN >= 2) {  // straight up
    SCHREIBE(s.ORE, X + 3, Y + 3);
    ZIEHE(X + 2, Y + 3, XE - 1, Y + 3);
    SCHREIBE(s.UL, XE - 2, Y + 3);
    ZIEHE(XE - 2, Y + 2, XE - 2, YE + 5);
    SCHREIBE(s.OL, XE - 2, YE + 4);
    SCHREIBE(RIGHT_HEAD, XE - 1, YE + 4);
  } else if (RECHTS < 0 && OBEN > 0) {  // up, left
    SCHREIBE(s.ORE, X + 3, Y + 3);
    ZIEHE(X + 2, Y + 3, XE + 8, Y + 3);
    SCHREIBE(s.UL, XE + 7, Y + 3);
    ZIEHE(XE + 7, Y + 2, XE + 7, YE + 5);
    SCHREIBE(s.ORE, XE + 7, YE + 4);
    SCHREIBE(LEFT_HEAD, XE + 6, YE + 4);
  } else if (RECHTS > 0 && OBEN > 0) {  // up, right
    SCHREIBE(s.SENK, X + 3, Y + 3);
    SCHREIBE(s.OL, X + 3, Y + 2);
    ZIEHE(X + 4, Y + 2, XE - 4, Y + 2);
    SCHREIBE(s.UR, XE - 3, Y + 2);
    ZIEHE(XE - 3, Y + 1, XE - 3, YE + 5);
    SCHREIBE(s.OL, XE - 3, YE + 4);
    SCHREIBE(s.WAG, XE - 2, YE + 4);
    SCHREIBE(RIGHT_HEAD, XE - 1, YE + 4);
  } else if (RECHTS < 0 && OBEN < 0) {  // down, left
    SCHREIBE(s.SENK, X + 3, Y + 5);
    SCHREIBE(s.UR, X + 3, Y + 6);
    ZIEHE(X + 2, Y + 6, XE + 9, Y + 6);
    SCHREIBE(s.OL, XE + 8, Y + 6);
    ZIEHE(XE + 8, Y + 7, XE + 8, YE + 3);
    SCHREIBE(s.UR, XE + 8, YE + 4);
    SCHREIBE(s.WAG, XE + 7, YE + 4);
    SCHREIBE(LEFT_HEAD, XE + 6, YE + 4);
  } else if (RECHTS <= -2 && OBEN == 0) {  // same row, left
    // Runs below the row and enters from underneath, so it does not cross the texts in between.
    SCHREIBE(s.SENK, X + 3, Y + 5);
    SCHREIBE(s.UR, X + 3, Y + 6);
    ZIEHE(X + 2, Y + 6, XE + 4, Y + 6);
    SCHREIBE(s.UL, XE + 3, Y + 6);
    SCHREIBE(UP_HEAD, XE + 3, Y + 5);
  } else if (RECHTS > 0 && OBEN < 0) {  // down, right
    SCHREIBE(s.UL, X + 3, Y + 5);
    ZIEHE(X + 4, Y + 5, XE - 3, Y + 5);
    SCHREIBE(s.ORE, XE - 2, Y + 5);
    ZIEHE(XE - 2, Y + 6, XE - 2, YE + 3);
    SCHREIBE(s.UL, XE - 2, YE + 4);
    SCHREIBE(RIGHT_HEAD, XE - 1, YE + 4);
  } else {  // same row, right
    SCHREIBE(s.UL, X + 3, Y + 5);
    ZIEHE(X + 4, Y + 5, XE - 3, Y + 5);
    SCHREIBE(s.UR, XE - 2, Y + 5);
    SCHREIBE(s.OL, XE - 2, Y + 4);
    SCHREIBE(RIGHT_HEAD, XE - 1, YE + 4);
  }
}

// Draws from one end to the other, both included, in either direction. The ends are clamped to the
// screen first: a run from column -20 to 30 becomes 0 to 30. A run wholly off one side is dropped,
// because clamping would leave a stray character at the edge.
void Editor::ZIEHE(int XA, int YA, int XE, int YE) {
  const LineStyle& s = quorbbib().EDITIERE.PFEIZ->ANREGEND ? EXCITING : INHIBITING;
  uint8_t LINIE = 0;
  if (XA != XE) {
    LINIE = s.WAG;
    if ((XA < 0 && XE < 0) || (XA > 79 && XE > 79)) return;
    XA = std::clamp(XA, 0, 79);
    XE = std::clamp(XE, 0, 79);
    if (YA < GRID_TOP || YA > 24) return;
  } else {
    LINIE = s.SENK;
    if ((YA < GRID_TOP && YE < GRID_TOP) || (YA > 24 && YE > 24)) return;
    YA = std::clamp(YA, GRID_TOP, 24);
    YE = std::clamp(YE, GRID_TOP, 24);
    if (XA < 0 || XA > 79) return;
  }
  for (;;) {
    SCHREIBE(LINIE, XA, YA);
    if (XA == XE && YA == YE) return;
    // Each difference is 1, 0 or -1, a step toward the end that stops once it is reached.
    XA += (XE > XA) - (XE < XA);
    YA += (YE > YA) - (YE < YA);
  }
}

// Tells how many arrows a cell already carries by its colour: 0 for a blank, k for the colour
// ATRI[k], and 9 for anything else.
int Editor::level(int column, int row) const {
  const TextMemory& screen = machine().screen;
  if (screen.character(column, row) == ' ') return 0;
  const uint8_t attribute = screen.attribute(column, row);
  const PICKTYP& pick = quorbbib().PICKVA;
  for (int k = 1; k <= 8; ++k)
    if (pick.ATRI[k] == attribute) return k;
  return 9;
}

void Editor::SCHREIBE(uint8_t TEXT, int X, int Y) {
  // Must come before level(), which reads the screen at this position.
  if (X < X1 || X > X2 || Y < Y1 || Y > Y2) return;
  const QUORBBIB& q = quorbbib();
  uint8_t ATR = 0;
  int N = 0;
  if (q.AUFGABE > 2) {
    ATR = AKTIV ? q.PICKVA.ATRI[9] : q.PICKVA.ATRI[1];
  } else {
    N = level(X, Y);
    // A blank cell gets ATRI[1], and a second arrow over it finds level 1 and gets ATRI[2].
    ATR = N <= 8 ? q.PICKVA.ATRI[N + 1] : q.PICKVA.ATRI[1];
  }
  // EBENE is the highest level still drawn over: with 0, only blank cells take a stroke. When
  // AUFGABE is above 2, N stays 0 and the levels play no part.
  if (N <= q.PICKVA.EBENE) PRINT(std::string(1, static_cast<char>(TEXT)), X, Y, ATR);
}

}  // namespace quorb
