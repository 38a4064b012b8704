#include "species/species_library.h"

#include <unordered_set>

#include "model/kinds.h"
#include "model/network.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/machine.h"
#include "world/world.h"

namespace quorb {

namespace {

NAMEN firstEight(const NAMEN& name) { return name.view().substr(0, 8); }

}  // namespace

STAMMZ librarySpecies(const NAMEN& name) { return librarySpecies(quorbbib(), name); }

STAMMZ librarySpecies(const QUORBBIB& q, const NAMEN& name) { return q.libraryIndex.named(name); }

void releaseUnusedByteRecords(STAMMZ removed) { releaseUnusedByteRecords(quorbbib(), removed); }

void releaseUnusedByteRecords(QUORBBIB& q, STAMMZ removed) {
  std::unordered_set<BYTEZ> candidates;
  for (IOZ item = removed->SENSOREN; item != nullptr; item = item->WEITER)
    if (isBitKind(item->ART) && item->BYTEHAND != nullptr) candidates.insert(item->BYTEHAND);
  if (candidates.empty()) return;
  for (STAMMZ species = q.STAMM; species != nullptr && !candidates.empty(); species = species->WEITER) {
    if (species == removed) continue;
    for (IOZ item = species->SENSOREN; item != nullptr; item = item->WEITER)
      if (isBitKind(item->ART)) candidates.erase(item->BYTEHAND);
  }
  for (BYTEZ* link = &q.BYTEHANDLE; *link != nullptr;) {
    if (candidates.count(*link) != 0) {
      BYTEZ gone = *link;
      *link = gone->WEITER;
      if (q.HILFBYTEHANDLE == gone) q.HILFBYTEHANDLE = nullptr;
      release(gone);
    } else {
      link = &(*link)->WEITER;
    }
  }
}

void LOSCHUNNOTIG() {
  QUORBBIB& q = quorbbib();
  const STAMMZ edited = q.EDITIERE.STAMM;
  const NAMEN prefix = firstEight(q.PICKVA.QUORB);
  for (STAMMZ species = q.STAMM; species != nullptr;) {
    const STAMMZ next = species->WEITER;
    if (species != edited && GLEICH(firstEight(species->NAME), prefix)) DELQUORBSTAMM(q, species, false, false);
    species = next;
  }
  const bool editedIsCreature = edited == nullptr || edited->QUORBART;
  for (STAMMZ species = q.STAMM; species != nullptr;) {
    const STAMMZ next = species->WEITER;
    if (species != edited && (!editedIsCreature || !species->QUORBART)) DELQUORBSTAMM(q, species, true, false);
    species = next;
  }
}

void DELQUORBSTAMM(STAMMZ AKTSTAMM, bool GANZ, bool LERNEN) { DELQUORBSTAMM(quorbbib(), AKTSTAMM, GANZ, LERNEN); }

void DELQUORBSTAMM(QUORBBIB& q, STAMMZ AKTSTAMM, bool GANZ, bool LERNEN) {
  const NAMEN name = AKTSTAMM->NAME;
  if (!LERNEN && q.LERN != nullptr && GLEICH(q.LERN->NAME, name)) releaseLearningTree(q.LERN);
  q.AKTSZ = q.libraryIndex.contains(AKTSTAMM) ? AKTSTAMM : nullptr;
  if (q.AKTSZ == nullptr) return;
  if (AKTSTAMM == q.EDITIERE.STAMM && !LERNEN) return;
  unlinkSpecies(q, AKTSTAMM);
  releaseUnusedByteRecords(q, AKTSTAMM);
  if (q.EDITIERE.STAMM == AKTSTAMM) q.EDITIERE.STAMM = nullptr;
  releaseSpeciesRecord(AKTSTAMM);
  q.AKTSZ = nullptr;
  if (!GANZ) return;
  takeDownWhere(q, [&name](const POSITIONSBIBLIOTHEK& creature) { return GLEICH(creature.NAME, name); });
}

void LOSCHEALTLERN() { releaseLearningTree(quorbbib().LERN); }

}  // namespace quorb
