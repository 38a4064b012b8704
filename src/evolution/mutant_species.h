// Mutant species in the library: their names, ancestry and descendants, their births, and their
// removal once the last creature has died.
#pragma once

#include <cstdint>

#include "model/records.h"

namespace quorb {

class DosFiles;
struct QUORBBIB;

// The forms with a program state and files work on that state's library and MUTATIONVAR and look for
// creature files in `files`; the others on the running program's.

// EVQRBNAME followed by the number. The number stays within the first 8 characters, which name the
// creature file: a longer prefix is cut (EVQRB and 1000 give EVQR1000); blanks at its end go.
NAMEN mutantName(const NAMEN& prefix, uint16_t number);

// Makes `copy`, a species record of the caller that is not in the library (the mutated copy of the
// parent's network, with its sensors, actors and translated program), the mutant of `parent`: named
// by EVQRBNAME and MAXEVQRB (numbers whose name a species of the library already has, by its first
// 8 characters, or whose creature file is in `mutantDirectory` or in `startDirectory` are passed over; MAXEVQRB goes on from 65535 to 1), VORFAHREN = (parent,
// "UNBEKANNT"), the parent's kind, FARBE and MUSTER, no descendants, BEWERTUNG 0, at the head of
// the library as EDITINST puts a species there, but not edited. Its name goes to the first free place
// of the parent's NACHKOMMEN; when all five are taken it is not entered there (its VORFAHREN still
// names the parent). Returns `copy`, or nullptr when no name is left (the caller keeps `copy`).
STAMMZ makeMutantSpecies(STAMMZ parent, STAMMZ copy);
STAMMZ makeMutantSpecies(QUORBBIB& q, DosFiles& files, STAMMZ parent, STAMMZ copy);

// A creature of the species was born or placed: BEWERTUNG counts it, up to 65535.
void noteBirth(STAMMZ species);

// Whether the species was saved as a creature file that is still there (where it was saved, whatever
// directory is current); a file of its name that is another's does not count.
bool hasCreatureFile(const QUORBBIB& q, DosFiles& files, STAMMZ species);

// Removes the species through DELQUORBSTAMM, its caller knowing that no creature of it lives, that
// it is not the edited species and that it has no creature file. Its name leaves its parent's
// NACHKOMMEN, so that the place is free again.
void removeExtinct(QUORBBIB& q, STAMMZ species);

}  // namespace quorb
