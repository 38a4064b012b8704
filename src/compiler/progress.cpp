/*
 * Draws the translation's progress window when constructed, counts up in it through zahle and
 * restores the covered rows when destroyed.
 */
#include "compiler/progress.h"

#include <string>

#include "model/state.h"
#include "platform/cp437.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {
constexpr int LINKS = 20;
// The frame below is printed at literal rows 10 to 15, so moving the window means changing both.
constexpr int OBEN = 10;
constexpr int UNTEN = 15;
}  // namespace

Fortschritt::Fortschritt(const NAMEN& name) : attribut_(quorbbib().PICKVA.TEXT[3]) {
  FENSTER(OBEN, UNTEN);
  PRINT("┌──────────────────────────────────────┐"_cp, LINKS, 10, attribut_);
  PRINT("│  Ich übersetze                       │"_cp, LINKS, 11, attribut_);
  PRINT("│                                      │"_cp, LINKS, 12, attribut_);
  PRINT("│    Neurod Nummer :                   │"_cp, LINKS, 13, attribut_);
  PRINT("│                                      │"_cp, LINKS, 14, attribut_);
  PRINT("└──────────────────────────────────────┘"_cp, LINKS, 15, attribut_);
  // The cut comes after " !" is appended, so a name that fills NAMENSLAENGE loses the mark.
  PRINT((name.str() + " !").substr(0, NAMENSLAENGE), 37, 11, attribut_);
}

Fortschritt::~Fortschritt() { SCHLIESE(OBEN, UNTEN); }

void Fortschritt::zahle() { PRINT(std::to_string(++NEURODENZAHLER), 42, 13, attribut_); }

}  // namespace quorb
