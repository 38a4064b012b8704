/*
 * Takes species out of the library together with what hangs on them: byte records, learning data
 * and, on request, creatures in the world. The removals run through the four-argument
 * DELQUORBSTAMM, which unlinks the species, then gives up its byte records, then releases the
 * species record. LOSCHUNNOTIG feeds it whole lists through removeAllBut and spares the edited
 * species q.EDITIERE.STAMM.
 */
#include "species/species_library.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "model/kinds.h"
#include "model/network.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/machine.h"
#include "world/world.h"

namespace quorb {

namespace {

std::vector<STAMMZ> speciesInLibrary(const QUORBBIB& q) {
  // The pointers are copied first, because removing a species releases its record and with it the
  // WEITER that a walk would need next.
  std::vector<STAMMZ> species;
  for (STAMMZ s = q.STAMM; s != nullptr; s = s->WEITER) species.push_back(s);
  return species;
}

// Removes the species in their order but `kept`; GANZ with their creatures, taken down together in
// one walk over the world.
void removeAllBut(QUORBBIB& q, const std::vector<STAMMZ>& leaving, STAMMZ kept, bool GANZ) {
  std::unordered_set<std::string> names;
  for (const STAMMZ species : leaving) {
    if (species == kept) continue;
    // The key is taken before DELQUORBSTAMM releases the record that holds the name.
    if (GANZ) names.insert(LibraryIndex::equalKey(species->NAME));
    DELQUORBSTAMM(q, species, false, false);
  }
  if (names.empty()) return;
  takeDownWhere(q, [&names](const POSITIONSBIBLIOTHEK& creature) {
    return names.contains(LibraryIndex::equalKey(creature.NAME));
  });
}

}  // namespace

STAMMZ librarySpecies(const NAMEN& name) { return librarySpecies(quorbbib(), name); }

STAMMZ librarySpecies(const QUORBBIB& q, const NAMEN& name) { return q.libraryIndex.named(name); }

void releaseUnusedByteRecords(STAMMZ removed) { releaseUnusedByteRecords(quorbbib(), removed); }

void releaseUnusedByteRecords(QUORBBIB& q, STAMMZ removed) {
  // The edited species gains and loses bit items in the editor: they count as they are now.
  if (q.EDITIERE.STAMM != nullptr) q.libraryIndex.recount(q.EDITIERE.STAMM);
  // Several items can share one record; once it is released, `seen` keeps a later item from
  // releasing it again.
  std::unordered_set<BYTEZ> seen;
  for (IOZ item = removed->SENSOREN; item != nullptr; item = item->WEITER) {
    BYTEZ record = item->BYTEHAND;
    if (!isBitKind(item->ART) || record == nullptr || q.libraryIndex.byteRecordUsed(record)) continue;
    if (!seen.insert(record).second || !q.libraryIndex.byteRecords().unlink(q.BYTEHANDLE, record)) continue;
    if (q.HILFBYTEHANDLE == record) q.HILFBYTEHANDLE = nullptr;
    release(record);
  }
}

void LOSCHUNNOTIG() {
  QUORBBIB& q = quorbbib();
  const STAMMZ edited = q.EDITIERE.STAMM;
  // Earlier versions: the species named for the same creature file (the first 8 characters).
  removeAllBut(q, q.libraryIndex.fileNamed(q.PICKVA.QUORB), edited, false);
  const bool editedIsCreature = edited == nullptr || edited->QUORBART;
  removeAllBut(q, editedIsCreature ? q.libraryIndex.programs() : speciesInLibrary(q), edited, true);
}

void DELQUORBSTAMM(STAMMZ AKTSTAMM, bool GANZ, bool LERNEN) { DELQUORBSTAMM(quorbbib(), AKTSTAMM, GANZ, LERNEN); }

void DELQUORBSTAMM(QUORBBIB& q, STAMMZ AKTSTAMM, bool GANZ, bool LERNEN) {
  // A copy, since AKTSTAMM is already released when the creatures are matched at the end.
  const NAMEN name = AKTSTAMM->NAME;
  if (!LERNEN && q.LERN != nullptr && GLEICH(q.LERN->NAME, name)) releaseLearningTree(q.LERN);
  q.AKTSZ = q.libraryIndex.contains(AKTSTAMM) ? AKTSTAMM : nullptr;
  if (q.AKTSZ == nullptr) return;
  if (AKTSTAMM == q.EDITIERE.STAMM && !LERNEN) return;
  unlinkSpecies(q, AKTSTAMM);
  // Must follow the unlinking, or the species' own items would still count as users of the
  // records, and must precede the release, because it walks SENSOREN.
  releaseUnusedByteRecords(q, AKTSTAMM);
  if (q.EDITIERE.STAMM == AKTSTAMM) q.EDITIERE.STAMM = nullptr;
  releaseSpeciesRecord(AKTSTAMM);
  q.AKTSZ = nullptr;
  if (!GANZ) return;
  takeDownWhere(q, [&name](const POSITIONSBIBLIOTHEK& creature) { return GLEICH(creature.NAME, name); });
}

void LOSCHEALTLERN() { releaseLearningTree(quorbbib().LERN); }

}  // namespace quorb
