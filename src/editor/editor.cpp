#include "editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "editor/edit_history.h"
#include "editor/translation_progress.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/help.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb {

int cellColumn() { return 8 * quorbbib().X; }
int cellRow() { return 4 * quorbbib().Y + GRID_TOP; }
int cursorDotColumn() { return cellColumn() + 3; }

namespace {

bool isCreature() {
  const QUORBBIB& q = quorbbib();
  return q.EDITIERE.STAMM == nullptr || q.EDITIERE.STAMM->QUORBART;
}

}  // namespace

void EDIEREN() { Editor().EDIEREN(); }

void runEditor(uint8_t aufgabe) {
  QUORBBIB& q = quorbbib();
  const uint8_t before = q.AUFGABE;
  q.AUFGABE = aufgabe;
  EDIEREN();
  q.AUFGABE = before;
}

// The world takes the program of the network as saved: it is translated before the change flag
// goes with the save.
void Editor::saveNow() {
  QUORBBIB& q = quorbbib();
  if (q.saveCommand == nullptr || BIT != 255 || PFEILA) {
    machine().console.bell();
    return;
  }
  if (q.VERAND) UBERSETZE();
  q.saveCommand();
}

void Editor::EDIEREN() {
  QUORBBIB& q = quorbbib();
  ENE = false;
  if (GLEICH(q.PICKVA.QUORB, "UNBENANNT")) {
    if (q.AUFGABE != 2) return;
    ENE = q.untitledNameQuestion == nullptr || !q.untitledNameQuestion();
    if (ENE) return;
  }
  BLINKEN = 0;
  BIT = 255;
  PFEILA = false;
  ANREGEND = true;
  q.LOSCHEN = false;
  EDITKOPF();
  if (q.AUFGABE != 2) return;
  // The status line on the screen is still that of the last call, which may have left in another
  // arrow kind or in delete mode.
  ZEILE_SPALTE();
  beginEditHistory();
  while (!q.ENDE) {
    do {
      DATUMUHRZEIT();
      BLIN();
    } while (!machine().keyboard.keyWaiting());
    if (!withinTheHeap([&] { pass(EINGABE()); })) showHeapFull();
  }
  q.ENDE = false;
  dropStartedArrow();
  ATRIBUT(cursorDotColumn(), cellRow(), 1, q.PICKVA.TEXT[2]);
  if (q.VERAND) UBERSETZE();
}

void Editor::pass(uint8_t code) {
  QUORBBIB& q = quorbbib();
  if (code == UNDO_KEY || code == REDO_KEY) {
    stepHistory(code == UNDO_KEY);
    return;
  }
  if (code == SAVE_KEY) {
    saveNow();
    return;
  }
  ALTSTAT = q.PICKVA.NEURODEN;
  SAX = q.SEITENX - q.X;
  SAY = q.SEITENY - q.Y;
  ALTX = q.SEITENX;
  ALTY = q.SEITENY;
  AX = q.X;
  AY = q.Y;
  jumped_ = false;
  commandOrSidewaysMove(code);
  verticalMove(code);
  SIX = q.SEITENX - q.X;
  SIY = q.SEITENY - q.Y;
  if (code == key::ENTER) SETZEN();
  if (q.SEITENX != ALTX || q.SEITENY != ALTY) {
    ATRIBUT(8 * AX + 3, 4 * AY + GRID_TOP, 1, q.PICKVA.TEXT[2]);
    ZEILE_SPALTE();
  }
  if (jumped_ && (SAX != SIX || SAY != SIY)) {
    EDITKOPF();
    QUORBANZEIGEN();
  } else {
    const bool horizontal = SAX != SIX;
    const bool vertical = SAY != SIY;
    if (horizontal) SCROLLX();
    if (vertical) SCROLLY();
    if (horizontal || vertical) ANGLEICHEN();
  }
  if (q.PICKVA.NEURODEN != ALTSTAT) ZEILE_SPALTE();
  // A started arrow or group is one step with its end.
  if (BIT == 255 && !PFEILA && !movesOnly(code)) recordEdit();
}

bool Editor::movesOnly(uint8_t code) {
  return (code >= key::HOME && code <= key::PGDN) || (code >= key::CTRL_F1 && code <= key::CTRL_F10);
}

// Undo and redo wait while an arrow or a group is being placed; the view is painted afresh.
void Editor::stepHistory(bool back) {
  if (BIT != 255 || PFEILA || !(back ? undoEdit() : redoEdit())) {
    machine().console.bell();
    return;
  }
  EDITKOPF();
  QUORBANZEIGEN();
}

// The commands, with the conditions of a group being placed and of a started arrow, and the
// horizontal movement of the cursor keys.
void Editor::commandOrSidewaysMove(uint8_t code) {
  QUORBBIB& q = quorbbib();
  const bool noGroup = BIT == 255;
  switch (code) {
    case key::F1: HILFE(5); break;
    case key::F2:
      if (noGroup && !PFEILA) {
        q.LOSCHEN = !q.LOSCHEN;
        EDI();
        ZEILE_SPALTE();
      }
      break;
    case key::F3: ZOOM(); break;
    case key::F4:
      if (noGroup) BEMERKUNG();
      break;
    case key::F5:
      if (noGroup) selectMode(ARTER::NEURODE);
      break;
    case key::F6:
      if (noGroup) {
        if (q.PICKVA.NEURODEN == ARTER::PFEILE) ANREGEND = !ANREGEND;
        selectMode(ARTER::PFEILE);
      }
      break;
    case key::F7:
      if (noGroup) selectMode(ARTER::SENSOR);
      break;
    case key::F8:
      if (noGroup) selectMode(ARTER::AKTOR);
      break;
    case key::F9: EBENE(); break;
    case key::F10: INFO(); break;
    case key::INS:
      if (!noGroup) placeRow();
      break;
    case key::MOUSE: mouseKey(); break;
    case key::ESC:
      if (noGroup) q.ENDE = true;
      break;
    case key::HOME:
    case key::LEFT:
    case key::END: cursorLeft(); break;
    case key::PGUP:
    case key::RIGHT:
    case key::PGDN: cursorRight(); break;
    default:
      if (code >= key::CTRL_F1 && code <= key::CTRL_F10) {
        machine().console.bell();
        q.PICKVA.MERKPUNKTE[code - key::CTRL_F1 + 1][1] = q.SEITENX;
        q.PICKVA.MERKPUNKTE[code - key::CTRL_F1 + 1][2] = q.SEITENY;
      } else if (code >= key::ALT_F1 && code <= key::ALT_F10) {
        bookmarkKey(code - key::ALT_F1 + 1);
      }
  }
}

// The vertical movement of the same code: Home, PgUp, End and PgDn move diagonally.
void Editor::verticalMove(uint8_t code) {
  switch (code) {
    case key::HOME:
    case key::UP:
    case key::PGUP: cursorUp(); break;
    case key::END:
    case key::DOWN:
    case key::PGDN: cursorDown(); break;
    default: break;
  }
}

void Editor::selectMode(ARTER mode) {
  quorbbib().PICKVA.NEURODEN = mode;
  EDI();
  if (mode == ARTER::PFEILE) FUNK();
  ZEILE_SPALTE();
  dropStartedArrow();
}

// An arrow started and not ended would stay in the network unseen, without an end; it goes, and its
// start cell loses its mark. A start chosen for deleting only loses its mark.
void Editor::dropStartedArrow() {
  QUORBBIB& q = quorbbib();
  if (!PFEILA) return;
  PFEILA = false;
  PFEILZ arrow = q.HILFP;
  showArrowStart(arrow->XANFANG, arrow->YANFANG, q.PICKVA.TEXT[2]);
  if (q.LOSCHEN) return;
  PFEILZ* link = &q.EDITIERE.PFEILE;
  while (*link != nullptr && *link != arrow) link = &(*link)->WEITER;
  if (*link == nullptr) return;
  *link = arrow->WEITER;
  q.EDITIERE.PFEIZ = q.EDITIERE.PFEILE;
  q.HILFP = nullptr;
  release(arrow);
}

void Editor::bookmarkKey(int n) {
  QUORBBIB& q = quorbbib();
  const auto clamp = [](int16_t v) { return static_cast<int16_t>(std::min<int>(v, GRID_LIMIT)); };
  const int16_t column = clamp(q.PICKVA.MERKPUNKTE[n][1]);
  const int16_t row = clamp(q.PICKVA.MERKPUNKTE[n][2]);
  if (q.PICKVA.NEURODEN == ARTER::PFEILE) {
    // An arrow from the bookmark to the cursor, or the started one ended at the bookmark; where a
    // cell is refused, nothing is left started.
    const bool started = PFEILA;
    OLDX = q.SEITENX;
    OLDY = q.SEITENY;
    q.SEITENX = column;
    q.SEITENY = row;
    SETZEN();
    q.SEITENX = static_cast<int16_t>(OLDX);
    q.SEITENY = static_cast<int16_t>(OLDY);
    if (started || !PFEILA) return;
    SETZEN();
    dropStartedArrow();
    return;
  }
  q.SEITENX = column;
  q.SEITENY = row;
  jumped_ = true;
}

// A click on a grid cell of the view puts the cursor there; the wheel moves it a row up or down.
void Editor::mouseKey() {
  QUORBBIB& q = quorbbib();
  const std::optional<MouseEvent> event = machine().mouse.take();
  if (!event) return;
  if (event->kind == MouseEvent::Kind::WHEEL_UP) cursorUp();
  if (event->kind == MouseEvent::Kind::WHEEL_DOWN) cursorDown();
  if (event->kind != MouseEvent::Kind::CLICK && event->kind != MouseEvent::Kind::DOUBLE_CLICK) return;
  const int column = event->column / 8, row = (event->row - GRID_TOP) / 4;
  if (event->column < 0 || column >= VIEW_COLUMNS || event->row < GRID_TOP || row >= VIEW_ROWS) return;
  const int gridColumn = q.SEITENX - q.X + column, gridRow = q.SEITENY - q.Y + row;
  if (gridColumn < 0 || gridRow < 0 || gridColumn > GRID_LIMIT || gridRow > GRID_LIMIT) return;
  q.SEITENX = static_cast<int16_t>(gridColumn);
  q.SEITENY = static_cast<int16_t>(gridRow);
  q.X = static_cast<uint8_t>(column);
  q.Y = static_cast<uint8_t>(row);
}

void Editor::cursorLeft() {
  QUORBBIB& q = quorbbib();
  if (q.X > 0) --q.X;
  if (q.SEITENX > 0) --q.SEITENX;
}

void Editor::cursorRight() {
  QUORBBIB& q = quorbbib();
  if (q.SEITENX >= GRID_LIMIT) return;
  if (q.X < VIEW_COLUMNS - 1) ++q.X;
  ++q.SEITENX;
}

void Editor::cursorUp() {
  QUORBBIB& q = quorbbib();
  if (q.Y > 0) --q.Y;
  if (q.SEITENY > 0) --q.SEITENY;
}

void Editor::cursorDown() {
  QUORBBIB& q = quorbbib();
  if (q.SEITENY >= GRID_LIMIT) return;
  if (q.Y < VIEW_ROWS - 1) ++q.Y;
  ++q.SEITENY;
}

void Editor::EDITKOPF() {
  const QUORBBIB& q = quorbbib();
  X1 = 0;
  X2 = 79;
  Y1 = GRID_TOP;
  Y2 = 24;
  SAX = SIX = q.SEITENX - q.X;
  SAY = SIY = q.SEITENY - q.Y;
  if (q.AUFGABE == 2) {
    EDI();
  } else {
    QUORBANZEIGEN();
  }
}

void Editor::EDI() {
  QUORBBIB& q = quorbbib();
  const bool creature = isCreature();
  const bool arrows = q.PICKVA.NEURODEN == ARTER::PFEILE;
  const KeyBar bar{"Editor",
                   {" Hilfe        ", q.LOSCHEN ? " Schreiben" : std::string(" Löschen  "_cp), " Zoom         ",
                    " Bemerkung    ", " Neuroden     ",
                    !arrows ? " Verbindungen " : ANREGEND ? " Hemmend      " : " Anregend     ",
                    creature ? " Sensoren     " : " Eingabe      ", creature ? " Aktoren      " : " Ausgabe      ",
                    " Ebene x      ", " Info         "}};
  showKeyBar(bar);
}

void Editor::ZEILE_SPALTE() {
  const QUORBBIB& q = quorbbib();
  const uint8_t normal = q.PICKVA.TEXT[2];
  PRINT(" Zeile" + rightAligned(q.SEITENY, 5) + " Spalte" + rightAligned(q.SEITENX, 5) + "  ", 0, 3, normal);
  const bool creature = isCreature();
  std::string mode;
  switch (q.PICKVA.NEURODEN) {
    case ARTER::NEURODE: mode = "Neuroden         "; break;
    case ARTER::PFEILE: mode = ANREGEND ? "Verbindungen Anregend" : "Verbindungen Hemmend "; break;
    case ARTER::AKTOR: mode = creature ? "Aktoren          " : "Ausgabe          "; break;
    case ARTER::SENSOR: mode = creature ? "Sensoren         " : "Eingabe          "; break;
  }
  const std::string deleting = q.LOSCHEN ? std::string(" Löschen"_cp) : std::string(8, ' ');
  // Cut at the end of row 3: a long name would run on into the grid area.
  const std::string rest = mode + deleting + "   " + q.PICKVA.QUORB.str() + std::string(12, ' ');
  PRINT(rest.substr(0, SCREEN_COLUMNS - 24), 24, 3, normal);
}

void Editor::BLIN() {
  const QUORBBIB& q = quorbbib();
  if (++BLINKEN != q.PICKVA.BLINK) return;
  const uint8_t now = machine().screen.attribute(cursorDotColumn(), cellRow());
  ATRIBUT(cursorDotColumn(), cellRow(), 1, now == q.PICKVA.BLINKATT ? q.PICKVA.TEXT[2] : q.PICKVA.BLINKATT);
  BLINKEN = 0;
}

namespace {

// Moves the grid area eight columns left (by > 0) or right and blanks the columns that came free.
void shiftGridArea(int by, uint8_t blank) {
  TextMemory& screen = machine().screen;
  for (int row = GRID_TOP; row <= 24; ++row) {
    if (by > 0) {
      for (int c = 0; c + 8 < 80; ++c) screen.setCell(c, row, screen.character(c + 8, row), screen.attribute(c + 8, row));
      for (int c = 72; c < 80; ++c) screen.setCell(c, row, ' ', blank);
    } else {
      for (int c = 79; c >= 8; --c) screen.setCell(c, row, screen.character(c - 8, row), screen.attribute(c - 8, row));
      for (int c = 0; c < 8; ++c) screen.setCell(c, row, ' ', blank);
    }
  }
}

}  // namespace

void Editor::SCROLLX() {
  const uint8_t normal = quorbbib().PICKVA.TEXT[2];
  const bool right = SAX < SIX;
  shiftGridArea(right ? 1 : -1, normal);
  clipToColumnStrip(right);
  for (int row = GRID_TOP; row <= 24; row += 4) PRINT(".", right ? 75 : 3, row, normal);
}

// The grid column at the right or left edge, over the whole grid area.
void Editor::clipToColumnStrip(bool right) {
  X1 = right ? 72 : 0;
  X2 = right ? 79 : 7;
  Y1 = GRID_TOP;
  Y2 = 24;
}

void Editor::SCROLLY() {
  const uint8_t normal = quorbbib().PICKVA.TEXT[2];
  const bool down = SAY < SIY;
  machine().video.scrollWindow(0, GRID_TOP, 79, 24, down ? 4 : -4, normal);
  X1 = 0;
  X2 = 79;
  Y1 = down ? 21 : GRID_TOP;
  Y2 = down ? 24 : 7;
  for (int column = 3; column < 80; column += 8) PRINT(".", column, down ? 24 : GRID_TOP, normal);
}

}  // namespace quorb
