#include "model/creature_file.h"

#include "compiler/translate.h"
#include "model/file_dialog.h"
#include "model/species_library.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace quorb {

namespace {

// Kind codes of the file, indexed by code.
constexpr ARTEN KIND_OF_CODE[] = {ARTEN::LICH,  ARTEN::LAUT, ARTEN::BILD, ARTEN::DIODE, ARTEN::PORTAUS,
                                  ARTEN::BYTAUS, ARTEN::POR,  ARTEN::BYT,  ARTEN::MOTOR, ARTEN::TASTE};
constexpr uint8_t CODE_COUNT = 10;

uint8_t codeOfKind(ARTEN art) {
  for (uint8_t code = 0; code < CODE_COUNT; ++code)
    if (KIND_OF_CODE[code] == art) return code;
  return 0;
}

class FileWriter {
 public:
  void byte(uint8_t value) { bytes_.push_back(value); }
  void boolean(bool value) { byte(value ? 1 : 0); }
  void SCHREIBEWORT(uint16_t value) {
    byte(static_cast<uint8_t>(value >> 8));
    byte(static_cast<uint8_t>(value & 0xFF));
  }
  void SCHREIBEINT(int16_t value) { SCHREIBEWORT(static_cast<uint16_t>(value + 32768)); }
  void line(std::string_view text) {
    for (const char c : text) byte(static_cast<uint8_t>(c));
    byte(13);
    byte(10);
  }
  std::vector<uint8_t> bytes() && { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads the file byte by byte; past the end it delivers 26 and remembers that the file ended early.
class FileReader {
 public:
  explicit FileReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  uint8_t byte() {
    if (at_ >= bytes_.size()) {
      ended_ = true;
      return 26;
    }
    return bytes_[at_++];
  }
  bool boolean() { return byte() != 0; }
  uint16_t LESEWORT() {
    const uint8_t high = byte();
    return static_cast<uint16_t>(high << 8 | byte());
  }
  int16_t LESEINT() { return static_cast<int16_t>(LESEWORT() - 32768); }
  NAMEN line() {
    std::string text;
    while (text.size() < NAMENSLAENGE && at_ < bytes_.size() && bytes_[at_] != 13 && bytes_[at_] != 26)
      text += static_cast<char>(bytes_[at_++]);
    while (at_ < bytes_.size() && bytes_[at_] != 13) ++at_;
    if (at_ >= bytes_.size()) {
      ended_ = true;
      return text;
    }
    ++at_;
    if (at_ < bytes_.size() && bytes_[at_] == 10) ++at_;
    return text;
  }
  bool ended() const { return ended_; }

 private:
  const std::vector<uint8_t>& bytes_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

template <class T>
T* pushFront(T*& head) {
  T* record = allocate<T>();
  record->WEITER = head;
  head = record;
  return record;
}

void readNeurodes(FileReader& in, uint16_t count) {
  EDITTYP& e = quorbbib().EDITIERE;
  for (uint16_t i = 0; i < count && !in.ended(); ++i) {
    NEUROD n;
    n.SCHWELLWERT = in.byte();
    n.X = in.LESEINT();
    n.Y = in.LESEINT();
    if (in.ended()) return;
    NEURODZ record = pushFront(e.NEURODEN);
    record->SCHWELLWERT = n.SCHWELLWERT;
    record->X = n.X;
    record->Y = n.Y;
  }
}

void readArrows(FileReader& in, uint16_t count) {
  EDITTYP& e = quorbbib().EDITIERE;
  for (uint16_t i = 0; i < count && !in.ended(); ++i) {
    const int16_t x = in.LESEINT(), y = in.LESEINT(), xe = in.LESEINT(), ye = in.LESEINT();
    const bool exciting = in.boolean();
    if (in.ended()) return;
    PFEILZ record = pushFront(e.PFEILE);
    record->XANFANG = x;
    record->YANFANG = y;
    record->XENDE = xe;
    record->YENDE = ye;
    record->ANREGEND = exciting;
  }
}

void readRemarks(FileReader& in, uint16_t count) {
  EDITTYP& e = quorbbib().EDITIERE;
  for (uint16_t i = 0; i < count && !in.ended(); ++i) {
    const int16_t x = in.LESEINT(), y = in.LESEINT();
    const NAMEN text = in.line();
    if (in.ended()) return;
    SCHRIFTP record = pushFront(e.SCHRIFT);
    record->X = x;
    record->Y = y;
    record->TEXT = text;
  }
}

// An angle word over 32767 is a damaged value; it is taken modulo a full circle.
int16_t readAngle(FileReader& in, CreatureFileProblem& problem) {
  const uint16_t word = in.LESEWORT();
  if (word <= 32767) return static_cast<int16_t>(word);
  problem.what = "ein Winkel über 32767"_cp;
  return static_cast<int16_t>(word % 360);
}

void readKindData(FileReader& in, IOTEXT& item, CreatureFileProblem& problem) {
  switch (item.ART) {
    case ARTEN::LICH:
    case ARTEN::DIODE:
      item.AWINKEL = readAngle(in, problem);
      item.EWINKEL = readAngle(in, problem);
      break;
    case ARTEN::LAUT:
    case ARTEN::PORTAUS:
    case ARTEN::POR: item.NUMMER = in.LESEWORT(); break;
    case ARTEN::BILD:
      item.XPOS = in.LESEWORT();
      item.YPOS = in.LESEWORT();
      item.TEXT = in.line();
      item.ATR = in.byte();
      break;
    default: break;
  }
}

// The eight bit items of one byte, stored one after another, share one byte record.
void assignByteRecord(IOTEXT& item, NAMEN& previousBitName) {
  QUORBBIB& q = quorbbib();
  const NAMEN common = item.NAME.view().substr(std::min<std::size_t>(1, item.NAME.size()));
  if (q.HILFBYTEHANDLE == nullptr || !GLEICH(common, previousBitName)) {
    q.HILFBYTEHANDLE = pushFront(q.BYTEHANDLE);
  }
  item.BYTEHAND = q.HILFBYTEHANDLE;
  previousBitName = common;
}

void readSensorsAndActors(FileReader& in, uint16_t count, CreatureFileProblem& problem) {
  QUORBBIB& q = quorbbib();
  STAMMZ species = q.EDITIERE.STAMM;
  NAMEN previousBitName;
  q.HILFBYTEHANDLE = nullptr;
  for (uint16_t i = 0; i < count && !in.ended(); ++i) {
    IOTEXT read;
    read.NAME = in.line();
    read.X = in.LESEINT();
    read.Y = in.LESEINT();
    const uint8_t code = in.byte();
    if (in.ended()) return;
    if (code >= CODE_COUNT) {
      problem.what = "eine unbekannte Art von Sensor oder Aktor";
      continue;  // such a record carries no data
    }
    read.ART = KIND_OF_CODE[code];
    readKindData(in, read, problem);
    if (in.ended()) return;
    IOZ item = allocate<IOTEXT>();
    *item = read;
    item->WEITER = nullptr;
    if (species->SENSOREN == nullptr) {
      species->SENSOREN = item;
    } else {
      species->AKTSEN->WEITER = item;
    }
    species->AKTSEN = item;
    if (item->ART == ARTEN::BYT || item->ART == ARTEN::BYTAUS) assignByteRecord(*item, previousBitName);
  }
}

void readTrailer(FileReader& in) {
  QUORBBIB& q = quorbbib();
  STAMMZ species = q.EDITIERE.STAMM;
  const bool kind = in.boolean();
  const NAMEN name = in.line();
  const NAMEN first = in.line(), second = in.line();
  const uint16_t colour = in.LESEWORT(), pattern = in.LESEWORT();
  const int16_t column = in.LESEINT(), row = in.LESEINT();
  const uint8_t x = in.byte(), y = in.byte();
  if (in.ended()) return;
  species->QUORBART = kind;
  // A file without a name keeps the name it was looked for by.
  if (!name.empty()) q.PICKVA.QUORB = name;
  species->VORFAHREN[1] = first;
  species->VORFAHREN[2] = second;
  species->FARBE = colour;
  species->MUSTER = pattern;
  q.SEITENX = column;
  q.SEITENY = row;
  // The cursor's screen cell lies within the editor window.
  q.X = static_cast<uint8_t>(std::min<int>(x, 9));
  q.Y = static_cast<uint8_t>(std::min<int>(y, 5));
}

void drawFileWindow(std::string_view title, std::string_view name, int nameColumn) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(12, 14);
  PRINT(frameRow("┌"_cp, "─"_cp, 38, "┐"_cp), 20, 12, box);
  PRINT(std::string("│"_cp) + std::string(title) + std::string(37 - title.size(), ' ') + std::string("│"_cp), 20, 13, box);
  PRINT(frameRow("└"_cp, "─"_cp, 38, "┘"_cp), 20, 14, box);
  PRINT(name, nameColumn, 13, box);
}

}  // namespace

std::string creatureFileName(const NAMEN& name) {
  return DosFiles::localFileName(name.view().substr(0, 8)) + ".QRB";
}

CreatureFileProblem readCreature(const std::vector<uint8_t>& bytes) {
  QUORBBIB& q = quorbbib();
  CreatureFileProblem problem;
  FileReader in(bytes);
  EDITINST();
  const uint16_t neurodes = in.LESEWORT(), arrows = in.LESEWORT(), remarks = in.LESEWORT(), items = in.LESEWORT();
  readNeurodes(in, neurodes);
  readArrows(in, arrows);
  readRemarks(in, remarks);
  readSensorsAndActors(in, items, problem);
  readTrailer(in);
  if (in.ended()) {
    problem.what = "die Datei endet zu früh"_cp;
    problem.complete = false;
  }
  q.EDITIERE.STAMM->NAME = q.PICKVA.QUORB;
  q.EDITIERE.NAME = q.PICKVA.QUORB;
  return problem;
}

std::vector<uint8_t> creatureFileBytes() {
  const QUORBBIB& q = quorbbib();
  const EDITTYP& e = q.EDITIERE;
  const STAMMBIBLIOTHEK& species = *e.STAMM;
  FileWriter out;
  out.SCHREIBEWORT(static_cast<uint16_t>(countList(e.NEURODEN)));
  out.SCHREIBEWORT(static_cast<uint16_t>(countList(e.PFEILE)));
  out.SCHREIBEWORT(static_cast<uint16_t>(countList(e.SCHRIFT)));
  out.SCHREIBEWORT(static_cast<uint16_t>(countList(species.SENSOREN)));
  for (const NEUROD* n = e.NEURODEN; n != nullptr; n = n->WEITER) {
    out.byte(n->SCHWELLWERT);
    out.SCHREIBEINT(n->X);
    out.SCHREIBEINT(n->Y);
  }
  for (const PFEILT* a = e.PFEILE; a != nullptr; a = a->WEITER) {
    out.SCHREIBEINT(a->XANFANG);
    out.SCHREIBEINT(a->YANFANG);
    out.SCHREIBEINT(a->XENDE);
    out.SCHREIBEINT(a->YENDE);
    out.boolean(a->ANREGEND);
  }
  for (const SCHRIFTTYP* r = e.SCHRIFT; r != nullptr; r = r->WEITER) {
    out.SCHREIBEINT(r->X);
    out.SCHREIBEINT(r->Y);
    out.line(r->TEXT);
  }
  for (const IOTEXT* item = species.SENSOREN; item != nullptr; item = item->WEITER) {
    out.line(item->NAME);
    out.SCHREIBEINT(item->X);
    out.SCHREIBEINT(item->Y);
    out.byte(codeOfKind(item->ART));
    switch (item->ART) {
      case ARTEN::LICH:
      case ARTEN::DIODE:
        out.SCHREIBEWORT(static_cast<uint16_t>(item->AWINKEL));
        out.SCHREIBEWORT(static_cast<uint16_t>(item->EWINKEL));
        break;
      case ARTEN::LAUT:
      case ARTEN::PORTAUS:
      case ARTEN::POR: out.SCHREIBEWORT(item->NUMMER); break;
      case ARTEN::BILD:
        out.SCHREIBEWORT(item->XPOS);
        out.SCHREIBEWORT(item->YPOS);
        out.line(item->TEXT);
        out.byte(item->ATR);
        break;
      default: break;
    }
  }
  out.boolean(species.QUORBART);
  out.line(species.NAME);
  out.line(species.VORFAHREN[1]);
  out.line(species.VORFAHREN[2]);
  out.SCHREIBEWORT(species.FARBE);
  out.SCHREIBEWORT(species.MUSTER);
  out.SCHREIBEINT(q.SEITENX);
  out.SCHREIBEINT(q.SEITENY);
  out.byte(q.X);
  out.byte(q.Y);
  return std::move(out).bytes();
}

namespace {

// At most what reading `bytes` and translating the creature take of the modelled heap: the counts
// as announced, but no more records than the file's bytes can hold.
uint64_t heapBytesToLoad(const std::vector<uint8_t>& bytes) {
  const auto count = [&](std::size_t at) { return at + 1 < bytes.size() ? (bytes[at] << 8 | bytes[at + 1]) : 0; };
  uint64_t rest = bytes.size() > 8 ? bytes.size() - 8 : 0;
  const auto take = [&](uint64_t announced, uint64_t leastBytes) {
    const uint64_t n = std::min(announced, rest / leastBytes);
    rest -= n * leastBytes;
    return n;
  };
  const uint64_t neurodes = take(count(0), 5), arrows = take(count(2), 9), remarks = take(count(4), 5),
                 items = take(count(6), 6);
  const uint64_t program = 3 + 8 * (neurodes + items) + 4 * arrows;
  return STAMMBIBLIOTHEK::GROESSE + neurodes * NEUROD::GROESSE + arrows * PFEILT::GROESSE +
         remarks * SCHRIFTTYP::GROESSE + items * (IOTEXT::GROESSE + BYTETYP::GROESSE) +
         (program / 256 + 2) * TEXTE::GROESSE + 3 * FENSTE::GROESSE;
}

// Whether the creature fits the heap once the edited network, which the load replaces, is freed.
bool fitsTheHeap(const std::vector<uint8_t>& bytes) {
  const EDITTYP& e = quorbbib().EDITIERE;
  const uint64_t freed = countList(e.NEURODEN) * uint64_t{NEUROD::GROESSE} + countList(e.PFEILE) * uint64_t{PFEILT::GROESSE} +
                         countList(e.SCHRIFT) * uint64_t{SCHRIFTTYP::GROESSE};
  return heapBytesToLoad(bytes) <= machine().heap.memAvail() + freed;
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
  if (q.KEINEGRAFIK) drawFileWindow("Ich sichere", q.EDITIERE.NAME.view(), 34);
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
