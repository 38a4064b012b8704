// The records in which the program holds creatures, species, settings and the world. Every record
// lives on the heap with its record size (GROESSE) and is linked through WEITER.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "platform/fixed.h"

namespace quorb {

inline constexpr int NAMENSLAENGE = 20;
inline constexpr int COUPLE = 2;
inline constexpr int NACHKOMMEN_ANZAHL = 5;
inline constexpr int KINDERZAHL = 4;
inline constexpr int LICHTER = 10;

using NAMEN = BoundedString<NAMENSLAENGE>;
using FILLSTRING = BoundedString<255>;

// An arrow number: PO[1] high byte, PO[2] low byte; (255, 255) is none.
using PO = IndexedArray<uint8_t, 1, 2>;
inline PO noArrow() {
  PO p;
  p[1] = 255;
  p[2] = 255;
  return p;
}
inline uint16_t arrowNumberOf(const PO& p) { return static_cast<uint16_t>(p[1] * 256 + p[2]); }
inline PO toPO(uint16_t number) {
  PO p;
  p[1] = static_cast<uint8_t>(number >> 8);
  p[2] = static_cast<uint8_t>(number & 0xFF);
  return p;
}

struct NEUROD {
  static constexpr uint32_t GROESSE = 9;
  uint8_t SCHWELLWERT = 0;
  int16_t X = 0;
  int16_t Y = 0;
  NEUROD* WEITER = nullptr;
};
using NEURODZ = NEUROD*;

struct PFEILT {
  static constexpr uint32_t GROESSE = 15;
  int16_t XANFANG = 0;
  int16_t YANFANG = 0;
  int16_t XENDE = 0;
  int16_t YENDE = 0;
  bool ANREGEND = true;
  PFEILT* WEITER = nullptr;
  PO NUMMER = noArrow();
};
using PFEILZ = PFEILT*;

struct SCHRIFTTYP {
  static constexpr uint32_t GROESSE = 29;
  int16_t X = 0;
  int16_t Y = 0;
  NAMEN TEXT;
  SCHRIFTTYP* WEITER = nullptr;
};
using SCHRIFTP = SCHRIFTTYP*;

enum class ARTEN : uint8_t { DIODE = 0, LICH, MOTOR, BYT, POR, TASTE, BYTAUS, PORTAUS, BILD, LAUT };

struct BYTETYP {
  static constexpr uint32_t GROESSE = 5;
  uint8_t EINAUS = 0;
  BYTETYP* WEITER = nullptr;
};
using BYTEZ = BYTETYP*;

// A sensor or actor. The variant fields of the original overlay one another; here each has its own
// place, and only the fields of the item's ART are meaningful.
struct IOTEXT {
  static constexpr uint32_t GROESSE = 58;
  NAMEN NAME;
  IOTEXT* WEITER = nullptr;
  int16_t X = 0;
  int16_t Y = 0;
  PO AN_AUS = noArrow();
  ARTEN ART = ARTEN::DIODE;
  int16_t AWINKEL = 0;   // DIODE, LICH
  int16_t EWINKEL = 0;   // DIODE, LICH
  uint16_t NUMMER = 0;   // POR, PORTAUS: port; LAUT: frequency
  BYTEZ BYTEHAND = nullptr;  // BYT, BYTAUS
  uint16_t XPOS = 0;     // BILD
  uint16_t YPOS = 0;     // BILD
  NAMEN TEXT;            // BILD
  uint8_t ATR = 0;       // BILD
};
using IOZ = IOTEXT*;

struct TEXTE {
  static constexpr uint32_t GROESSE = 260;
  IndexedArray<uint8_t, 0, 255> PROG;
  TEXTE* WEITER = nullptr;
};
using TEXTZ = TEXTE*;

struct STAMMBIBLIOTHEK {
  static constexpr uint32_t GROESSE = 191;
  bool QUORBART = true;
  NAMEN NAME;
  IndexedArray<NAMEN, 1, COUPLE> VORFAHREN;
  IndexedArray<NAMEN, 1, NACHKOMMEN_ANZAHL> NACHKOMMEN;
  IOZ SENSOREN = nullptr;
  IOZ AKTSEN = nullptr;
  TEXTZ PROGRAMM = nullptr;
  STAMMBIBLIOTHEK* WEITER = nullptr;
  uint16_t FARBE = 0;
  uint16_t MUSTER = 0;
  uint16_t BEWERTUNG = 0;
};
using STAMMZ = STAMMBIBLIOTHEK*;

struct EDITTYP {
  BoundedString<20> NAME;
  NEURODZ NEURODEN = nullptr;
  NEURODZ NEUZ = nullptr;
  PFEILZ PFEILE = nullptr;
  PFEILZ PFEIZ = nullptr;
  SCHRIFTP SCHRIFT = nullptr;
  SCHRIFTP SCHRIFTZ = nullptr;
  STAMMZ STAMM = nullptr;
};

// Learning data, built by the simulation.
struct LERNTEXT {
  static constexpr uint32_t GROESSE = 260;
  FILLSTRING TEXT;
  LERNTEXT* WEITER = nullptr;
};
using LERNTEXTZ = LERNTEXT*;

struct LERNENTYP {
  static constexpr uint32_t GROESSE = 32;
  NAMEN NAME;
  uint8_t MASKE = 0;
  bool HEX = false;
  char AKTLERN = 0;
  LERNENTYP* WEITER = nullptr;
  LERNTEXTZ EINAUS = nullptr;
};
using LERNENTYPZ = LERNENTYP*;

struct LERNTYP {
  static constexpr uint32_t GROESSE = 37;
  NAMEN NAME;
  uint8_t MAXEINAUS = 0;
  uint8_t MAXEIN = 0;
  uint16_t ENDX = 0;
  LERNENTYPZ LERNMOD = nullptr;
  LERNENTYPZ LERNEIN = nullptr;
  LERNENTYPZ LERNAUS = nullptr;
};
using LERNTYPZ = LERNTYP*;

struct MUTATIONSTYP {
  uint8_t NEURODENWERT = 0, PFEILART = 0, NEUPFEIL = 0, NEUNEUROD = 0;
  uint8_t ANDERELICHT = 0, ANDERESENSOR = 0, NEULICHT = 0, NEUSENSOR = 0;
  int32_t TIMER = 0, ALARM = 0;
  int16_t GRENZELINKS = 0, GRENZERECHTS = 0, GRENZEOBEN = 0, GRENZEUNTEN = 0;
  uint16_t ENERGIEVERLOREN = 0;
  uint8_t EVOLUTIONSART = 0, VERANDHAUFIG = 0;
  uint16_t ABWANNTEILEN = 0;
  uint8_t VERANDZAHL = 0, NEURODENVERANDWERT = 0;
  bool PROTOKOLL = false;
  NAMEN EVQRBNAME;
  uint8_t ABGLEICH = 0, ENDEZAHL = 0, MAXDURCHLAUF = 0;
};

// The editor's element modes.
enum class ARTER : uint8_t { NEURODE = 0, PFEILE = 1, AKTOR = 2, SENSOR = 3 };

// The settings record, stored in QUORB.PCK.
struct PICKTYP {
  NAMEN QUORB;
  IndexedArray<uint8_t, 1, 9> ATRI;
  IndexedArray<uint8_t, 1, 3> TEXT;
  uint8_t BLINK = 0;
  uint8_t BLINKATT = 0;
  ARTER NEURODEN = ARTER::NEURODE;
  NAMEN GRAPHDRIVERPFAD;
  bool GITTERON = false;
  uint16_t PAUSE = 0;
  uint8_t EBENE = 0;
  IndexedArray<IndexedArray<int16_t, 1, 2>, 1, 10> MERKPUNKTE;
  int16_t XSTELLE = 0;
  int16_t YSTELLE = 0;
  int16_t ZOOMFAKTOR = 0;
  bool SOFORTLOSCHEN = false;
};

// World records: creatures in the world, lamps, wire tables, photodiode counters.
struct DRAHT {
  static constexpr uint32_t GROESSE = 260;
  std::bitset<256> PFEIL;  // the 256 wires of the block, each on or off; all start off
  DRAHT* WEITER = nullptr;
};
using DRAHTZ = DRAHT*;

struct ZAHLERTYP {
  static constexpr uint32_t GROESSE = 10;
  ZAHLERTYP* WEITER = nullptr;
  double ZAHLER = 0;
};
using ZAHLERZEIGER = ZAHLERTYP*;

struct POSITIONSBIBLIOTHEK {
  static constexpr uint32_t GROESSE = 58;
  NAMEN NAME;
  int16_t X = 0, Y = 0, ALTX = 0, ALTY = 0, WINKEL = 0;
  bool TOD = false;
  int32_t ENERGIE = 0;
  DRAHTZ VARIABLEN = nullptr;
  POSITIONSBIBLIOTHEK* WEITER = nullptr;
  PO LINKS = noArrow();
  PO RECHTS = noArrow();
  ZAHLERZEIGER PULSZAHLER = nullptr;
  ZAHLERZEIGER AKTZAHLER = nullptr;
  uint16_t QUORBNUMMER = 0;
};
using POSITZ = POSITIONSBIBLIOTHEK*;

struct LAMPE {
  static constexpr uint32_t GROESSE = 41;
  int16_t Y = 0, X = 0, AWINKEL = 0, EWINKEL = 0;
  PO HELLIGKEIT = noArrow();
  NAMEN NAME;
  uint16_t LAMPENNUMMER = 0;
  LAMPE* WEITER = nullptr;
  POSITZ SEGMENT = nullptr;
};
using LAMPZ = LAMPE*;

struct LICHTBIBLIOTHEK {
  LAMPZ UNBEWEGT = nullptr;
  LAMPZ UNZ = nullptr;
  LAMPZ BEWEGT = nullptr;
  LAMPZ BEZ = nullptr;
};

// One saved screen row of the window stack.
struct FENSTE {
  static constexpr uint32_t GROESSE = 168;
  FENSTE* ZURUK = nullptr;
  uint8_t BILD[160] = {};
  FENSTE* WEITER = nullptr;
};
using FENSTEZ = FENSTE*;

// The link at the end of a list linked through WEITER: the head when the list is empty, else the
// last record's WEITER.
template <class T>
T*& endOfList(T*& head) {
  T** tail = &head;
  while (*tail != nullptr) tail = &(*tail)->WEITER;
  return *tail;
}

// Puts the record at the head of a list linked through WEITER, and returns it.
template <class T>
T* pushFront(T*& head, T* record) {
  record->WEITER = head;
  head = record;
  return record;
}

// Turns a list linked through WEITER round, in place.
template <class T>
void reverseList(T*& head) {
  T* reversed = nullptr;
  while (head != nullptr) {
    T* next = head->WEITER;
    head->WEITER = reversed;
    reversed = head;
    head = next;
  }
  head = reversed;
}

// The length of a list linked through WEITER.
template <class T>
int countList(const T* head) {
  int n = 0;
  for (; head != nullptr; head = head->WEITER) ++n;
  return n;
}

}  // namespace quorb
