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

// The named creature is not loaded: the edited one stays, or at the start an untitled one begins.
void refuseToLoad(const std::string& why) {
  QUORBBIB& q = quorbbib();
  showError(why);
  if (q.EDITIERE.STAMM == nullptr) {
    q.PICKVA.QUORB = "UNBENANNT";
    EDITINST();
  }
  q.PICKVA.QUORB = q.EDITIERE.NAME;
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
    renameSpecies(q, q.EDITIERE.STAMM, q.PICKVA.QUORB);
    ART();
    q.VERAND = false;
    return;
  }
  if ((found.attr & attr::DIRECTORY) != 0) {
    refuseToLoad(found.name + " ist ein Verzeichnis, keine Quorb-Datei; nichts wurde geladen.");
    return;
  }
  showFileWindow("Ich lade", q.PICKVA.QUORB.str() + " !", 31);
  std::vector<uint8_t> bytes;
  const int error = machine().files.readFile(fileName, bytes, CREATURE_FILE_MOST_BYTES);
  if (!fitsTheHeap(bytes)) {
    // Refused: the library and the edited creature stay as they are.
    SCHLIESE(12, 14);
    refuseToLoad("Nicht genug Speicher: " + fileName + " wurde nicht geladen.");
    return;
  }
  const CreatureFileProblem problem = readCreature(bytes);
  q.editedFile = {machine().files.currentDirectory(), found.name, error == doserror::NONE && problem.complete, {}};
  LOSCHUNNOTIG();
  SCHLIESE(12, 14);
  if (error != doserror::NONE) showError("Die Datei " + fileName + " ist nicht lesbar: " + failureReason(error) + ".");
  else if (!problem.sound()) showError("Die Datei " + fileName + std::string(" ist beschädigt: "_cp) + problem.what + ".");
  UBERSETZE();
  q.VERAND = false;
}

namespace {

// Where a save writes: back into the file the creature came from, from any current directory,
// unless the last save there failed and another directory has been made current since; else the
// file of its own name in the current directory.
struct SaveTarget {
  std::string file;
  bool origin = false;
};

SaveTarget saveTarget() {
  const QUORBBIB& q = quorbbib();
  const CreatureFile& from = q.editedFile;
  const std::string here = machine().files.currentDirectory();
  if (!from.name.empty()) {
    if (from.directory == here) return {from.name, true};
    if (from.failedFrom.empty() || from.failedFrom == here) return {from.directory + "/" + from.name, true};
  }
  return {creatureFileName(q.EDITIERE.NAME), false};
}

// Why the target may not be replaced, empty when it may: a file not read whole stays as it was,
// and a file the creature did not come from is another's.
std::string refusal(const SaveTarget& target) {
  if (target.origin) {
    if (quorbbib().editedFile.readWhole) return {};
    return target.file + std::string(" ist unverändert, weil die Datei nicht ganz gelesen werden konnte"_cp);
  }
  // A directory of that name is no creature's file: writing over it fails and says so.
  if (!machine().files.fileExists(target.file)) return {};
  return target.file + std::string(" ist unverändert, weil es die Datei schon gibt"_cp);
}

// Asks for a new name instead of replacing the target; a file of another creature is named first,
// as the prompt alone would not say why it comes.
bool askInsteadOfReplacing(const SaveTarget& target, const std::string& why) {
  if (!target.origin) showError(why + ".");
  return askForAnotherName();
}

// Writes the edited creature, with the "Ich sichere" window while graphics mode has been left.
int writeEditedCreature(const SaveTarget& target) {
  QUORBBIB& q = quorbbib();
  if (q.KEINEGRAFIK) showFileWindow("Ich sichere", q.EDITIERE.NAME.view(), 34);
  const int error = machine().files.replaceFile(target.file, creatureFileBytes());
  if (q.KEINEGRAFIK) SCHLIESE(12, 14);
  if (error == doserror::NONE && !target.origin) q.editedFile = {machine().files.currentDirectory(), target.file, true, {}};
  if (error == doserror::NONE && target.origin) q.editedFile.readWhole = true;
  if (target.origin) q.editedFile.failedFrom = error != doserror::NONE ? machine().files.currentDirectory() : "";
  return error;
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
  SaveTarget target = saveTarget();
  if (const std::string why = refusal(target); !why.empty()) {
    if (!askInsteadOfReplacing(target, why)) {
      q.VERAND = true;
      return false;
    }
    target = saveTarget();
  }
  const int error = writeEditedCreature(target);
  if (error == doserror::NONE) return true;
  q.VERAND = true;
  showError("Die Datei " + target.file + " wurde nicht gesichert: " + failureSentence(error));
  return false;
}

std::string saveAtExit(bool mayAsk) {
  QUORBBIB& q = quorbbib();
  q.VERAND = false;
  SaveTarget target = saveTarget();
  std::string problem = refusal(target);
  if (!problem.empty() && mayAsk && askInsteadOfReplacing(target, problem)) {
    target = saveTarget();
    problem.clear();
  }
  if (problem.empty()) {
    const int error = writeEditedCreature(target);
    if (error == doserror::NONE) return {};
    problem = target.file + " wurde nicht gesichert: " + failureReason(error);
  }
  const auto rescue = machine().files.writeRescueCopy(rescueBaseName(), creatureFileBytes());
  return utf8FromCp437(problem) +
         (rescue ? "; die Änderungen stehen in " + *rescue : std::string("; auch eine Rettungskopie war nicht möglich"));
}

}  // namespace quorb
