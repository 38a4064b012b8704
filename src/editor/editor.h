// The network editor: one object that owns the editor's working state, with the nested procedures
// of the editor as its operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/kinds.h"
#include "model/network.h"
#include "model/records.h"
#include "platform/key_codes.h"

namespace quorb {

// AUFGABE 1: paint the edited network; 2: edit it; 3 and above: the simulation display.
void EDIEREN();
// EDIEREN for one task; AUFGABE is as it was afterwards.
void runEditor(uint8_t aufgabe);

// F12 in the editor saves the creature now, through QUORBBIB::saveCommand.
inline constexpr uint8_t SAVE_KEY = key::F12;

// Grid geometry of the editor window.
inline constexpr int VIEW_COLUMNS = 10;
inline constexpr int VIEW_ROWS = 6;
inline constexpr int GRID_TOP = 4;

// Where the cursor's screen cell (X, Y) shows its element text, and its grid dot.
int cellColumn();
int cellRow();
int cursorDotColumn();

class Editor {
 public:
  void EDIEREN();

  // Start of a view: the whole grid area as clip rectangle, the view origin from the cursor.
  void EDITKOPF();
  // The editor's function-key texts and head text.
  void EDI();
  // The status line on row 3.
  void ZEILE_SPALTE();
  // One idle step of the cursor blink.
  void BLIN();
  void SCROLLX();
  void SCROLLY();

  // Drawing.
  void QUORBANZEIGEN();
  void ANGLEICHEN();
  void PFEIL(int X, int Y, int XE, int YE);
  void ZIEHE(int XA, int YA, int XE, int YE);
  void SCHREIBE(uint8_t TEXT, int X, int Y);

  // Placing and deleting.
  void SETZEN();
  void SETZ();
  bool INITI();
  void LOSCH();
  void LOSCHPFEIL();
  void DELPFEIL();
  void DELAKT();
  // AKTSEN out of the list, without the arrows of its cell.
  void unlinkSensorOrActor();
  void LOSCHACT();

  // Sensors and actors.
  void ACT();

  // Zoom, remarks, level and info.
  void ZOOM();
  void BEMERKUNG();
  void EBENE();
  void INFO();
  void repaintView();

  // One pass of the main loop with the key already read.
  void pass(uint8_t code);

  // The working state (the locals of the editor), open to its operations.
  uint8_t BLINKEN = 0;
  int X1 = 0, Y1 = GRID_TOP, X2 = 79, Y2 = 24;
  bool PFEILA = false;
  bool ANREGEND = true;
  int OLDX = 0, OLDY = 0;
  int SAX = 0, SAY = 0;
  int ALTX = 0, ALTY = 0;
  int AX = 0, AY = 0;
  int SIX = 0, SIY = 0;
  ARTER ALTSTAT = ARTER::NEURODE;
  std::string ALTSCHWELL;
  bool AKTIV = false;
  uint8_t BIT = 255;
  uint8_t SORTE = 0;
  NAMEN BYTENAME;
  uint16_t IONUMMER = 0;
  bool ENE = false;
  DRAHTZ AKTVAR = nullptr;

  // The work area of SETZEN, shared by its nested operations.
  struct WorkArea {
    int STELLE = 3;
    std::string SCHWELLE;
    uint8_t EING = 0;
    NEURODZ HILFN = nullptr;
    int SCHWELL = 0;
    int XKOR = 0, YKOR = 0;
    bool ENDE = true;
    bool AKT = false;
    bool EXISTENT = false;
    IOZ ZURUKSEN = nullptr;
    NEURODZ ZURUKNEUZ = nullptr;
    PFEILZ ZURUKPFEIZ = nullptr;
  } work;

  // Sensors, actors, inputs and outputs.
  // A new sensor or actor at the head of the species' list; AKTSEN on it, ZURUKSEN nil.
  void SETACT();
  // The locals of ACT.
  struct ActLocals {
    uint8_t EIN = 0;                     // the last key read
    int16_t ANWINKEL = 0, ENWINKEL = 0;  // start and end angle being chosen
    int16_t XM = 0, YM = 0;              // centre of the field drawing
    std::string BUFFER;                  // the start angle as shown
    IOZ ZWI = nullptr;                   // cursor of the motor check
    bool GEF = false;                    // the motor check goes on
    bool ENE = false;                    // a name dialog was cancelled, or graphics failed
    uint8_t ALTSORTE = 0;                // the menu entry marked until now
    uint8_t ENDO = 0;                    // cancel result of the number dialogs, not looked at
    int32_t ZWISCHEN = 0;                // the value handed to a number dialog
  } act;

 private:
  static bool movesOnly(uint8_t code);
  void stepHistory(bool back);
  void saveNow();
  void commandOrSidewaysMove(uint8_t code);
  void verticalMove(uint8_t code);
  void mouseKey();
  void cursorLeft();
  void cursorRight();
  void cursorUp();
  void cursorDown();
  void bookmarkKey(int n);
  void selectMode(ARTER mode);
  bool visible(int gx, int gy, int originX, int originY) const;
  bool cameIntoView(int gx, int gy) const;
  void printNeurode(const NEUROD& neurode, int originX, int originY);
  void printRemark(const SCHRIFTTYP& remark, int originX, int originY);
  void printSensorOrActor(const IOTEXT& item, int originX, int originY);
  void drawArrow(PFEILZ arrow);
  void drawArrowsNearView();
  void clipToColumnStrip(bool right);
  void paintGridArea();
  void enterThreshold();
  void dropStartedArrow();
  std::vector<uint8_t> savedCell() const;
  void restoreCell(const std::vector<uint8_t>& cell);
  void placeArrowEnd();
  void showArrowStart(int gx, int gy, uint8_t attribute);
  bool findNeurodeAtCursor();
  bool findSensorOrActorAtCursor();
  void refuseArrowFromActor();
  void deleteNeurode();
  void deleteArrowStep();
  void redrawAfterDeleting();
  int level(int column, int row) const;
  bool arrowActive(const PFEILT& arrow) const;
  bool jumped_ = false;

  // Sensors, actors, inputs and outputs.
  void creatureACT();
  bool fieldPicture();
  void drawFieldScene(bool lamp);
  void chooseAngles();
  void drawField();
  void showAngles();
  void fieldKey(bool extended);
  bool motorCheck();
  void takeBack(const IOTEXT& before);
  void refuseSecondMotor(bool right);
  void programACT();
  void outputMenu();
  void inputMenu();
  bool chooseEntry(const std::string_view* lines, int count, int markColumn, uint8_t first);
  void startGroup();
  void editSoundOrScreen();
  void placeBit();
  void placeRow();
  void addBit();
  void printAtCursorCell(std::string_view text, uint8_t attribute);
};

// The 6-character cell texts of the elements.
std::string neurodeText(uint8_t threshold);
std::string sensorOrActorText(const IOTEXT& item);

}  // namespace quorb
