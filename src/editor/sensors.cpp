// Enter in actor or sensor mode: a creature's photodiodes, lamps and motors. The inputs and outputs
// of a program species are in program_io.cpp, the field picture of lamps and diodes in
// field_picture.cpp.
#include "editor/editor.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {

// The first five characters of a name, upper-cased: the side of a motor.
std::string side(const NAMEN& name) { return UPWORT(name.view().substr(0, 5)); }

bool isMotorName(const NAMEN& name) {
  const std::string s = side(name);
  return s == "LINKS" || s == "RECHT";
}
}  // namespace

void Editor::ACT() {
  QUORBBIB& q = quorbbib();
  if (q.EDITIERE.STAMM == nullptr) return;
  work.AKT = q.PICKVA.NEURODEN == ARTER::AKTOR;
  if (q.EDITIERE.STAMM->QUORBART) {
    creatureACT();
  } else {
    programACT();
  }
}

// The new record starts blank and zero, so that the dialogs show defined values.
void Editor::SETACT() {
  STAMMZ species = quorbbib().EDITIERE.STAMM;
  species->AKTSEN = pushFront(species->SENSOREN, allocate<IOTEXT>());
  work.ZURUKSEN = nullptr;
}

void Editor::printAtCursorCell(std::string_view text, uint8_t attribute) {
  PRINT(text, cellColumn(), cellRow(), attribute);
}

void Editor::creatureACT() {
  QUORBBIB& q = quorbbib();
  STAMMZ species = q.EDITIERE.STAMM;
  work.EXISTENT = findSensorOrActorAtCursor();
  if (!work.EXISTENT) {
    printAtCursorCell(work.AKT ? "{    }" : "[    ]", q.PICKVA.TEXT[1]);
    SETACT();
    species->AKTSEN->NAME = std::string(12, ' ');
  }
  IOTEXT& item = *species->AKTSEN;
  const IOTEXT before = item;
  NAM(item.NAME, work.AKT ? "Aktor" : "Sensor", act.ENE);
  if (act.ENE) {
    takeBack(before);
    return;
  }
  item.ART = !work.AKT ? ARTEN::DIODE : isMotorName(item.NAME) ? ARTEN::MOTOR : ARTEN::LICH;
  item.X = q.SEITENX;
  item.Y = q.SEITENY;
  if (item.ART == ARTEN::MOTOR ? !motorCheck() : !fieldPicture()) {
    takeBack(before);
    return;
  }
  EDITKOPF();
  QUORBANZEIGEN();
  q.VERAND = true;
  machine().video.setCursorShape(Video::HIDDEN_CURSOR);
}

// What Enter began is taken back: a new element goes again and the view is painted without it; one
// that stood there keeps what it had, arrows included. The arrows on the cell of a new element are
// another's (a neurode's on the same cell), so they stay.
void Editor::takeBack(const IOTEXT& before) {
  if (work.EXISTENT) {
    *quorbbib().EDITIERE.STAMM->AKTSEN = before;
    return;
  }
  unlinkSensorOrActor();
  redrawAfterDeleting();
}

// One motor a side: false, after a box that says so, for a second motor whose name starts like an
// existing one's.
bool Editor::motorCheck() {
  STAMMZ species = quorbbib().EDITIERE.STAMM;
  const std::string placed = side(species->AKTSEN->NAME);
  act.GEF = true;
  act.ZWI = species->SENSOREN;
  while (act.GEF && act.ZWI != nullptr) {
    if (act.ZWI != species->AKTSEN && act.ZWI->ART == ARTEN::MOTOR && side(act.ZWI->NAME) == placed) {
      act.GEF = false;
      refuseSecondMotor(placed == "RECHT");
    } else {
      act.ZWI = act.ZWI->WEITER;
    }
  }
  return act.GEF;
}

// The box stays until a key is pressed; the key is left for the editor.
void Editor::refuseSecondMotor(bool right) {
  Machine& m = machine();
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(12, 15);
  PRINT("╔════════════════ Fehler ═════════════════╗"_cp, 20, 12, box);
  PRINT("║                                         ║"_cp, 20, 13, box);
  PRINT("╚═════════════════════════════════════════╝"_cp, 20, 14, box);
  PRINT(right ? "Rechter Motor schon vorhanden !" : "Linker Motor schon vorhanden !", 22, 13, box);
  m.console.bell();
  while (!m.keyboard.keyWaiting()) {
  }
  SCHLIESE(12, 15);
}

}  // namespace quorb
