// The world: creatures at positions, fixed and carried lamps, and the creatures' wire tables, built
// from a creature's species and taken down again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/records.h"

namespace quorb {

struct QUORBBIB;

// Each routine works on the world lists and the species library of the program state it is given;
// the forms without one on those of the running program.

// A new lamp at the head of LICHT.BEWEGT (carried by SEGM, numbered MAXNUMMER) or of
// LICHT.UNBEWEGT (fixed), made that list's cursor.
void SETLICHT(int16_t AX, int16_t AY, uint16_t IAWINKEL, uint16_t IEWINKEL, bool IBEWEGT, const PO& NUMMER,
              const NAMEN& INAME, POSITZ SEGM);
void SETLICHT(QUORBBIB& q, int16_t AX, int16_t AY, uint16_t IAWINKEL, uint16_t IEWINKEL, bool IBEWEGT, const PO& NUMMER,
              const NAMEN& INAME, POSITZ SEGM);

// Whether a motor of this name drives the left wheel (its name begins with LINK); else the right.
bool isLeftMotor(const NAMEN& name);

// The world data of the creature AKTPOS from its species AKTSZ: motor wires, photodiode counters,
// carried lamps at (IX, IY) and the wire table; the shared wire blocks grow as the program needs.
void VARIABL(int16_t IX, int16_t IY);
void VARIABL(QUORBBIB& q, int16_t IX, int16_t IY);

// Takes down the world data of the first creature of species INAME at (IX, IY), then removes the
// creature (GANZ) or rebuilds its data from the library's species of that name.
void STERBE(const NAMEN& INAME, int16_t IX, int16_t IY, bool GANZ);
void STERBE(QUORBBIB& q, const NAMEN& INAME, int16_t IX, int16_t IY, bool GANZ);
// STERBE without GANZ for a creature whose record and species the caller holds: its world data taken
// down and built again from that species, not from the first of the library whose name is GLEICH.
void rebuildCreature(QUORBBIB& q, POSITZ creature, STAMMZ species);

// Takes down every creature of POSITION for which `leaves` holds, as STERBE with GANZ takes down one
// (wire table, counters, carried lamps, the record), in one walk over the creatures and one over the
// carried lamps; the others keep their order. AKTPOS and LICHT.BEZ become nil.
void takeDownWhere(QUORBBIB& q, const std::function<bool(const POSITIONSBIBLIOTHEK&)>& leaves);
// The same for creatures that the caller has unlinked from POSITION already, in one walk over them
// and, unless the caller knows that none of them carries a lamp, one over the carried lamps.
void takeDownUnlinked(QUORBBIB& q, const std::vector<POSITZ>& creatures, bool carriedLamps = true);

}  // namespace quorb
