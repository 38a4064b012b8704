#include "shell/quorb.h"

#include "dialogs/creature_file_dialogs.h"
#include "dialogs/file_dialog.h"
#include "dialogs/species_dialogs.h"
#include "editor/editor.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "shell/kept_world.h"
#include "shell/overlay_digest.h"
#include "shell/settings_file.h"
#include "species/species_library.h"
#include "toolkit/dialogs.h"
#include "toolkit/help.h"
#include "toolkit/info.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb {

void SIMULATION() { machine().overlay.enter("SIMULATION"); }
void OPTIONEN() { machine().overlay.enter("OPTIONEN"); }
void MACHEPROGRAMM() { machine().overlay.enter("MACHEPROGRAMM"); }

namespace {

// What the heap keeps for boxes and dialogs, however full the world or the network makes it: room
// for several screens of windows.
constexpr uint32_t WINDOW_RESERVE = 64 * 1024;

std::string_view overlayMessage(int code) {
  switch (code) {
    case -1: return "Overlay Manager Fehler";
    case -2: return "Overlay Datei nicht gefunden";
    case -3: return "Nicht genug Speicher für den Overlay Puffer"_cp;
    case -4: return "Overlay Datei I/O Fehler";
    case -5: return "EMS Treiber nicht installiert";
    case -6: return "Nicht genug EMS Speicher";
    default: return "";
  }
}

// Starts the overlay manager; asks for the overlay's directory while it does not start.
void startOverlay() {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  q.ERRORCODE = static_cast<int16_t>(m.overlay.init("QUORB.OVR", OVERLAY_DIGEST));
  while (q.ERRORCODE != 0) {
    drawErrorBox(overlayMessage(q.ERRORCODE));
    if (q.ERRORCODE != -1 && q.ERRORCODE != -2 && q.ERRORCODE != -4) m.runTime.halt(1);
    q.PFAD = m.files.currentDirectory();
    NAM(q.PFAD, "Pfad", q.ENE);
    SCHLIESE(1, 3);
    if (!q.PFAD.empty() && (q.PFAD.view().back() == '\\' || q.PFAD.view().back() == '/'))
      q.PFAD = q.PFAD.view().substr(0, q.PFAD.size() - 1);
    q.PFAD.append("\\quorb.ovr");
    if (q.ENE) m.runTime.halt(1);
    q.ERRORCODE = static_cast<int16_t>(m.overlay.init(q.PFAD, OVERLAY_DIGEST));
  }
}

void loadCommandLineCreatures(const std::vector<std::string>& parameters) {
  QUORBBIB& q = quorbbib();
  for (const std::string& parameter : parameters) {
    if (!parameter.empty() && parameter[0] == '/') continue;
    // A wildcard would find another creature's file: such a name is named and passed over.
    if (const std::string problem = creatureNameProblem(NAMEN(parameter)); !problem.empty()) {
      showError(problem);
      continue;
    }
    q.PICKVA.QUORB = parameter;
    const bool exists = machine().files.exists(creatureFileName(q.PICKVA.QUORB));
    q.VERAND = false;
    if (exists) LADEQUORB();
  }
}

void showCurrentCreature() {
  QUORBBIB& q = quorbbib();
  q.AUFGABE = 1;
  EDIEREN();
  q.AUFGABE = 2;
}

void readSettings(bool hadParameters) {
  QUORBBIB& q = quorbbib();
  std::vector<uint8_t> bytes;
  std::optional<PICKTYP> stored;
  if (machine().files.readFile(SETTINGS_FILE, bytes, SETTINGS_FILE_MOST_BYTES) == doserror::NONE)
    stored = decodeSettings(bytes);
  if (!stored) {
    setSettingsDefaults(q.PICKVA);
    q.SEITENX = 0;
    q.SEITENY = 0;
    q.X = 0;
    q.Y = 0;
    if (hadParameters) {
      // None of the named creatures may exist: the last name, or the untitled one, starts empty.
      if (q.EDITIERE.STAMM == nullptr) {
        if (q.PICKVA.QUORB.empty()) q.PICKVA.QUORB = "UNBENANNT";
        EDITINST();
      }
      showCurrentCreature();
    } else {
      q.PICKVA.QUORB = "UNBENANNT";
      NEUSTART();
    }
    return;
  }
  q.PICKVA = *stored;
  q.X = 0;
  q.Y = 0;
  if (GLEICH(q.PICKVA.QUORB, "UNBENANNT")) {
    NEUSTART();
  } else {
    LADEQUORB();
    showCurrentCreature();
  }
}

void startUp(const std::vector<std::string>& parameters) {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  noteStartDirectory();
  q.untitledNameQuestion = nameTheUntitledCreature;
  q.saveCommand = SAVEQUORB;
  q.VERANDERT = true;
  q.DURCHLAUF = 0;
  q.GENAU = 0;
  q.LERNART = true;
  q.LERN = nullptr;
  q.MAXNUMMER = 0;
  m.video.setCursorShape(Video::HIDDEN_CURSOR);
  setTextDefaults(q.PICKVA);
  q.PFAD = "";
  q.ENE = false;
  startOverlay();
  m.overlay.initEms();
  m.heap.keepForWindows(WINDOW_RESERVE);
  q.BYTEHANDLE = nullptr;
  q.LANGVAR = 0;
  q.VARIABLENZ = nullptr;
  q.AUFGABE = 2;
  q.FENST = nullptr;
  m.console.clrscr();
  q.OLDEXITPROC = m.runTime.EXITPROC;
  m.runTime.EXITPROC = MYEXITPROC;
  Graphics::detectGraph(q.GRAPHDRIVER, q.GRAPHMODE);
  // A plain monochrome adapter, or none found, gets the monochrome segment.
  q.SCREEN = (q.GRAPHDRIVER >= 0 && q.GRAPHDRIVER <= 10 && q.GRAPHDRIVER != graph::HERCMONO) ? 0xB800 : 0xB000;
  q.EDITIERE = EDITTYP{};
  q.AKTSZ = nullptr;
  q.STAMM = nullptr;
  q.libraryIndex.clear();
  q.POSITION = nullptr;
  q.AKTPOS = nullptr;
  loadCommandLineCreatures(parameters);
  readSettings(!parameters.empty());
  readKeptWorld();
  q.LICHT.UNBEWEGT = nullptr;
  q.LICHT.BEWEGT = nullptr;
  q.ENDE = false;
  setMutationStartValues(q.MUTATIONVAR);
  q.MAXEVQRB = 1;
  q.SIMULATIONSART = 1;
}

void showMenuBar() {
  const QUORBBIB& q = quorbbib();
  const bool program = q.EDITIERE.STAMM != nullptr && !q.EDITIERE.STAMM->QUORBART;
  showKeyBar({std::string("Haupt Menü"_cp),
              {" Hilfe        ", " Optionen     ", "Quorb edieren ", " Quorb laden  ", " Simulation   ",
               " Handbuch     ", " Quorb Neu    ", program ? "Quorb Programm" : "", "", " Info         "}});
}

void dispatchMenuKey(uint8_t code) {
  QUORBBIB& q = quorbbib();
  switch (code) {
    case key::F1: HILFE(1); break;
    case key::F2: OPTIONEN(); break;
    case key::F3: EDIEREN(); break;
    case key::F4: LADEN(false, q.ENE); break;
    case key::F5: SIMULATION(); break;
    case key::F6: HILFE(4); break;
    case key::F7: LADEN(true, q.ENE); break;
    case key::F8:
      if (q.EDITIERE.STAMM != nullptr && !q.EDITIERE.STAMM->QUORBART) MACHEPROGRAMM();
      break;
    case key::F10: INFOH(); break;
    case key::ESC: q.ENDE = true; break;
    default: break;
  }
}

void mainMenu() {
  QUORBBIB& q = quorbbib();
  for (;;) {
    showMenuBar();
    waitForKeyWithClock();
    if (!withinTheHeap([] { dispatchMenuKey(EINGABE()); })) showHeapFull();
    if (q.ENDE) {
      q.ENDE = false;
      if (EN()) return;
    }
  }
}

// A failure to write the settings at the end is not reported; a kept world, or a creature file of
// its species, that cannot be written is named on standard error. All go to the start directory,
// and nowhere when it is gone. False when the kept world went to a rescue copy instead.
bool writeSettings() {
  writeSettingsFile(encodeSettings(quorbbib().PICKVA));
  return writeKeptWorld();
}

// After a terminating signal nobody may be there to answer, so nothing is asked then.
void saveEditedCreatureAtExit() {
  if (!quorbbib().VERAND) return;
  const std::string notice = saveAtExit(RunTime::pendingSignal() == 0);
  if (notice.empty()) return;
  machine().runTime.addNotice(notice);
  machine().runTime.exitCode = EXIT_CREATURE_NOT_SAVED;
}

}  // namespace

void MYEXITPROC() {
  QUORBBIB& q = quorbbib();
  Machine& m = machine();
  leaveGraphicsMode();
  saveEditedCreatureAtExit();
  m.video.setCursorShape(Video::VISIBLE_CURSOR);
  m.console.noSound();
  m.console.clrscr();
  m.runTime.EXITPROC = q.OLDEXITPROC;
}

int QUORB(const std::vector<std::string>& parameters) {
  RunTime& runTime = machine().runTime;
  const auto recordEnd = [&](auto&& body) {
    try {
      body();
    } catch (const ProgramEnd& end) {
      runTime.exitCode = end.exitCode;
    } catch (const RunTimeError& error) {
      runTime.recordError(error);
      runTime.exitCode = error.code;
    } catch (const HeapFull&) {
      runTime.recordError({203, "Nicht genug Speicher: der Heap ist voll"});
      runTime.exitCode = 203;
    }
  };
  bool settingsRead = false;
  recordEnd([&] {
    startUp(parameters);
    settingsRead = true;
    mainMenu();
    runTime.halt(writeSettings() ? 0 : EXIT_CREATURE_NOT_SAVED);
  });
  // A terminating signal ends the program as leaving does: the settings are written too.
  if (settingsRead && RunTime::pendingSignal() != 0) recordEnd([&] {
    if (!writeSettings()) runTime.exitCode = EXIT_CREATURE_NOT_SAVED;
  });
  // Every procedure of the chain runs, even when one before it ends with an error.
  while (runTime.EXITPROC != nullptr) recordEnd([&] { runTime.runExitProcedures(); });
  return runTime.exitCode;
}

}  // namespace quorb
