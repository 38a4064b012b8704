#include "world/world.h"

#include <algorithm>
#include <vector>

#include "compiler/program_stream.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/machine.h"

namespace quorb {

namespace {

// The predecessor's WEITER, or the head when there is none, takes the item's WEITER.
template <class T>
void unlink(T*& head, T* before, T* item) {
  (before == nullptr ? head : before->WEITER) = item->WEITER;
}

LAMPZ pushLamp(LAMPZ& head, LAMPZ& cursor) {
  cursor = pushFront(head, allocate<LAMPE>());
  return cursor;
}

void addCounter(POSITIONSBIBLIOTHEK& creature) {
  creature.AKTZAHLER = pushFront(creature.PULSZAHLER, allocate<ZAHLERTYP>());
}

void connectItem(QUORBBIB& q, POSITIONSBIBLIOTHEK& creature, const IOTEXT& item, int16_t IX, int16_t IY) {
  switch (item.ART) {
    case ARTEN::MOTOR:
      (isLeftMotor(item.NAME) ? creature.LINKS : creature.RECHTS) = item.AN_AUS;
      break;
    case ARTEN::DIODE:
      addCounter(creature);
      break;
    case ARTEN::LICH:
      SETLICHT(q, IX, IY, static_cast<uint16_t>(item.AWINKEL), static_cast<uint16_t>(item.EWINKEL), true, item.AN_AUS,
               item.NAME, &creature);
      break;
    default:
      break;
  }
}

// `blocks` private blocks, first created first; each is linked in as soon as it exists, so the
// creature owns whatever was built should the heap run out.
void buildWireTable(POSITIONSBIBLIOTHEK& creature, int blocks) {
  DRAHTZ* tail = &creature.VARIABLEN;
  for (int i = 0; i < blocks; ++i) {
    *tail = allocate<DRAHT>();
    tail = &(*tail)->WEITER;
  }
}

// The private blocks for every wire number the species' program, sensors and actors use, and no
// more; none when they use none. Byte 2 of the first block is the first byte of the program, the end
// marker of an empty one: it counts the blocks only of a stream that cannot be read.
int privateBlocksOf(const STAMMBIBLIOTHEK& species, uint8_t literal) {
  const ProgramStream stream = readProgramStream(species.PROGRAMM, static_cast<std::size_t>(countList(species.SENSOREN)));
  if (!stream.sound()) return literal + 1;
  int highest = -1;
  const auto use = [&](uint16_t number) {
    if (number != NO_NUMBER && number != NO_OUTPUT) highest = std::max<int>(highest, number);
  };
  for (const NeurodeRecord& r : stream.records) {
    for (const uint16_t n : r.exciting) use(n);
    for (const uint16_t n : r.inhibiting) use(n);
    use(r.output);
  }
  for (IOZ item = species.SENSOREN; item != nullptr; item = item->WEITER) use(arrowNumberOf(item->AN_AUS));
  return highest < 0 ? 0 : highest / 256 + 1;
}

// Shared blocks go at the head of VARIABLENZ until there are highest + 1 of them.
void growSharedBlocks(QUORBBIB& q, uint8_t highest) {
  while (q.LANGVAR <= highest) {
    pushFront(q.VARIABLENZ, allocate<DRAHT>());
    ++q.LANGVAR;
  }
}

// The first creature of that species at that cell becomes AKTPOS; `before` is its predecessor.
void findCreature(QUORBBIB& q, const NAMEN& name, int16_t x, int16_t y, POSITZ& before) {
  before = nullptr;
  for (q.AKTPOS = q.POSITION; q.AKTPOS != nullptr; q.AKTPOS = q.AKTPOS->WEITER) {
    if (GLEICH(q.AKTPOS->NAME, name) && q.AKTPOS->X == x && q.AKTPOS->Y == y) return;
    before = q.AKTPOS;
  }
}

// Walks the carried lamps with their cursor BEZ, which ends nil and so never names a freed lamp.
void removeCarriedLamps(LICHTBIBLIOTHEK& licht, uint16_t number) {
  LAMPZ before = nullptr;
  licht.BEZ = licht.BEWEGT;
  while (licht.BEZ != nullptr) {
    LAMPZ lamp = licht.BEZ;
    licht.BEZ = lamp->WEITER;
    if (lamp->LAMPENNUMMER == number) {
      unlink(licht.BEWEGT, before, lamp);
      release(lamp);
    } else {
      before = lamp;
    }
  }
}

void releaseWorldData(POSITIONSBIBLIOTHEK& creature) {
  releaseList(creature.VARIABLEN);
  releaseList(creature.PULSZAHLER);
  creature.AKTZAHLER = nullptr;
}

void takeDown(LICHTBIBLIOTHEK& licht, POSITIONSBIBLIOTHEK& creature) {
  releaseWorldData(creature);
  removeCarriedLamps(licht, creature.QUORBNUMMER);
}

// Every carried lamp whose number is marked leaves LICHT.BEWEGT.
void removeCarriedLampsOf(LICHTBIBLIOTHEK& licht, const std::vector<bool>& numbers) {
  LAMPZ* link = &licht.BEWEGT;
  while (*link != nullptr) {
    LAMPZ lamp = *link;
    if (numbers[lamp->LAMPENNUMMER]) {
      *link = lamp->WEITER;
      release(lamp);
    } else {
      link = &lamp->WEITER;
    }
  }
  licht.BEZ = nullptr;
}

}  // namespace

bool isLeftMotor(const NAMEN& name) { return UPWORT(name.view().substr(0, 4)) == "LINK"; }

void SETLICHT(int16_t AX, int16_t AY, uint16_t IAWINKEL, uint16_t IEWINKEL, bool IBEWEGT, const PO& NUMMER,
              const NAMEN& INAME, POSITZ SEGM) {
  SETLICHT(quorbbib(), AX, AY, IAWINKEL, IEWINKEL, IBEWEGT, NUMMER, INAME, SEGM);
}

void SETLICHT(QUORBBIB& q, int16_t AX, int16_t AY, uint16_t IAWINKEL, uint16_t IEWINKEL, bool IBEWEGT, const PO& NUMMER,
              const NAMEN& INAME, POSITZ SEGM) {
  LAMPZ lamp = IBEWEGT ? pushLamp(q.LICHT.BEWEGT, q.LICHT.BEZ) : pushLamp(q.LICHT.UNBEWEGT, q.LICHT.UNZ);
  lamp->X = AX;
  lamp->Y = AY;
  lamp->AWINKEL = static_cast<int16_t>(IAWINKEL);
  lamp->EWINKEL = static_cast<int16_t>(IEWINKEL);
  lamp->HELLIGKEIT = NUMMER;
  lamp->NAME = INAME;
  // A fixed lamp keeps the number 0 and no carrier.
  if (!IBEWEGT) return;
  lamp->LAMPENNUMMER = q.MAXNUMMER;
  lamp->SEGMENT = SEGM;
}

void VARIABL(int16_t IX, int16_t IY) { VARIABL(quorbbib(), IX, IY); }

void VARIABL(QUORBBIB& q, int16_t IX, int16_t IY) {
  POSITIONSBIBLIOTHEK& creature = *q.AKTPOS;
  creature.PULSZAHLER = nullptr;
  for (IOZ item = q.AKTSZ->SENSOREN; item != nullptr; item = item->WEITER) connectItem(q, creature, *item, IX, IY);
  const TEXTZ program = q.AKTSZ->PROGRAMM;
  if (program == nullptr || program->PROG[1] == 255) return;
  buildWireTable(creature, privateBlocksOf(*q.AKTSZ, program->PROG[2]));
  growSharedBlocks(q, program->PROG[0]);
}

void takeDownWhere(QUORBBIB& q, const std::function<bool(const POSITIONSBIBLIOTHEK&)>& leaves) {
  std::vector<POSITZ> leaving;
  POSITZ* link = &q.POSITION;
  while (*link != nullptr) {
    POSITZ creature = *link;
    if (!leaves(*creature)) {
      link = &creature->WEITER;
      continue;
    }
    *link = creature->WEITER;
    leaving.push_back(creature);
  }
  takeDownUnlinked(q, leaving);
}

void takeDownUnlinked(QUORBBIB& q, const std::vector<POSITZ>& creatures, bool carriedLamps) {
  carriedLamps = carriedLamps && !creatures.empty() && q.LICHT.BEWEGT != nullptr;
  std::vector<bool> numbers(carriedLamps ? 65536 : 0, false);
  for (POSITZ creature : creatures) {
    releaseWorldData(*creature);
    if (carriedLamps) numbers[creature->QUORBNUMMER] = true;
    release(creature);
  }
  q.AKTPOS = nullptr;
  if (carriedLamps) removeCarriedLampsOf(q.LICHT, numbers);
}

void STERBE(const NAMEN& INAME, int16_t IX, int16_t IY, bool GANZ) { STERBE(quorbbib(), INAME, IX, IY, GANZ); }

void STERBE(QUORBBIB& q, const NAMEN& INAME, int16_t IX, int16_t IY, bool GANZ) {
  POSITZ before = nullptr;
  findCreature(q, INAME, IX, IY, before);
  if (q.AKTPOS == nullptr) return;
  takeDown(q.LICHT, *q.AKTPOS);
  if (GANZ) {
    unlink(q.POSITION, before, q.AKTPOS);
    release(q.AKTPOS);  // AKTPOS becomes nil rather than naming the freed creature
    return;
  }
  q.AKTSZ = q.libraryIndex.equalNamed(INAME);
  if (q.AKTSZ != nullptr) VARIABL(q, IX, IY);
}

void rebuildCreature(QUORBBIB& q, POSITZ creature, STAMMZ species) {
  q.AKTPOS = creature;
  takeDown(q.LICHT, *creature);
  q.AKTSZ = species;
  VARIABL(q, creature->X, creature->Y);
}

}  // namespace quorb
