// The shared globals of the library unit, held in one state object: one per run, or per test.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/creature_file.h"
#include "model/library_index.h"
#include "model/records.h"
#include "platform/run_time.h"

namespace quorb {

// The file the edited creature was read from, in the DOS names of the directory it lay in; a save
// in that directory goes back to it. A file that could not be read whole is never replaced.
struct CreatureFile {
  std::string directory;
  std::string name;  // empty: the creature has no file yet
  bool readWhole = true;
  // The current directory when the last save into it failed: from another one, the next save goes
  // there instead. Empty while saving into it has not failed.
  std::string failedFrom;
};

// The editor's undo and redo: states of the edited network as creature-file contents, each with the
// editor's place at the time. Held in host memory, not on the modelled heap.
struct EditHistory {
  struct Step {
    std::vector<uint8_t> network;
    int16_t SEITENX = 0, SEITENY = 0;
    uint8_t X = 0, Y = 0;
  };
  std::deque<Step> undo, redo;
  Step current;  // the network as last recorded
  STAMMZ species = nullptr;  // the species record it belongs to
};

// A world file longer than this is not read: far more lines than any world of the program holds.
inline constexpr std::size_t WORLD_FILE_MOST_BYTES = std::size_t{64} << 20;

struct QUORBBIB {
  QUORBBIB();
  ~QUORBBIB();
  QUORBBIB(const QUORBBIB&) = delete;
  QUORBBIB& operator=(const QUORBBIB&) = delete;

  // Settings and the creature being edited.
  PICKTYP PICKVA;
  EDITTYP EDITIERE;

  // The species library and the byte records.
  STAMMZ STAMM = nullptr;
  STAMMZ AKTSZ = nullptr;
  LibraryIndex libraryIndex;  // the look-ups into STAMM
  BYTEZ BYTEHANDLE = nullptr;
  BYTEZ HILFBYTEHANDLE = nullptr;
  uint16_t PFEILANZAHL = 0;
  LERNTYPZ LERN = nullptr;
  bool VERAND = false;
  bool VERANDERT = false;
  CreatureFile editedFile;
  // Where the library's species were read from or last written to: the DOS path of each one's
  // creature file, by the file name in capitals (noteSpeciesFile, speciesFileNoted).
  std::map<std::string, std::string> speciesFiles;
  // Where mutants' creature files are saved (DOS, "" the current directory, else ending in a
  // separator): a mutant's name whose file is there already is passed over.
  std::string mutantDirectory;

  // Main program and editor.
  uint8_t AUFGABE = 0;
  bool ENDE = false;
  int16_t ERRORCODE = 0;
  NAMEN PFAD;
  bool ENE = false;
  uint16_t SCREEN = 0;
  int16_t GRAPHDRIVER = 0;
  int16_t GRAPHMODE = 0;
  ExitProcedure OLDEXITPROC = nullptr;
  // The main program's commands for the editor: how an untitled creature gets its name before it is
  // edited (the file dialog's prompt; true when it got one, without it the creature is not edited),
  // and the save of F12 (which says what failed).
  bool (*untitledNameQuestion)() = nullptr;
  bool (*saveCommand)() = nullptr;
  uint8_t X = 0;         // the cursor's screen cell in the editor window, 0..9
  uint8_t Y = 0;         // 0..5
  int16_t SEITENX = 0;   // the cursor's grid cell
  int16_t SEITENY = 0;
  bool LOSCHEN = false;  // the editor's delete mode
  PFEILZ HILFP = nullptr;  // the arrow being built or freed
  bool KEINEGRAFIK = false;  // graphics mode has been left again
  uint16_t MAXX = 0, MAXY = 0, MAXCOLOR = 0;  // the graphics screen, after a start

  // The toolkit.
  FENSTEZ FENST = nullptr;
  IndexedArray<std::string, 0, 9> FUNKT;
  std::string KOPFZEILE;
  uint8_t EIN = 0;
  EditHistory editHistory;

  // Simulation and learning state, for the overlay modules.
  MUTATIONSTYP MUTATIONVAR;
  uint16_t MAXEVQRB = 0;  // the number of the next mutant species
  uint8_t SIMULATIONSART = 0;
  uint16_t DURCHLAUF = 0;
  uint16_t GENAU = 0;
  bool LERNART = false;

  // The world.
  POSITZ POSITION = nullptr;
  POSITZ AKTPOS = nullptr;
  LICHTBIBLIOTHEK LICHT;
  DRAHTZ VARIABLENZ = nullptr;
  uint16_t LANGVAR = 0;
  uint16_t MAXNUMMER = 0;
  std::string LETZTEWELT;  // the simulation's world as it was left, as world-file text
  // The last world could not be made again nor kept aside: the world the simulation is left with
  // does not replace it.
  bool lastWorldStays = false;
  // LETZTEWELT as it was read from QUORB.WLT at the start, once made again as the world writes it:
  // what the file holds already.
  std::string restoredWorld;
  // The world as F9 last wrote it or F8 last read it, as the world writes it: a file holds it.
  std::string filedWorld;
  // The DOS error of a QUORB.WLT that is there but could not be read (0: none): it is not replaced.
  int keptWorldUnread = 0;
  // The creature files of the species of LETZTEWELT that have none where its lines look for them
  // (mutants never saved): the next F5 reads them from here, and the end of the program writes them
  // there.
  CreatureFiles keptSpeciesFiles;
  // The current directory as the program started, where QUORB.PCK and the kept world are read and
  // written: a DOS path that reaches it however it is renamed (its held descriptor), else its name
  // then (code page 437); empty: the current one.
  std::string startDirectory;

 private:
  QUORBBIB* outer_ = nullptr;
};

// The species of that name has its creature file at `dosPath`, a path from the root (the current
// directory as currentDirectory gives it, a separator, the file name).
void noteSpeciesFile(QUORBBIB& q, const NAMEN& name, std::string dosPath);
// Where the species of that name was last noted to have its file; nothing when it never was.
std::optional<std::string> speciesFileNoted(const QUORBBIB& q, const NAMEN& name);

// The state of the running program (or test).
QUORBBIB& quorbbib();

}  // namespace quorb
