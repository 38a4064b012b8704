#include "dialogs/file_dialog.h"

#include "dialogs/creature_file_dialogs.h"
#include "editor/editor.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {

// A typed name comes back with a blank after it; the comparisons here do not count that blank.
NAMEN firstEight(std::string_view name) { return plainName(name.substr(0, 8)); }

// The listing of DATEIEN: creature files first, then directories. PFAD holds the host's current
// directory whole, however long: the searches need all of it, only the frame's title is cut.
class Listing {
 public:
  explicit Listing(std::string& path) : PFAD(path) {}
  ~Listing() { releaseList(SUCHE); }

  // DATEIEN: true when a creature file was chosen, false after Esc.
  bool DATEIEN() {
    for (;;) {
      collect();
      drawFrame();
      const uint8_t key = select();
      SCHLIESE(4, 24);
      const std::string BUFFER = chosenName();
      const bool directory = QUORBAKT > ABNUNDIR;
      releaseList(SUCHE);
      AKTSUCHE = nullptr;
      if (key == key::ESC) return false;
      if (!directory) {
        quorbbib().PICKVA.QUORB = BUFFER.substr(0, BUFFER.find('.'));
        return true;
      }
      machine().files.changeDirectory(BUFFER);
      PFAD = machine().files.currentDirectory();
    }
  }

 private:
  void NEUSUCHE() {
    SUCHTYPZ entry = allocate<SUCHTYP>();
    if (SUCHE == nullptr) {
      SUCHE = entry;
    } else {
      AKTSUCHE->WEITER = entry;
    }
    AKTSUCHE = entry;
    ++QUORBHOCHST;
  }

  // Creature files are files, directories are directories: a directory named like a creature file
  // is listed among the directories only, and a file without an extension (a program) not at all.
  void search(const std::string& pattern, uint8_t attributes, bool directories) {
    SearchRec& SUCHEI = searchRecord_;
    for (int error = machine().files.findFirst(pattern, attributes, SUCHEI);
         error == doserror::NONE && QUORBHOCHST < LISTING_LIMIT; error = machine().files.findNext(SUCHEI)) {
      if (((SUCHEI.attr & attr::DIRECTORY) != 0) != directories) continue;
      NEUSUCHE();
      AKTSUCHE->DATEI = SUCHEI.name;
    }
  }

  void collect() {
    QUORBHOCHST = 0;
    QUORBAKT = 1;
    ALTQUORBAKT = 1;
    if (!PFAD.empty() && PFAD.back() == '\\') PFAD.pop_back();
    search(PFAD + "\\*.QRB", attr::ANY_FILE, false);
    ABNUNDIR = QUORBHOCHST;
    if (QUORBHOCHST < LISTING_LIMIT) search(PFAD + "\\*.", attr::DIRECTORY, true);
    // A directory named like a creature file is seen among the directories.
    if (QUORBHOCHST < LISTING_LIMIT) search(PFAD + "\\*.QRB", attr::DIRECTORY, true);
  }

  static int entryColumn(int k) { return 15 * ((k - 1) % 4 + 1) - 4; }
  static int entryRow(int k) { return (k - 1) / 4 + 5; }

  void drawFrame() {
    const uint8_t box = quorbbib().PICKVA.TEXT[3];
    FENSTER(4, 24);
    PRINT(frameRow("┌"_cp, "─"_cp, 61, "┐"_cp), 9, 4, box);
    for (int row = 5; row <= 5 + QUORBHOCHST / 4; ++row) PRINT(frameRow("│"_cp, " ", 61, "│"_cp), 9, row, box);
    PRINT(frameRow("└"_cp, "─"_cp, 61, "┘"_cp), 9, 6 + QUORBHOCHST / 4, box);
    // A path too long for the frame shows its end.
    std::string shown = PFAD;
    if (shown.size() > 59) shown = ".." + shown.substr(shown.size() - 57);
    PRINT(" " + shown + " ", 40 - static_cast<int>(shown.size() + 2) / 2, 4, box);
    int k = 1;
    for (SUCHTYPZ entry = SUCHE; entry != nullptr; entry = entry->WEITER, ++k)
      PRINT(entry->DATEI, entryColumn(k), entryRow(k), box);
  }

  void highlight() {
    const PICKTYP& pick = quorbbib().PICKVA;
    ATRIBUT(entryColumn(ALTQUORBAKT) - 1, entryRow(ALTQUORBAKT), 14, pick.TEXT[3]);
    ATRIBUT(entryColumn(QUORBAKT) - 1, entryRow(QUORBAKT), 14, pick.TEXT[1]);
  }

  uint8_t select() {
    uint8_t key = 0;
    do {
      highlight();
      waitForKeyWithClock();
      key = machine().keyboard.readKey();
      ALTQUORBAKT = QUORBAKT;
      if (key == key::UP && QUORBAKT > 4) QUORBAKT -= 4;
      if (key == key::DOWN && QUORBAKT + 4 <= QUORBHOCHST) QUORBAKT += 4;
      if (key == key::RIGHT && QUORBAKT < QUORBHOCHST) QUORBAKT += 1;
      if (key == key::LEFT && QUORBAKT > 1) QUORBAKT -= 1;
      if (key == key::MOUSE && clickedEntry()) key = key::ENTER;
    } while (key != key::ESC && key != key::ENTER);
    return key;
  }

  // A click on an entry chooses it; true for a double click, which takes it as Enter does.
  bool clickedEntry() {
    const std::optional<Click> click = takeClick();
    if (!click || click->row < entryRow(1) || click->column < entryColumn(1) - 1) return false;
    const int across = (click->column - (entryColumn(1) - 1)) / 15;
    const int k = (click->row - entryRow(1)) * 4 + across + 1;
    if (across > 3 || k > QUORBHOCHST) return false;
    QUORBAKT = k;
    return click->twice;
  }

  std::string chosenName() const {
    int k = 1;
    for (SUCHTYPZ entry = SUCHE; entry != nullptr; entry = entry->WEITER, ++k)
      if (k == QUORBAKT) return entry->DATEI.str();
    return "NONAME";
  }

  std::string& PFAD;
  SUCHTYPZ SUCHE = nullptr;
  SUCHTYPZ AKTSUCHE = nullptr;
  int QUORBHOCHST = 0;
  int ABNUNDIR = 0;
  int QUORBAKT = 1;
  int ALTQUORBAKT = 1;
  SearchRec searchRecord_;
};

// Asks for the directory until it is entered unchanged or made the current directory; a path that
// cannot be made so is named in an error box before the prompt comes again. The proposal
// confirmed with Enter counts as unchanged even where the dialog cut it at a blank, so a directory
// with a blank near the start of its path can still be listed.
bool askForDirectory(std::string& PFAD, bool& ENE) {
  for (;;) {
    PFAD = machine().files.currentDirectory();
    const NAMEN proposal = std::string_view(PFAD).substr(0, 20);
    NAMEN PFADZWIS = proposal;
    NAM(PFADZWIS, "Pfad", ENE);
    if (ENE) return false;
    if (PFADZWIS == proposal.view() || PFADZWIS == cutAfterFirstBlank(proposal)) return true;
    if (machine().files.changeDirectory(PFADZWIS) == doserror::NONE) {
      PFAD = machine().files.currentDirectory();
      return true;
    }
    showError("Der Pfad " + plainName(PFADZWIS) + " ist kein Verzeichnis.");
  }
}

void refuseTheEditedCreature() {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(10, 12);
  PRINT("╔═════════════════════ Fehler ═══════════════════╗"_cp, 3, 10, box);
  PRINT("║ Dieses Quorb ist doch das gerade editierte !!! ║"_cp, 3, 11, box);
  PRINT("╚════════════════════════════════════════════════╝"_cp, 3, 12, box);
  waitForKeyWithClock();
  SCHLIESE(10, 12);
}

// A name that makes no file name of its own is refused with a box saying why.
bool refusedName(const NAMEN& name) {
  const std::string problem = creatureNameProblem(name);
  if (!problem.empty()) showError(problem);
  return !problem.empty();
}

}  // namespace

bool askForAnotherName() {
  QUORBBIB& q = quorbbib();
  NAMEN name = q.EDITIERE.NAME;
  for (;;) {
    bool cancelled = false;
    NAM(name, "Neuer Name", cancelled);
    if (cancelled) return false;
    const NAMEN typed = plainName(name);
    if (typed.empty() || GLEICH(typed, "UNBENANNT") || refusedName(typed)) continue;
    if (machine().files.exists(creatureFileName(typed))) {
      showError(creatureFileName(typed) + " gibt es schon.");
      continue;
    }
    q.EDITIERE.NAME = typed;
    renameSpecies(q, q.EDITIERE.STAMM, typed);
    q.PICKVA.QUORB = typed;
    q.editedFile = {};
    return true;
  }
}

void LADEN(bool NEU, bool& ENE) {
  QUORBBIB& q = quorbbib();
  if (q.VERAND) SAVEQUORB();
  if (NEU) {
    // The name is typed into a copy: Esc, even at a repeated prompt, leaves the name from before,
    // and so does a signal that ends the program while the name is half typed.
    NAMEN typed = q.PICKVA.QUORB;
    do {
      NAM(typed, "Laden", ENE);
      if (ENE) return;
    } while (GLEICH(plainName(typed), "UNBENANNT") || refusedName(typed));
    q.PICKVA.QUORB = typed;
  } else {
    std::string PFAD;
    if (!askForDirectory(PFAD, ENE)) return;
    Listing listing(PFAD);
    ENE = !listing.DATEIEN();
    if (ENE) return;
  }
  if (GLEICH(firstEight(q.PICKVA.QUORB), firstEight(q.EDITIERE.NAME))) {
    refuseTheEditedCreature();
    q.PICKVA.QUORB = q.EDITIERE.NAME;
    return;
  }
  // Unsaved changes that could not be saved before are saved now, perhaps in another directory;
  // while that fails, no other creature is loaded over them.
  if (q.VERAND && !SAVEQUORB()) {
    q.PICKVA.QUORB = q.EDITIERE.NAME;
    return;
  }
  LADEQUORB();
  runEditor(1);
}

bool nameTheUntitledCreature() {
  bool ENE = false;
  LADEN(true, ENE);
  return !ENE;
}

}  // namespace quorb
