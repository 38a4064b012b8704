#include "model/creature_file.h"

#include "model/species_library.h"
#include "model/state.h"
#include "platform/dos_files.h"

namespace quorb {

std::string creatureFileName(const NAMEN& name) {
  return DosFiles::localFileName(name.view().substr(0, 8)) + ".QRB";
}

// Reading and writing the file come with the creature file format; until then a named creature
// starts empty and nothing is written.
void LADEQUORB() {
  QUORBBIB& q = quorbbib();
  q.VERAND = false;
  EDITINST();
  q.EDITIERE.STAMM->NAME = q.PICKVA.QUORB;
  q.EDITIERE.NAME = q.PICKVA.QUORB;
}

void SAVEQUORB() { quorbbib().VERAND = false; }

}  // namespace quorb
