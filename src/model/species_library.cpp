/*
 * Puts a blank species at the head of the library and makes it the edited one. EDITINST takes the
 * name from PICKVA.QUORB, so that setting must hold the wanted name before the call. NEUSTART does
 * the same and then prints the start banner.
 */
#include "model/species_library.h"

#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/screen.h"

namespace quorb {

void EDITINST() {
  QUORBBIB& q = quorbbib();
  STAMMZ species = allocate<STAMMBIBLIOTHEK>();
  // The old head is linked behind the new record before STAMM moves on, or the rest of the library
  // would be lost.
  species->WEITER = q.STAMM;
  q.STAMM = species;
  q.EDITIERE.STAMM = species;
  q.VERAND = false;
  species->NAME = q.PICKVA.QUORB;
  species->VORFAHREN[1] = "UNBEKANNT";
  species->VORFAHREN[2] = "UNBEKANNT";
  species->SENSOREN = nullptr;
  species->AKTSEN = nullptr;
  species->PROGRAMM = allocate<TEXTE>();
  species->PROGRAMM->PROG[0] = 0;
  species->PROGRAMM->PROG[1] = 0;
  species->PROGRAMM->PROG[2] = 255;
  species->FARBE = 2;
  species->MUSTER = 2;
  releaseList(q.EDITIERE.NEURODEN);
  releaseList(q.EDITIERE.PFEILE);
  releaseList(q.EDITIERE.SCHRIFT);
  // These pointers are cleared with the lists, so that none keeps the address of a released
  // record.
  q.EDITIERE.NEUZ = nullptr;
  q.EDITIERE.PFEIZ = nullptr;
  q.EDITIERE.SCHRIFTZ = nullptr;
  q.EDITIERE.NAME = q.PICKVA.QUORB;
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
