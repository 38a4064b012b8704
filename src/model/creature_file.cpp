/*
 * Translates between a network with its species and the bytes of a creature file. The bytes hold
 * four counts, then neurodes, arrows, remarks, sensors and actors, and a trailer; encodeCreature
 * and decodeCreature pass through them in this one order, so a change to one side needs the same
 * change to the other. The readers take a record's fields first and link the record when the bytes
 * have not run out, so that a cut file leaves no half record. readCreature and creatureFileBytes
 * apply this to the program state from quorbbib().
 */
#include "model/creature_file.h"

#include <algorithm>

#include "model/byte_codec.h"
#include "model/kinds.h"
#include "model/network.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace quorb {

namespace {

// Kind codes of the file, indexed by code.
constexpr ARTEN KIND_OF_CODE[] = {ARTEN::LICH,  ARTEN::LAUT, ARTEN::BILD, ARTEN::DIODE, ARTEN::PORTAUS,
                                  ARTEN::BYTAUS, ARTEN::POR,  ARTEN::BYT,  ARTEN::MOTOR, ARTEN::TASTE};
constexpr uint8_t CODE_COUNT = 10;

// Inverse of KIND_OF_CODE by linear search; a kind the table lacks gives 0, which reads back as
// LICH.
uint8_t codeOfKind(ARTEN art) {
  for (uint8_t code = 0; code < CODE_COUNT; ++code)
    if (KIND_OF_CODE[code] == art) return code;
  return 0;
}

constexpr ByteOrder CREATURE_ORDER = ByteOrder::HIGH_FIRST;

// INTEGER values are stored plus 32768.
void SCHREIBEINT(ByteWriter& out, int16_t value) { out.word(static_cast<uint16_t>(value + 32768)); }
int16_t LESEINT(ByteReader& in) { return static_cast<int16_t>(in.word() - 32768); }

template <class T>
T* pushFront(T*& head) {
  return pushFront(head, allocate<T>());
}

void readNeurodes(ByteReader& in, uint16_t count, EDITTYP& network) {
  for (uint16_t i = 0; i < count && !in.ended(); ++i) {
    const uint8_t threshold = in.byte();
    const int16_t x = LESEINT(in), y = LESEINT(in);
    if (in.ended()) return;
    pushFront(network.NEURODEN, newNeurode(x, y, threshold));
  }
}

void readArrows(ByteReader& in, uint16_t count, EDITTYP& network) {
  for (uint16_t i = 0; i < count && !in.ended(); ++i) {
    const int16_t x = LESEINT(in), y = LESEINT(in), xe = LESEINT(in), ye = LESEINT(in);
    const bool exciting = in.boolean();
    if (in.ended()) return;
    pushFront(network.PFEILE, newArrow(x, y, xe, ye, exciting));
  }
}

void readRemarks(ByteReader& in, uint16_t count, EDITTYP& network) {
  for (uint16_t i = 0; i < count && !in.ended(); ++i) {
    const int16_t x = LESEINT(in), y = LESEINT(in);
    const NAMEN text = in.line();
    if (in.ended()) return;
    SCHRIFTP record = pushFront(network.SCHRIFT);
    record->X = x;
    record->Y = y;
    record->TEXT = text;
  }
}

// An angle word over 32767 is a damaged value; it is taken modulo a full circle.
int16_t readAngle(ByteReader& in, CreatureFileProblem& problem) {
  const uint16_t word = in.word();
  if (word <= 32767) return static_cast<int16_t>(word);
  problem.what = "ein Winkel über 32767"_cp;
  // The problem is noted but reading goes on: 40000 becomes 40, as 111 full circles are 39960.
  return static_cast<int16_t>(word % 360);
}

// Has to take the same fields in the same order as writeKindData, or the records that follow are
// read from the wrong place. MOTOR, TASTE, BYT and BYTAUS carry no data and take no bytes.
void readKindData(ByteReader& in, IOTEXT& item, CreatureFileProblem& problem) {
  if (hasAngles(item.ART)) {
    item.AWINKEL = readAngle(in, problem);
    item.EWINKEL = readAngle(in, problem);
  } else if (hasNumber(item.ART)) {
    item.NUMMER = in.word();
  } else if (item.ART == ARTEN::BILD) {
    item.XPOS = in.word();
    item.YPOS = in.word();
    item.TEXT = in.line();
    item.ATR = in.byte();
  }
}

void writeKindData(ByteWriter& out, const IOTEXT& item) {
  if (hasAngles(item.ART)) {
    out.word(static_cast<uint16_t>(item.AWINKEL));
    out.word(static_cast<uint16_t>(item.EWINKEL));
  } else if (hasNumber(item.ART)) {
    out.word(item.NUMMER);
  } else if (item.ART == ARTEN::BILD) {
    out.word(item.XPOS);
    out.word(item.YPOS);
    out.line(item.TEXT);
    out.byte(item.ATR);
  }
}

// The eight bit items of one byte, stored one after another, share one byte record.
class ByteRecordSharing {
 public:
  explicit ByteRecordSharing(BYTEZ& byteRecords) : byteRecords_(byteRecords) {}

  void assign(IOTEXT& item) {
    // The name without its first character, so "0AUS" and "1AUS" both give "AUS". The min keeps an
    // empty name from making substr throw.
    const NAMEN common = item.NAME.view().substr(std::min<std::size_t>(1, item.NAME.size()));
    // Compares with the last bit item alone: bits of AUS, then ZAHL, then AUS again make three
    // records. Items of other kinds in between do not matter, since they are not passed to assign.
    if (current_ == nullptr || !GLEICH(common, previousBitName_)) current_ = pushFront(byteRecords_);
    item.BYTEHAND = current_;
    previousBitName_ = common;
  }
  BYTEZ current() const { return current_; }

 private:
  BYTEZ& byteRecords_;
  BYTEZ current_ = nullptr;
  NAMEN previousBitName_;
};

BYTEZ readSensorsAndActors(ByteReader& in, uint16_t count, STAMMBIBLIOTHEK& species, BYTEZ& byteRecords,
                           CreatureFileProblem& problem) {
  ByteRecordSharing sharing(byteRecords);
  for (uint16_t i = 0; i < count && !in.ended(); ++i) {
    // Filled on the stack first, so an unknown kind or an early end allocates no item.
    IOTEXT read;
    read.NAME = in.line();
    read.X = LESEINT(in);
    read.Y = LESEINT(in);
    const uint8_t code = in.byte();
    if (in.ended()) break;
    if (code >= CODE_COUNT) {
      problem.what = "eine unbekannte Art von Sensor oder Aktor";
      continue;  // such a record carries no data
    }
    read.ART = KIND_OF_CODE[code];
    readKindData(in, read, problem);
    if (in.ended()) break;
    IOZ item = allocate<IOTEXT>();
    *item = read;
    item->WEITER = nullptr;
    // AKTSEN holds the last item, so appending keeps file order without a walk through the list;
    // with an empty list it is not looked at.
    if (species.SENSOREN == nullptr) {
      species.SENSOREN = item;
    } else {
      species.AKTSEN->WEITER = item;
    }
    species.AKTSEN = item;
    if (isBitKind(item->ART)) sharing.assign(*item);
  }
  return sharing.current();
}

// Reads the fields into locals and copies them to the species after the check for an early end, so
// a cut trailer changes nothing there.
std::optional<CreatureTrailer> readTrailer(ByteReader& in, STAMMBIBLIOTHEK& species) {
  const bool kind = in.boolean();
  CreatureTrailer trailer;
  trailer.name = in.line();
  const NAMEN first = in.line(), second = in.line();
  const uint16_t colour = in.word(), pattern = in.word();
  const int16_t column = LESEINT(in), row = LESEINT(in);
  const uint8_t x = in.byte(), y = in.byte();
  if (in.ended()) return std::nullopt;
  species.QUORBART = kind;
  species.VORFAHREN[1] = first;
  species.VORFAHREN[2] = second;
  species.FARBE = colour;
  species.MUSTER = pattern;
  // The cursor's screen cell lies within the editor window.
  trailer.place = {column, row, static_cast<uint8_t>(std::min<int>(x, 9)), static_cast<uint8_t>(std::min<int>(y, 5))};
  return trailer;
}

}  // namespace

std::string creatureFileName(const NAMEN& name) {
  return DosFiles::localFileName(plainName(name.view().substr(0, 8))) + ".QRB";
}

std::string creatureNameProblem(const NAMEN& name) {
  // Judges the same first 8 characters that creatureFileName uses; a wildcard at the ninth place
  // does not count.
  const std::string_view base = name.view().substr(0, 8);
  // Blanks alone would make the hidden file ".QRB".
  if (plainName(base).empty()) return "Aus einem leeren Namen wird kein Dateiname.";
  if (base.find_first_of("*?") == std::string_view::npos && !base.starts_with('.')) return {};
  return "Aus " + plainName(base) + " wird kein Dateiname (* oder ? oder ein Punkt am Anfang).";
}

DecodedCreature decodeCreature(const std::vector<uint8_t>& bytes, EDITTYP& network, BYTEZ& byteRecords) {
  DecodedCreature result;
  ByteReader in(bytes, CREATURE_ORDER);
  const uint16_t neurodes = in.word(), arrows = in.word(), remarks = in.word(), items = in.word();
  readNeurodes(in, neurodes, network);
  readArrows(in, arrows, network);
  readRemarks(in, remarks, network);
  result.lastByteRecord = readSensorsAndActors(in, items, *network.STAMM, byteRecords, result.problem);
  result.trailer = readTrailer(in, *network.STAMM);
  // Covers the steps above together, since ended() stays set; its message replaces one about an
  // angle or an unknown kind.
  if (in.ended()) {
    result.problem.what = "die Datei endet zu früh"_cp;
    result.problem.complete = false;
  }
  return result;
}

uint64_t heapBytesToLoad(const std::vector<uint8_t>& bytes) {
  const auto count = [&](std::size_t at) { return at + 1 < bytes.size() ? (bytes[at] << 8 | bytes[at + 1]) : 0; };
  uint64_t rest = bytes.size() > 8 ? bytes.size() - 8 : 0;
  const auto take = [&](uint64_t announced, uint64_t leastBytes) {
    // A count is cut to what the remaining bytes could hold at leastBytes per record: 28 bytes
    // leave 20 after the counts, so 1000 announced neurodes of 5 bytes become 4.
    const uint64_t n = std::min(announced, rest / leastBytes);
    rest -= n * leastBytes;
    return n;
  };
  // Taken in file order, as each take lessens rest for the next. The least sizes are those with
  // empty texts: a remark is two words and a CR, 5 bytes; an item is a CR, two words and the kind
  // code, 6.
  const uint64_t neurodes = take(count(0), 5), arrows = take(count(2), 9), remarks = take(count(4), 5),
                 items = take(count(6), 6);
  const uint64_t program = 3 + 8 * (neurodes + items) + 4 * arrows;
  return STAMMBIBLIOTHEK::GROESSE + neurodes * NEUROD::GROESSE + arrows * PFEILT::GROESSE +
         remarks * SCHRIFTTYP::GROESSE + items * (IOTEXT::GROESSE + BYTETYP::GROESSE) +
         (program / 256 + 2) * TEXTE::GROESSE + 3 * FENSTE::GROESSE;
}

std::vector<uint8_t> encodeCreature(const EDITTYP& network, const EditorPlace& place) {
  // network.STAMM must not be null here, and the counts below are right for lists of up to 65,535
  // records.
  const STAMMBIBLIOTHEK& species = *network.STAMM;
  ByteWriter out(CREATURE_ORDER);
  out.word(static_cast<uint16_t>(countList(network.NEURODEN)));
  out.word(static_cast<uint16_t>(countList(network.PFEILE)));
  out.word(static_cast<uint16_t>(countList(network.SCHRIFT)));
  out.word(static_cast<uint16_t>(countList(species.SENSOREN)));
  // Written from the head on, while decodeCreature puts each neurode, arrow and remark it reads at
  // the head, so saving and loading turns the order of these three lists around.
  for (const NEUROD* n = network.NEURODEN; n != nullptr; n = n->WEITER) {
    out.byte(n->SCHWELLWERT);
    SCHREIBEINT(out, n->X);
    SCHREIBEINT(out, n->Y);
  }
  for (const PFEILT* a = network.PFEILE; a != nullptr; a = a->WEITER) {
    SCHREIBEINT(out, a->XANFANG);
    SCHREIBEINT(out, a->YANFANG);
    SCHREIBEINT(out, a->XENDE);
    SCHREIBEINT(out, a->YENDE);
    out.boolean(a->ANREGEND);
  }
  for (const SCHRIFTTYP* r = network.SCHRIFT; r != nullptr; r = r->WEITER) {
    SCHREIBEINT(out, r->X);
    SCHREIBEINT(out, r->Y);
    out.line(r->TEXT);
  }
  for (const IOTEXT* item = species.SENSOREN; item != nullptr; item = item->WEITER) {
    out.line(item->NAME);
    SCHREIBEINT(out, item->X);
    SCHREIBEINT(out, item->Y);
    out.byte(codeOfKind(item->ART));
    writeKindData(out, *item);
  }
  out.boolean(species.QUORBART);
  out.line(species.NAME);
  out.line(species.VORFAHREN[1]);
  out.line(species.VORFAHREN[2]);
  out.word(species.FARBE);
  out.word(species.MUSTER);
  SCHREIBEINT(out, place.SEITENX);
  SCHREIBEINT(out, place.SEITENY);
  out.byte(place.X);
  out.byte(place.Y);
  return std::move(out).bytes();
}

CreatureFileProblem readCreature(const std::vector<uint8_t>& bytes) {
  QUORBBIB& q = quorbbib();
  EDITINST();
  const DecodedCreature read = decodeCreature(bytes, q.EDITIERE, q.BYTEHANDLE);
  q.HILFBYTEHANDLE = read.lastByteRecord;
  if (read.trailer) {
    // A file without a name keeps the name it was looked for by.
    if (!read.trailer->name.empty()) q.PICKVA.QUORB = read.trailer->name;
    q.SEITENX = read.trailer->place.SEITENX;
    q.SEITENY = read.trailer->place.SEITENY;
    q.X = read.trailer->place.X;
    q.Y = read.trailer->place.Y;
  }
  // Goes through renameSpecies so that the library index moves with the name; setting NAME
  // directly would leave a linked species under its old keys. Without a whole trailer the name is
  // the one PICKVA.QUORB already held.
  renameSpecies(q, q.EDITIERE.STAMM, q.PICKVA.QUORB);
  q.EDITIERE.NAME = q.PICKVA.QUORB;
  return read.problem;
}

namespace {

EditorPlace editorPlaceOf(const QUORBBIB& state) { return {state.SEITENX, state.SEITENY, state.X, state.Y}; }

}  // namespace

std::vector<uint8_t> creatureFileBytes() {
  const QUORBBIB& q = quorbbib();
  return encodeCreature(q.EDITIERE, editorPlaceOf(q));
}

// Both functions hold a reference to state, so state has to outlive the result. place gives the
// cursor as it is when called, and changed leaves PFEILANZAHL alone when no count is given.
EditedCreature editedCreatureOf(QUORBBIB& state) {
  return {&state.EDITIERE, [&state] { return editorPlaceOf(state); },
          [&state](std::optional<uint16_t> arrows) {
            state.VERAND = true;
            if (arrows) state.PFEILANZAHL = *arrows;
          }};
}

}  // namespace quorb
