#include "dialogs/creature_file_dialogs.h"

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/species_dialogs.h"
#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "species/species_library.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {

void drawFileWindow(std::string_view title, std::string_view name, int nameColumn) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(12, 14);
  PRINT(frameRow("┌"_cp, "─"_cp, 38, "┐"_cp), 20, 12, box);
  PRINT(std::string("│ "_cp) + std::string(title) + std::string(37 - title.size(), ' ') + std::string("│"_cp), 20, 13, box);
  PRINT(frameRow("└"_cp, "─"_cp, 38, "┘"_cp), 20, 14, box);
  PRINT(name, nameColumn, 13, box);
}

}  // namespace

void LADEQUORB() {
  QUORBBIB& q = quorbbib();
  const std::string fileName = creatureFileName(q.PICKVA.QUORB);
  SearchRec found;
  const bool exists = machine().files.findFirst(fileName, attr::ANY_FILE, found) == doserror::NONE;
  q.VERAND = false;
  if (!exists) {
    EDITINST();
    q.EDITIERE.NAME = q.PICKVA.QUORB;
    q.EDITIERE.STAMM->NAME = q.PICKVA.QUORB;
    ART();
    q.VERAND = false;
    return;
  }
  drawFileWindow("Ich lade", q.PICKVA.QUORB.str() + " !", 31);
  std::vector<uint8_t> bytes;
  const int error = machine().files.readFile(fileName, bytes);
  CreatureFileProblem problem = readCreature(bytes);
  if (error != doserror::NONE) problem.what = "sie ist nicht lesbar";
  LOSCHUNNOTIG();
  SCHLIESE(12, 14);
  if (!problem.sound()) showError("Die Datei " + fileName + std::string(" ist beschädigt: "_cp) + problem.what + ".");
  UBERSETZE();
  q.VERAND = false;
}

void SAVEQUORB() {
  QUORBBIB& q = quorbbib();
  q.VERAND = false;
  if (q.KEINEGRAFIK) drawFileWindow("Ich sichere", q.EDITIERE.NAME.view(), 34);
  const std::string fileName = creatureFileName(q.EDITIERE.NAME);
  const int error = machine().files.replaceFile(fileName, creatureFileBytes());
  if (q.KEINEGRAFIK) SCHLIESE(12, 14);
  if (error != doserror::NONE)
    machine().runTime.runError(error, "Die Datei " + utf8FromCp437(fileName) +
                                          " konnte nicht geschrieben werden (E/A-Fehler " + std::to_string(error) +
                                          "); die alte Datei ist unverändert.");
}

}  // namespace quorb
