/*
 * Lets the user choose the kind of the edited species and draws the start banner. ART changes the
 * species in place while its window is open, whereas NEUSTART sets up the edited creature through
 * EDITINST before it prints.
 */
#include "dialogs/species_dialogs.h"

#include "model/network.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "species/species_library.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb {

void ART() {
  QUORBBIB& q = quorbbib();
  const uint8_t box = q.PICKVA.TEXT[3];
  FENSTER(5, 8);
  PRINT("╔══════════════╗"_cp, 20, 5, box);
  PRINT("║ Quorb        ║"_cp, 20, 6, box);
  PRINT("║ Programm     ║"_cp, 20, 7, box);
  PRINT("╚══════════════╝"_cp, 20, 8, box);
  // Used without a null check, so a species must be set before the call; LADEQUORB runs EDITINST
  // first.
  STAMMZ species = q.EDITIERE.STAMM;
  uint8_t code = 0;
  do {
    // Both rows are printed on each pass, so the blank erases the mark from the previous choice.
    PRINT(species->QUORBART ? "<" : " ", 32, 6, box);
    PRINT(species->QUORBART ? " " : "<", 32, 7, box);
    waitForKeyWithClock();
    code = machine().keyboard.readKey();
    // Any key but Enter and Esc flips the choice. Esc does not restore the old kind; it keeps the
    // last one shown, just as Enter does.
    if (code != key::ENTER && code != key::ESC) species->QUORBART = !species->QUORBART;
  } while (code != key::ENTER && code != key::ESC);
  SCHLIESE(5, 8);
  LOSCHUNNOTIG();
}

void NEUSTART() {
  EDITINST();
  constexpr uint8_t BANNER = 16;
  constexpr int COLUMN = 20;
  PRINT("╔═══════════════════════════════════════╗"_cp, COLUMN, 10, BANNER);
  PRINT("║             Q U O R B                 ║"_cp, COLUMN, 11, BANNER);
  PRINT("║                                       ║"_cp, COLUMN, 12, BANNER);
  PRINT("║            Version 1.0                ║"_cp, COLUMN, 13, BANNER);
  PRINT("║      Künstliche Wesen aus kleinen     ║"_cp, COLUMN, 14, BANNER);
  PRINT("║          neuronalen Netzen            ║"_cp, COLUMN, 15, BANNER);
  PRINT("║           Hilfe mit F1                ║"_cp, COLUMN, 16, BANNER);
  PRINT("╚═══════════════════════════════════════╝"_cp, COLUMN, 17, BANNER);
}

}  // namespace quorb
