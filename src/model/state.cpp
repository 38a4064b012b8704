/*
 * Keeps track of the current state object and frees the lists it holds. Constructing a QUORBBIB
 * makes it the one quorbbib() returns, and destroying it gives that place back to the object
 * before it, so nested objects must end in reverse order of their creation.
 */
#include "model/state.h"

#include <cassert>

#include "model/creature_file.h"
#include "model/network.h"
#include "model/text.h"
#include "platform/machine.h"

namespace quorb {

namespace {
QUORBBIB* current = nullptr;

void releaseSpecies(STAMMZ& head) {
  while (head != nullptr) {
    STAMMZ next = head->WEITER;
    releaseSpeciesRecord(head);
    head = next;
  }
}

void releaseCreatures(POSITZ& head) {
  while (head != nullptr) {
    POSITZ next = head->WEITER;
    releaseList(head->PULSZAHLER);
    releaseList(head->VARIABLEN);
    release(head);
    head = next;
  }
}
}  // namespace

// The key is the creature file name in capitals, so spellings that differ only in case share an
// entry, and a later note replaces the earlier.
void noteSpeciesFile(QUORBBIB& q, const NAMEN& name, std::string dosPath) { q.speciesFiles[UPWORT(creatureFileName(name))] = std::move(dosPath); }

std::optional<std::string> speciesFileNoted(const QUORBBIB& q, const NAMEN& name) {
  const auto found = q.speciesFiles.find(UPWORT(creatureFileName(name)));
  if (found == q.speciesFiles.end()) return std::nullopt;
  return found->second;
}

QUORBBIB::QUORBBIB() : outer_(current) { current = this; }

QUORBBIB::~QUORBBIB() {
  releaseNetworkLists(EDITIERE);
  releaseSpecies(STAMM);
  releaseList(BYTEHANDLE);
  releaseLearningTree(LERN);
  releaseCreatures(POSITION);
  releaseList(LICHT.UNBEWEGT);
  releaseList(LICHT.BEWEGT);
  releaseList(VARIABLENZ);
  while (FENST != nullptr) {
    FENSTEZ below = FENST->ZURUK;
    release(FENST);
    FENST = below;
  }
  // Restored last: the releases above still run with this object as the current one.
  current = outer_;
}

QUORBBIB& quorbbib() {
  assert(current != nullptr);
  return *current;
}

}  // namespace quorb
