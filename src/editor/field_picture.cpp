// The field of view of a photodiode or the field of light of a lamp, chosen with the keyboard in a
// graphics picture: a pie slice from the start to the end angle, counter-clockwise from the right.
#include <cstdio>

#include "editor/editor.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/machine.h"
#include "toolkit/info.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {
constexpr int FIELD_RADIUS = 50;
constexpr uint8_t PLANE_COLOUR = 1;

// The terminal shows a text at the character cell nearest to it (a cell is 8 × 19.2 pixels). The
// title (y 0) and the angles (y 28) stay where they belong; the instruction, which would share a
// text row with one of them, goes on the row below the angles.
constexpr int INSTRUCTION_Y = 40;

std::string threeWide(int angle) { return rightAligned(angle, 3); }

int16_t turned(int16_t angle, int by) { return ABSWINKEL(static_cast<int16_t>(angle + by)); }
}  // namespace

// False when graphics did not start; the caller then takes the element back.
bool Editor::fieldPicture() {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  IOTEXT& item = *q.EDITIERE.STAMM->AKTSEN;
  GRA(act.ENE);
  if (act.ENE) return false;
  const bool lamp = item.ART == ARTEN::LICH;
  drawFieldScene(lamp);
  act.ANWINKEL = work.EXISTENT ? ABSWINKEL(item.AWINKEL) : lamp ? 359 : 180;
  act.ENWINKEL = work.EXISTENT ? ABSWINKEL(item.EWINKEL) : 0;
  chooseAngles();
  item.AWINKEL = act.ANWINKEL;
  item.EWINKEL = act.ENWINKEL;
  leaveGraphicsMode();
  m.console.clrscr();
  return true;
}

// The field in the middle of a dotted plane, the two motors of a creature at the right, the title
// and the instruction.
void Editor::drawFieldScene(bool lamp) {
  const QUORBBIB& q = quorbbib();
  Graphics& g = machine().graphics;
  const int MAXX = q.MAXX, MAXY = q.MAXY;
  g.setFillStyle(graph::CloseDotFill, PLANE_COLOUR);
  g.bar(100, 100, MAXX - 100, MAXY - 100);
  g.setFillStyle(graph::SolidFill, PLANE_COLOUR);
  g.bar(80, 80, 230, 100);
  g.bar(80, MAXY - 100, 230, MAXY - 80);
  g.circle(MAXX - 80, MAXY - 120, 15);
  g.circle(MAXX - 80, 120, 15);
  g.setLineStyle(graph::SolidLn, 0, 1);
  g.line(MAXX - 80, MAXY - 102, MAXX - 80, MAXY - 138);
  g.line(MAXX - 80, 138, MAXX - 80, 102);
  g.pieSlice(MAXX - 80, MAXY - 120, 270, 359, 15);
  g.pieSlice(MAXX - 80, 120, 90, 0, 15);
  act.XM = static_cast<int16_t>(MAXX / 2);
  act.YM = static_cast<int16_t>(MAXY / 2);
  g.setTextStyle(0, 0, 1);
  g.outTextXY(MAXX / 2 - 50, 0, "Ein-/Ausgabe");
  g.outTextXY(0, INSTRUCTION_Y,
              lamp ? "Bestimmen Sie das Lichtfeld der Lampe, mit Enter beenden ! "
                   : "Bestimmen Sie das Sichtfeld der Photodiode, mit Enter beenden ! ");
}

// Keys until Enter or Esc; both keep the angles chosen.
void Editor::chooseAngles() {
  Keyboard& keyboard = machine().keyboard;
  bool extended = false;
  do {
    if (!keyboard.keyWaiting()) drawField();
    showAngles();
    while (!keyboard.keyWaiting()) {
    }
    act.EIN = keyboard.readCode();
    extended = act.EIN == 0;
    if (extended) act.EIN = keyboard.readCode();
    fieldKey(extended);
  } while (extended || (act.EIN != key::ENTER && act.EIN != key::ESC));
}

// Wipes the old field with the plane's dots and draws the new one. In the terminal the plane's dots
// light every braille dot, as a solid area does, so the field takes the highest colour to stand out
// (on a monochrome screen that is 1, the plane's own).
void Editor::drawField() {
  Graphics& g = machine().graphics;
  g.setFillStyle(graph::CloseDotFill, PLANE_COLOUR);
  g.pieSlice(act.XM, act.YM, 0, 360, FIELD_RADIUS);
  g.setFillStyle(graph::SolidFill, static_cast<uint8_t>(quorbbib().MAXCOLOR));
  g.pieSlice(act.XM, act.YM, act.ANWINKEL, act.ENWINKEL, FIELD_RADIUS);
}

void Editor::showAngles() {
  const QUORBBIB& q = quorbbib();
  Graphics& g = machine().graphics;
  const int M = g.textWidth("M");
  act.BUFFER = threeWide(act.ANWINKEL);
  work.SCHWELLE = threeWide(act.ENWINKEL);
  g.setViewPort(20, M + 20, 100, 2 * M + 20, false);
  g.clearViewPort();
  g.setViewPort(0, 0, q.MAXX, q.MAXY, true);
  g.outTextXY(20, M + 20, act.BUFFER + " " + work.SCHWELLE);
}

// F1–F9 set the start angle, Shift+F1–F9 the end angle; the cursor keys turn by 10, 4 6 8 2 by 1.
void Editor::fieldKey(bool extended) {
  const uint8_t code = act.EIN;
  int16_t& start = act.ANWINKEL;
  int16_t& end = act.ENWINKEL;
  if (!extended) {
    if (code == '4') start = turned(start, -1);
    if (code == '6') start = turned(start, 1);
    if (code == '8') end = turned(end, -1);
    if (code == '2') end = turned(end, 1);
    return;
  }
  if (code >= key::F1 && code < key::F9) start = static_cast<int16_t>((code - key::F1) * 45);
  if (code == key::F9) start = 359;
  if (code >= key::SHIFT_F1 && code < key::SHIFT_F9) end = static_cast<int16_t>((code - key::SHIFT_F1) * 45);
  if (code == key::SHIFT_F9) end = 359;
  if (code == key::LEFT) start = turned(start, -10);
  if (code == key::RIGHT) start = turned(start, 10);
  if (code == key::UP) end = turned(end, -10);
  if (code == key::DOWN) end = turned(end, 10);
}

}  // namespace quorb
