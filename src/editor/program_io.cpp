// Enter in actor or sensor mode in a program species: the "Ausgabe" and "Eingabe" menus, groups of
// eight one-bit elements placed bit by bit (7 down to 0) or with Ins all in a row, the loudspeaker
// and the screen text.
#include <array>

#include "editor/editor.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {
constexpr uint8_t NO_GROUP = 255;
constexpr uint8_t BYTE_ENTRY = 1, PORT_ENTRY = 2, SOUND_ENTRY = 3, SCREEN_ENTRY = 4;
constexpr int MENU_TOP = 10, MENU_COLUMN = 20;
constexpr uint8_t LIGHT_GREY = 7;

constexpr std::array<std::string_view, 6> OUTPUT_MENU = {
    "╔═══ Ausgabe ════╗"_cp, "║ Byte           ║"_cp, "║ Port           ║"_cp,
    "║ Lautsprecher   ║"_cp, "║ Bildschirm     ║"_cp, "╚════════════════╝"_cp};
constexpr std::array<std::string_view, 5> INPUT_MENU = {"╔═ Eingabe ═╗"_cp, "║ Byte    < ║"_cp,
                                                        "║ Port      ║"_cp, "║ Taste     ║"_cp,
                                                        "╚═══════════╝"_cp};

const NAMEN SIXTEEN_BLANKS = std::string(16, ' ');

// The entry of the "Ausgabe" menu for an output of this kind; 0 for any other kind.
uint8_t outputEntry(ARTEN art) {
  switch (art) {
    case ARTEN::BYTAUS: return BYTE_ENTRY;
    case ARTEN::PORTAUS: return PORT_ENTRY;
    case ARTEN::LAUT: return SOUND_ENTRY;
    case ARTEN::BILD: return SCREEN_ENTRY;
    default: return 0;
  }
}

ARTEN bitKind(bool actor, uint8_t entry) {
  if (actor) return entry == BYTE_ENTRY ? ARTEN::BYTAUS : ARTEN::PORTAUS;
  return entry == BYTE_ENTRY ? ARTEN::BYT : entry == PORT_ENTRY ? ARTEN::POR : ARTEN::TASTE;
}

std::string bitDigit(uint8_t bit) { return std::string(1, static_cast<char>('0' + bit)); }

// A number dialog on a field. A number confirmed with Enter is kept; Esc leaves the field as it was.
template <class Field>
void askNumber(Field& field, uint16_t highest, const NAMEN& title, int32_t& ZWISCHEN, uint8_t& ENDO) {
  ZWISCHEN = field;
  ZAHL(ZWISCHEN, 0, highest, title, ENDO);
  if (ENDO == 2) field = static_cast<Field>(ZWISCHEN);
}

void showHead(std::string text) {
  quorbbib().KOPFZEILE = std::move(text);
  FUNK();
}
}  // namespace

void Editor::programACT() {
  if (BIT != NO_GROUP) {
    placeBit();
  } else if (work.AKT) {
    outputMenu();
  } else {
    inputMenu();
  }
}

void Editor::outputMenu() {
  STAMMZ species = quorbbib().EDITIERE.STAMM;
  work.EXISTENT = findSensorOrActorAtCursor();
  BYTENAME = work.EXISTENT ? species->AKTSEN->NAME : SIXTEEN_BLANKS;
  NAM(BYTENAME, "Ausgabe", act.ENE);
  BYTENAME.append("    ");
  if (act.ENE) return;
  uint8_t first = work.EXISTENT ? outputEntry(species->AKTSEN->ART) : BYTE_ENTRY;
  // An element of another kind: the entry chosen last, or the first when none has been chosen.
  if (first == 0) first = SORTE >= BYTE_ENTRY && SORTE <= SCREEN_ENTRY ? SORTE : BYTE_ENTRY;
  if (!chooseEntry(OUTPUT_MENU.data(), OUTPUT_MENU.size(), 35, first)) return;
  if (SORTE == BYTE_ENTRY || SORTE == PORT_ENTRY) {
    startGroup();
  } else {
    editSoundOrScreen();
  }
}

void Editor::inputMenu() {
  BYTENAME = SIXTEEN_BLANKS;
  NAM(BYTENAME, "Eingabe", act.ENE);
  BYTENAME.append("    ");
  if (act.ENE) return;
  if (!chooseEntry(INPUT_MENU.data(), INPUT_MENU.size(), 30, BYTE_ENTRY)) return;
  startGroup();
}

// The menu box from row 10 on, the mark "<" starting on entry `first`; Up and Down (by their codes
// alone) move it round. The entry goes to SORTE; false after Esc, which leaves SORTE as it was.
bool Editor::chooseEntry(const std::string_view* lines, int count, int markColumn, uint8_t first) {
  Keyboard& keyboard = machine().keyboard;
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  const int bottom = MENU_TOP + count - 1;
  const uint8_t entries = static_cast<uint8_t>(count - 2);
  const uint8_t before = SORTE;
  SORTE = first;
  FENSTER(MENU_TOP, bottom);
  for (int i = 0; i < count; ++i) PRINT(lines[i], MENU_COLUMN, MENU_TOP + i, box);
  act.ALTSORTE = SORTE;
  do {
    PRINT(" ", markColumn, MENU_TOP + act.ALTSORTE, box);
    PRINT("<", markColumn, MENU_TOP + SORTE, box);
    act.ALTSORTE = SORTE;
    waitForKeyWithClock();
    act.EIN = keyboard.readKey();
    if (act.EIN == key::UP) SORTE = SORTE == 1 ? entries : static_cast<uint8_t>(SORTE - 1);
    if (act.EIN == key::DOWN) SORTE = SORTE == entries ? 1 : static_cast<uint8_t>(SORTE + 1);
    // A click on an entry marks it, a double click takes it.
    if (const auto click = act.EIN == key::MOUSE ? takeClick() : std::nullopt;
        click && click->row > MENU_TOP && click->row <= MENU_TOP + entries && click->column > MENU_COLUMN &&
        click->column < MENU_COLUMN + static_cast<int>(lines[0].size()) - 1) {
      SORTE = static_cast<uint8_t>(click->row - MENU_TOP);
      if (click->twice) act.EIN = key::ENTER;
    }
  } while (act.EIN != key::ENTER && act.EIN != key::ESC);
  SCHLIESE(MENU_TOP, bottom);
  if (act.EIN == key::ENTER) return true;
  SORTE = before;
  return false;
}

// Byte, port or key: the group's eight elements come with the next Enter presses on free cells.
void Editor::startGroup() {
  QUORBBIB& q = quorbbib();
  BIT = 7;
  showHead("Bit " + bitDigit(BIT));
  if (SORTE == PORT_ENTRY) askNumber(IONUMMER, 65535, "Port-Nummer", act.ZWISCHEN, act.ENDO);
  if (SORTE == BYTE_ENTRY) {
    q.HILFBYTEHANDLE = pushFront(q.BYTEHANDLE, allocate<BYTETYP>());
  }
}

// The loudspeaker or the screen text, on the element found on the cursor cell or a new one.
void Editor::editSoundOrScreen() {
  QUORBBIB& q = quorbbib();
  if (!work.EXISTENT) {
    SETACT();
    q.EDITIERE.STAMM->AKTSEN->ATR = LIGHT_GREY;  // a new screen text starts visible
  }
  q.VERAND = true;
  q.VERANDERT = true;
  IOTEXT& item = *q.EDITIERE.STAMM->AKTSEN;
  item.X = q.SEITENX;
  item.Y = q.SEITENY;
  item.NAME = BYTENAME;
  printAtCursorCell("{" + BYTENAME.str().substr(0, 4) + "}", q.PICKVA.TEXT[2]);
  if (SORTE == SOUND_ENTRY) {
    item.ART = ARTEN::LAUT;
    askNumber(item.NUMMER, 65535, "Frequenz", act.ZWISCHEN, act.ENDO);
    return;
  }
  item.ART = ARTEN::BILD;
  askNumber(item.XPOS, 79, "X-Koordinate", act.ZWISCHEN, act.ENDO);
  askNumber(item.YPOS, 24, "Y-Koordinate", act.ZWISCHEN, act.ENDO);
  NAM(item.TEXT, "Text", act.ENE);
  askNumber(item.ATR, 255, "Attribut", act.ZWISCHEN, act.ENDO);
}

// The next bit of the group; an occupied cell is passed over without a word.
void Editor::placeBit() {
  if (findSensorOrActorAtCursor()) return;
  const std::string face = bitDigit(BIT) + BYTENAME.str().substr(0, 3);
  printAtCursorCell(work.AKT ? "{" + face + "}" : "[" + face + "]", quorbbib().PICKVA.TEXT[2]);
  addBit();
}

// The bits still to come in one step, from the cursor cell to the right, passing over occupied
// cells; the view is painted afresh.
void Editor::placeRow() {
  QUORBBIB& q = quorbbib();
  const int16_t column = q.SEITENX;
  for (; BIT != NO_GROUP && q.SEITENX <= GRID_LIMIT; ++q.SEITENX)
    if (!findSensorOrActorAtCursor()) addBit();
  q.SEITENX = column;
  EDITKOPF();
  QUORBANZEIGEN();
}

void Editor::addBit() {
  QUORBBIB& q = quorbbib();
  const std::string digit = bitDigit(BIT);
  SETACT();
  --BIT;
  IOTEXT& item = *q.EDITIERE.STAMM->AKTSEN;
  item.X = q.SEITENX;
  item.Y = q.SEITENY;
  item.NAME = digit + BYTENAME.str();
  item.ART = bitKind(work.AKT, SORTE);
  if (isBitKind(item.ART)) item.BYTEHAND = q.HILFBYTEHANDLE;
  if (isPortKind(item.ART)) item.NUMMER = IONUMMER;
  if (BIT != NO_GROUP) {
    showHead("Bit " + bitDigit(BIT));
    return;
  }
  q.VERAND = true;
  q.VERANDERT = true;
  showHead("Editor");
}

}  // namespace quorb
