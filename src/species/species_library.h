// The species library: removing species no longer needed, with their creatures in the world and their
// learning data.
#pragma once

#include "model/network.h"
#include "model/records.h"

namespace quorb {

struct QUORBBIB;

// The forms with a program state work on its library and world; the others on the running program's.

// Removes earlier versions of the edited species, and the species that cannot live beside it, in
// their order in the library. Costs what it removes, whatever the size of the library.
void LOSCHUNNOTIG();
// Removes a species; GANZ also removes its creatures from the world. Without LERNEN, learning data of
// its name goes and the edited species stays.
void DELQUORBSTAMM(STAMMZ AKTSTAMM, bool GANZ, bool LERNEN);
void DELQUORBSTAMM(QUORBBIB& q, STAMMZ AKTSTAMM, bool GANZ, bool LERNEN);
// Byte records are shared by the bit items of one byte and listed once for all species. Those of
// `removed`, a species not in the library (any more), leave BYTEHANDLE unless a bit item of a
// species in the library still refers to them. Costs what the items of `removed` and of the edited
// species are, whatever the size of the library.
void releaseUnusedByteRecords(STAMMZ removed);
void releaseUnusedByteRecords(QUORBBIB& q, STAMMZ removed);
// Discards the learning data.
void LOSCHEALTLERN();
// The first species of the library whose name is `name` (sameName), nil when there is none.
STAMMZ librarySpecies(const NAMEN& name);
STAMMZ librarySpecies(const QUORBBIB& q, const NAMEN& name);
}  // namespace quorb
