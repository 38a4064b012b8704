// Enter on the cursor cell: a neurode with its threshold typed in place, or one end of an arrow.
#include "editor/editor.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {
constexpr uint16_t THRESHOLD_CURSOR = 0x0809;

}  // namespace

void Editor::SETZEN() {
  if (quorbbib().LOSCHEN) {
    LOSCH();
  } else {
    SETZ();
  }
}

void Editor::SETZ() {
  QUORBBIB& q = quorbbib();
  switch (q.PICKVA.NEURODEN) {
    case ARTER::NEURODE: enterThreshold(); break;
    case ARTER::PFEILE:
      if (INITI()) return;
      if (!PFEILA) {
        q.HILFP = pushFront(q.EDITIERE.PFEILE, allocate<PFEILT>());
        PFEILA = true;
        q.EDITIERE.PFEIZ = q.HILFP;
        q.HILFP->XANFANG = q.SEITENX;
        q.HILFP->YANFANG = q.SEITENY;
        q.HILFP->ANREGEND = ANREGEND;
        q.HILFP->XENDE = NO_END;
        ALTSCHWELL = work.SCHWELLE;
        showArrowStart(q.SEITENX, q.SEITENY, q.PICKVA.TEXT[1]);
      } else {
        placeArrowEnd();
      }
      break;
    case ARTER::AKTOR:
    case ARTER::SENSOR: ACT(); break;
  }
}

void Editor::enterThreshold() {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  const std::vector<uint8_t> cellBefore = savedCell();
  PRINT("«   2»"_cp, cellColumn(), cellRow(), q.PICKVA.TEXT[1]);
  work.SCHWELLE = "002";
  work.STELLE = 3;
  m.video.setCursorShape(THRESHOLD_CURSOR);
  do {
    m.video.setCursorPosition(cellColumn() + work.STELLE + 1, cellRow());
    work.EING = m.keyboard.readCode();
    if (work.EING != 0 && work.EING >= '0' && work.EING <= '9') {
      work.SCHWELLE[static_cast<std::size_t>(work.STELLE - 1)] = static_cast<char>(work.EING);
      PRINT(std::string(1, static_cast<char>(work.EING)), cellColumn() + work.STELLE + 1, cellRow(), q.PICKVA.TEXT[1]);
      work.STELLE = work.STELLE % 3 + 1;
    }
  } while (work.EING != key::ENTER && work.EING != key::ESC);
  if (work.EING == key::ESC) {  // the threshold stays as it was, a new cell stays empty
    m.video.setCursorShape(Video::HIDDEN_CURSOR);
    restoreCell(cellBefore);
    return;
  }

  NEURODZ neurode = nullptr;
  if (!findNeurodeAtCursor()) {
    neurode = allocate<NEUROD>();
    if (q.EDITIERE.NEURODEN == nullptr) {
      q.EDITIERE.NEURODEN = neurode;
    } else {
      NEURODZ last = q.EDITIERE.NEURODEN;
      while (last->WEITER != nullptr) last = last->WEITER;
      last->WEITER = neurode;
    }
    q.EDITIERE.NEUZ = neurode;
  }
  neurode = q.EDITIERE.NEUZ;
  neurode->X = q.SEITENX;
  neurode->Y = q.SEITENY;
  work.SCHWELL = std::stoi(work.SCHWELLE);
  while (work.SCHWELL > 255) work.SCHWELL -= 255;
  neurode->SCHWELLWERT = static_cast<uint8_t>(work.SCHWELL);
  m.video.setCursorShape(Video::HIDDEN_CURSOR);
  work.SCHWELLE = neurodeText(neurode->SCHWELLWERT);
  PRINT(work.SCHWELLE, cellColumn(), cellRow(), q.PICKVA.TEXT[2]);
  q.VERAND = true;
}

void Editor::placeArrowEnd() {
  QUORBBIB& q = quorbbib();
  PFEILZ arrow = q.HILFP;
  q.VERAND = true;
  PFEILA = false;
  arrow->XENDE = q.SEITENX;
  arrow->YENDE = q.SEITENY;
  arrow->ANREGEND = ANREGEND;
  q.EDITIERE.PFEIZ = arrow;
  showArrowStart(arrow->XANFANG, arrow->YANFANG, q.PICKVA.TEXT[2]);
  X1 = 0;
  X2 = 79;
  Y1 = GRID_TOP;
  Y2 = 24;
  PFEIL(arrow->XANFANG, arrow->YANFANG, arrow->XENDE, arrow->YENDE);
}

// The characters and attributes of the cursor cell's six-character element text.
std::vector<uint8_t> Editor::savedCell() const {
  const TextMemory& screen = machine().screen;
  std::vector<uint8_t> cell;
  for (int i = 0; i < 6; ++i) {
    cell.push_back(screen.character(cellColumn() + i, cellRow()));
    cell.push_back(screen.attribute(cellColumn() + i, cellRow()));
  }
  return cell;
}

void Editor::restoreCell(const std::vector<uint8_t>& cell) {
  for (int i = 0; i < 6; ++i)
    machine().screen.setCell(cellColumn() + i, cellRow(), cell[2 * i], cell[2 * i + 1]);
}

// The start cell's text ALTSCHWELL on that cell, when it is in view. A start taken from a bookmark
// lies elsewhere than the cursor cell.
void Editor::showArrowStart(int gx, int gy, uint8_t attribute) {
  work.XKOR = (gx - SIX) * 8;
  work.YKOR = (gy - SIY) * 4 + GRID_TOP;
  if (work.XKOR >= 0 && work.XKOR < 74 && work.YKOR >= GRID_TOP && work.YKOR < 25)
    PRINT(ALTSCHWELL, work.XKOR, work.YKOR, attribute);
}

// Leaves NEUZ on the neurode of the cursor cell and ZURUKNEUZ on its predecessor.
bool Editor::findNeurodeAtCursor() {
  QUORBBIB& q = quorbbib();
  work.ENDE = true;
  work.ZURUKNEUZ = nullptr;
  for (q.EDITIERE.NEUZ = q.EDITIERE.NEURODEN; q.EDITIERE.NEUZ != nullptr; q.EDITIERE.NEUZ = q.EDITIERE.NEUZ->WEITER) {
    if (q.EDITIERE.NEUZ->X == q.SEITENX && q.EDITIERE.NEUZ->Y == q.SEITENY) {
      work.ENDE = false;
      return true;
    }
    work.ZURUKNEUZ = q.EDITIERE.NEUZ;
  }
  return false;
}

// Leaves the species' AKTSEN on the sensor or actor of the cursor cell, ZURUKSEN on its predecessor.
bool Editor::findSensorOrActorAtCursor() {
  QUORBBIB& q = quorbbib();
  STAMMZ species = q.EDITIERE.STAMM;
  work.ZURUKSEN = nullptr;
  if (species == nullptr) return false;
  for (species->AKTSEN = species->SENSOREN; species->AKTSEN != nullptr; species->AKTSEN = species->AKTSEN->WEITER) {
    if (species->AKTSEN->X == q.SEITENX && species->AKTSEN->Y == q.SEITENY) return true;
    work.ZURUKSEN = species->AKTSEN;
  }
  return false;
}

bool Editor::INITI() {
  QUORBBIB& q = quorbbib();
  if (findNeurodeAtCursor()) {
    work.SCHWELLE = neurodeText(q.EDITIERE.NEUZ->SCHWELLWERT);
    return false;
  }
  if (!findSensorOrActorAtCursor()) return true;
  const IOTEXT& item = *q.EDITIERE.STAMM->AKTSEN;
  if (isActor(item.ART) && !PFEILA) {
    refuseArrowFromActor();
    return true;
  }
  work.SCHWELLE = sensorOrActorText(item);
  return false;
}

// The box stays until a key is pressed; the key is left for the editor.
void Editor::refuseArrowFromActor() {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(12, 15);
  PRINT("╔════════════════════ Fehler ═══════════════════╗"_cp, 17, 12, box);
  PRINT("║ Von einem Aktor können keine Signale kommen ! ║"_cp, 17, 13, box);
  PRINT("╚═══════════════════════════════════════════════╝"_cp, 17, 14, box);
  machine().console.bell();
  while (!machine().keyboard.keyWaiting()) {
  }
  SCHLIESE(12, 15);
}

}  // namespace quorb
