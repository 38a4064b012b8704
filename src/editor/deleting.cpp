// Delete mode's Enter: the neurode, one arrow (chosen by its start and then its end cell), or the
// sensor or actor on the cursor cell.
#include "editor/editor.h"
#include "model/state.h"
#include "platform/machine.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {
// SEITENX and SEITENY are the cursor's place in the whole grid, not in the view, so a comparison
// with list cells holds whatever part is on the screen.
bool atCursor(int x, int y) {
  const QUORBBIB& q = quorbbib();
  return x == q.SEITENX && y == q.SEITENY;
}
}  // namespace

void Editor::LOSCH() {
  switch (quorbbib().PICKVA.NEURODEN) {
    case ARTER::NEURODE: deleteNeurode(); break;
    case ARTER::PFEILE: deleteArrowStep(); break;
    case ARTER::AKTOR:
    case ARTER::SENSOR:
      LOSCHACT();
      redrawAfterDeleting();
      break;
  }
}

// Unlinks through the predecessor ZURUKNEUZ; where that is null, the neurode is the first and the
// list head moves instead. Both pointers must still belong to the search just made.
void Editor::deleteNeurode() {
  QUORBBIB& q = quorbbib();
  if (!findNeurodeAtCursor()) return;
  work.HILFN = q.EDITIERE.NEUZ;
  (work.ZURUKNEUZ == nullptr ? q.EDITIERE.NEURODEN : work.ZURUKNEUZ->WEITER) = work.HILFN->WEITER;
  q.EDITIERE.NEUZ = nullptr;
  release(work.HILFN);
  // Six characters, as wide as neurodeText, so nothing of the neurode stays and the dot is back at
  // column 3 of the cell.
  PRINT("   .  ", cellColumn(), cellRow(), q.PICKVA.TEXT[2]);
  q.VERAND = true;
  DELPFEIL();
  redrawAfterDeleting();
}

// Takes two calls: with PFEILA false the cursor cell picks the start, with PFEILA true the end.
// HILFP and ZURUKPFEIZ must survive in between, as the second call searches on from there.
void Editor::deleteArrowStep() {
  QUORBBIB& q = quorbbib();
  if (INITI()) return;
  if (!PFEILA) {
    work.ZURUKPFEIZ = nullptr;
    for (q.HILFP = q.EDITIERE.PFEILE; q.HILFP != nullptr && !atCursor(q.HILFP->XANFANG, q.HILFP->YANFANG);
         q.HILFP = q.HILFP->WEITER)
      work.ZURUKPFEIZ = q.HILFP;
    if (q.HILFP == nullptr) return;
    PFEILA = true;
    ALTSCHWELL = work.SCHWELLE;
    showArrowStart(q.SEITENX, q.SEITENY, q.PICKVA.TEXT[1]);
    return;
  }
  const int XSAV = q.HILFP->XANFANG, YSAV = q.HILFP->YANFANG;
  if (!atCursor(q.HILFP->XENDE, q.HILFP->YENDE)) {
    const auto matches = [&](const PFEILT& a) {
      return a.XANFANG == XSAV && a.YANFANG == YSAV && atCursor(a.XENDE, a.YENDE) && a.ANREGEND == ANREGEND;
    };
    // No arrow before HILFP has this start, so searching onward misses none.
    while (q.HILFP != nullptr && !matches(*q.HILFP)) {
      work.ZURUKPFEIZ = q.HILFP;
      q.HILFP = q.HILFP->WEITER;
    }
  }
  PFEILA = false;
  if (q.HILFP == nullptr) {  // no such arrow: the selection ends, and so does its mark
    showArrowStart(XSAV, YSAV, q.PICKVA.TEXT[2]);
    return;
  }
  // LOSCHPFEIL unlinks PFEIZ but releases HILFP, so both must point to the same arrow.
  q.EDITIERE.PFEIZ = q.HILFP;
  LOSCHPFEIL();
  // A deleted arrow is a change like any other: without VERAND the file keeps the arrow and it
  // is back at the next load.
  q.VERAND = true;
  showArrowStart(XSAV, YSAV, q.PICKVA.TEXT[2]);
  redrawAfterDeleting();
}

// Leaves PFEIZ on the successor and ZURUKPFEIZ unchanged, so DELPFEIL can delete several arrows in
// a row without stepping on.
void Editor::LOSCHPFEIL() {
  QUORBBIB& q = quorbbib();
  (work.ZURUKPFEIZ == nullptr ? q.EDITIERE.PFEILE : work.ZURUKPFEIZ->WEITER) = q.EDITIERE.PFEIZ->WEITER;
  q.EDITIERE.PFEIZ = q.EDITIERE.PFEIZ->WEITER;
  release(q.HILFP);
}

void Editor::DELPFEIL() {
  QUORBBIB& q = quorbbib();
  if (!q.PICKVA.SOFORTLOSCHEN) return;
  work.ZURUKPFEIZ = nullptr;
  q.EDITIERE.PFEIZ = q.EDITIERE.PFEILE;
  while (q.EDITIERE.PFEIZ != nullptr) {
    const PFEILT& a = *q.EDITIERE.PFEIZ;
    if (atCursor(a.XANFANG, a.YANFANG) || atCursor(a.XENDE, a.YENDE)) {
      q.HILFP = q.EDITIERE.PFEIZ;
      LOSCHPFEIL();
    } else {
      work.ZURUKPFEIZ = q.EDITIERE.PFEIZ;
      q.EDITIERE.PFEIZ = q.EDITIERE.PFEIZ->WEITER;
    }
  }
}

void Editor::DELAKT() {
  unlinkSensorOrActor();
  DELPFEIL();
}

// AKTSEN must not be null, and ZURUKSEN must be its predecessor, or null when it is the first.
void Editor::unlinkSensorOrActor() {
  STAMMZ species = quorbbib().EDITIERE.STAMM;
  IOZ HILFAKT = species->AKTSEN;
  (work.ZURUKSEN == nullptr ? species->SENSOREN : work.ZURUKSEN->WEITER) = HILFAKT->WEITER;
  species->AKTSEN = HILFAKT->WEITER;
  release(HILFAKT);
}

void Editor::LOSCHACT() {
  QUORBBIB& q = quorbbib();
  if (!findSensorOrActorAtCursor()) return;
  DELAKT();
  q.VERAND = true;
  q.VERANDERT = true;
}

void Editor::redrawAfterDeleting() {
  Console& console = machine().console;
  console.window(1, 6, 80, 25);
  console.clrscr();
  // A scroll may have narrowed the clip rectangle of SCHREIBE to a strip; arrows outside it would
  // be missing from the fresh picture.
  X1 = 0;
  X2 = 79;
  Y1 = GRID_TOP;
  Y2 = 24;
  QUORBANZEIGEN();
  console.window(1, 1, 80, 25);
}

}  // namespace quorb
