#include "dialogs/creature_file_dialogs.h"

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/species_dialogs.h"
#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "dialogs/file_dialog.h"
#include "species/species_library.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "species/species_library.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {



// Whether the creature fits the heap once the edited network, which the load replaces, is freed.
bool fitsTheHeap(const std::vector<uint8_t>& bytes) {
  const EDITTYP& e = quorbbib().EDITIERE;
  const uint64_t freed = countList(e.NEURODEN) * uint64_t{NEUROD::GROESSE} + countList(e.PFEILE) * uint64_t{PFEILT::GROESSE} +
                         countList(e.SCHRIFT) * uint64_t{SCHRIFTTYP::GROESSE};
  return heapBytesToLoad(bytes) <= machine().heap.memAvail() + freed;
}

}  // namespace

void showFileWindow(std::string_view title, std::string_view name, int nameColumn) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(12, 14);
  PRINT(frameRow("┌"_cp, "─"_cp, 38, "┐"_cp), 20, 12, box);
  PRINT(std::string("│ "_cp) + std::string(title) + std::string(37 - title.size(), ' ') + std::string("│"_cp), 20, 13, box);
  PRINT(frameRow("└"_cp, "─"_cp, 38, "┘"_cp), 20, 14, box);
  PRINT(name, nameColumn, 13, box);
}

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
  showFileWindow("Ich lade", q.PICKVA.QUORB.str() + " !", 31);
  std::vector<uint8_t> bytes;
  const int error = machine().files.readFile(fileName, bytes, CREATURE_FILE_MOST_BYTES);
  if (!fitsTheHeap(bytes)) {
    // Refused: the library and the edited creature stay as they are.
    SCHLIESE(12, 14);
    showError("Nicht genug Speicher: " + fileName + " wurde nicht geladen.");
    q.PICKVA.QUORB = q.EDITIERE.NAME;
    return;
  }
  CreatureFileProblem problem = readCreature(bytes);
  if (error != doserror::NONE) problem.what = "sie ist nicht lesbar";
  q.editedFile = {machine().files.currentDirectory(), found.name, error == doserror::NONE && problem.complete};
  LOSCHUNNOTIG();
  SCHLIESE(12, 14);
  if (!problem.sound()) showError("Die Datei " + fileName + std::string(" ist beschädigt: "_cp) + problem.what + ".");
  UBERSETZE();
  q.VERAND = false;
}

namespace {

// The file a save writes: the one the creature came from while its directory is the current one,
// else the creature's own file name.
std::string saveTarget() {
  const QUORBBIB& q = quorbbib();
  if (!q.editedFile.name.empty() && q.editedFile.directory == machine().files.currentDirectory())
    return q.editedFile.name;
  return creatureFileName(q.EDITIERE.NAME);
}

bool mayReplace(const std::string& fileName) {
  const CreatureFile& origin = quorbbib().editedFile;
  return origin.readWhole || fileName != origin.name;
}

// Writes the edited creature, with the "Ich sichere" window while graphics mode has been left.
int writeEditedCreature(const std::string& fileName) {
  QUORBBIB& q = quorbbib();
  if (q.KEINEGRAFIK) showFileWindow("Ich sichere", q.EDITIERE.NAME.view(), 34);
  const int error = machine().files.replaceFile(fileName, creatureFileBytes());
  if (q.KEINEGRAFIK) SCHLIESE(12, 14);
  if (error == doserror::NONE) q.editedFile = {machine().files.currentDirectory(), fileName, true};
  return error;
}

std::string failureReason(int error) {
  switch (error) {
    case doserror::PATH_NOT_FOUND: return "Pfad nicht gefunden";
    case doserror::ACCESS_DENIED: return "Zugriff verweigert";
    case doserror::DISK_WRITE_ERROR: return std::string("Schreibfehler, Datenträger voll?"_cp);
    default: return "E/A-Fehler " + std::to_string(error);
  }
}

// The creature's name as part of a host file name.
std::string rescueBaseName() {
  std::string name = DosFiles::localFileName(quorbbib().EDITIERE.NAME.view());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "UNBENANNT" : name;
}

}  // namespace

bool SAVEQUORB() {
  QUORBBIB& q = quorbbib();
  q.VERAND = false;
  std::string fileName = saveTarget();
  if (!mayReplace(fileName)) {
    if (!askForAnotherName()) {
      q.VERAND = true;
      return false;
    }
    fileName = creatureFileName(q.EDITIERE.NAME);
  }
  const int error = writeEditedCreature(fileName);
  if (error == doserror::NONE) return true;
  q.VERAND = true;
  showError("Die Datei " + fileName + " wurde nicht gesichert: " + failureReason(error) + ".");
  return false;
}

std::string saveAtExit(bool mayAsk) {
  QUORBBIB& q = quorbbib();
  q.VERAND = false;
  std::string fileName = saveTarget();
  std::string problem;
  if (!mayReplace(fileName)) {
    if (mayAsk && askForAnotherName()) {
      fileName = creatureFileName(q.EDITIERE.NAME);
    } else {
      problem = fileName + std::string(" ist unverändert, weil die Datei nicht ganz gelesen werden konnte"_cp);
    }
  }
  if (problem.empty()) {
    const int error = writeEditedCreature(fileName);
    if (error == doserror::NONE) return {};
    problem = fileName + " wurde nicht gesichert: " + failureReason(error);
  }
  const auto rescue = machine().files.writeRescueCopy(rescueBaseName(), creatureFileBytes());
  return utf8FromCp437(problem) +
         (rescue ? "; die Änderungen stehen in " + *rescue : std::string("; auch eine Rettungskopie war nicht möglich"));
}

}  // namespace quorb
