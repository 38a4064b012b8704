/*
 * Runs the translation of the edited network while a framed window counts the neurodes. The
 * window's constructor saves the rows and draws, its destructor restores them, and
 * translateNetwork is handed count as a callback. PFEILANZAHL changes only when the translation
 * returns a number.
 */
#include "editor/translation_progress.h"

#include <string>

#include "compiler/translate.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {
constexpr int LINKS = 20;
constexpr int OBEN = 10;
constexpr int UNTEN = 15;
}  // namespace

ProgressWindow::ProgressWindow(const NAMEN& name) : attribute_(quorbbib().PICKVA.TEXT[3]) {
  FENSTER(OBEN, UNTEN);
  PRINT("┌──────────────────────────────────────┐"_cp, LINKS, 10, attribute_);
  PRINT("│  Ich übersetze                       │"_cp, LINKS, 11, attribute_);
  PRINT("│                                      │"_cp, LINKS, 12, attribute_);
  PRINT("│    Neurod Nummer :                   │"_cp, LINKS, 13, attribute_);
  PRINT("│                                      │"_cp, LINKS, 14, attribute_);
  PRINT("└──────────────────────────────────────┘"_cp, LINKS, 15, attribute_);
  PRINT((name.str() + " !").substr(0, NAMENSLAENGE), 37, 11, attribute_);
}

ProgressWindow::~ProgressWindow() { SCHLIESE(OBEN, UNTEN); }

void ProgressWindow::count() { PRINT(std::to_string(++NEURODENZAHLER), 42, 13, attribute_); }

void UBERSETZE() {
  QUORBBIB& q = quorbbib();
  {
    ProgressWindow window(q.EDITIERE.STAMM->NAME);
    if (const auto arrows = translateNetwork(q.EDITIERE, [&window] { window.count(); })) q.PFEILANZAHL = *arrows;
  }
  // The block above has ended by now, so the progress window has already put its rows back;
  // restoring them later would overwrite parts of the error box.
  if (const std::string problem = overfullNeurode(q.EDITIERE); !problem.empty()) showError(problem);
}

}  // namespace quorb
