/*
 * Creates, copies, hands over and frees the linked records that make up a network and its species.
 * A NetworkCopy owns what it allocates until handOverSpecies or handOverByteRecords gives the
 * species or byte records to a library, or swapLists trades its lists with another network;
 * whatever it still owns goes in release. New records are attached to their owner before the next
 * allocation, so an exception midway leaves nothing unreachable. EDITINST works on the program's
 * shared state instead and replaces the edited network.
 */
#include "model/network.h"

#include <unordered_map>
#include <utility>

#include "model/state.h"
#include "platform/machine.h"

namespace quorb {

namespace {

// Appends copies of the source list to `target`, in order. Each record is linked before the next
// is taken, so a full heap leaves a list that its owner frees.
template <class T>
void appendCopies(const T* source, T*& target) {
  T** tail = &endOfList(target);
  for (; source != nullptr; source = source->WEITER) {
    T* record = allocate<T>();
    *record = *source;
    // The assignment also copied the source's link. Unless it is cut, the copy would run on into
    // the original's records, and freeing the copy would free those too.
    record->WEITER = nullptr;
    *tail = record;
    tail = &record->WEITER;
  }
}

void releaseLearningList(LERNENTYPZ& head) {
  while (head != nullptr) {
    LERNENTYPZ next = head->WEITER;
    releaseList(head->EINAUS);
    release(head);
    head = next;
  }
}

}  // namespace

void releaseNetworkLists(EDITTYP& network) {
  releaseList(network.NEURODEN);
  releaseList(network.PFEILE);
  releaseList(network.SCHRIFT);
  // The cursors may point at records just freed. STAMM is left alone, as the species has its own
  // owner.
  network.NEUZ = nullptr;
  network.PFEIZ = nullptr;
  network.SCHRIFTZ = nullptr;
}

void reverseNetworkLists(EDITTYP& network) {
  reverseList(network.NEURODEN);
  reverseList(network.PFEILE);
  reverseList(network.SCHRIFT);
}

// Does not unlink anything: a species in a library must be taken out first, or its neighbour would
// point at freed memory.
void releaseSpeciesRecord(STAMMZ species) {
  releaseList(species->SENSOREN);
  releaseList(species->PROGRAMM);
  release(species);
}

STAMMZ newSpeciesRecord(const NAMEN& name) {
  STAMMZ species = allocate<STAMMBIBLIOTHEK>();
  species->NAME = name;
  species->VORFAHREN[1] = "UNBEKANNT";
  species->VORFAHREN[2] = "UNBEKANNT";
  species->SENSOREN = nullptr;
  species->AKTSEN = nullptr;
  try {
    species->PROGRAMM = allocate<TEXTE>();
  } catch (...) {
    // Nobody else knows this record yet, so it has to be freed here when the program block cannot
    // be allocated.
    release(species);
    throw;
  }
  species->PROGRAMM->PROG[0] = 0;
  species->PROGRAMM->PROG[1] = 0;
  species->PROGRAMM->PROG[2] = 255;
  species->FARBE = 2;
  species->MUSTER = 2;
  return species;
}

NetworkCopy::NetworkCopy(const NAMEN& name) {
  network_.NAME = name;
  network_.STAMM = newSpeciesRecord(name);
}

NetworkCopy::NetworkCopy(const EDITTYP& original) {
  network_.NAME = original.NAME;
  try {
    appendCopies(original.NEURODEN, network_.NEURODEN);
    appendCopies(original.PFEILE, network_.PFEILE);
    appendCopies(original.SCHRIFT, network_.SCHRIFT);
    if (original.STAMM != nullptr) copySpecies(*original.STAMM);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the part copied so
    // far is freed by hand.
    release();
    throw;
  }
}

NetworkCopy::~NetworkCopy() { release(); }

NetworkCopy::NetworkCopy(NetworkCopy&& other) noexcept
    : network_(std::exchange(other.network_, {})),
      byteRecords_(std::exchange(other.byteRecords_, nullptr)),
      ownsSpecies_(std::exchange(other.ownsSpecies_, true)) {}

NetworkCopy& NetworkCopy::operator=(NetworkCopy&& other) noexcept {
  if (this != &other) {
    // Frees what this copy held before taking over the other's records; the test above keeps a
    // self-assignment from freeing its own.
    release();
    network_ = std::exchange(other.network_, {});
    byteRecords_ = std::exchange(other.byteRecords_, nullptr);
    ownsSpecies_ = std::exchange(other.ownsSpecies_, true);
  }
  return *this;
}

void NetworkCopy::copySpecies(const STAMMBIBLIOTHEK& original) {
  STAMMZ species = allocate<STAMMBIBLIOTHEK>();
  *species = original;
  species->WEITER = nullptr;
  species->SENSOREN = nullptr;
  species->AKTSEN = nullptr;
  species->PROGRAMM = nullptr;
  // Attached only after the pointers taken from the original are cleared, since release would
  // otherwise free the original's lists, and before the lists are copied, so that release finds a
  // half-made species.
  network_.STAMM = species;
  appendCopies(original.SENSOREN, species->SENSOREN);
  appendCopies(original.PROGRAMM, species->PROGRAMM);
  copyByteRecords();
}

// The copied items still refer to the original's byte records; each gets its own copy.
void NetworkCopy::copyByteRecords() {
  std::unordered_map<BYTEZ, BYTEZ> copies;
  BYTEZ* tail = &byteRecords_;
  for (IOZ item = network_.STAMM->SENSOREN; item != nullptr; item = item->WEITER) {
    if (item->BYTEHAND == nullptr) continue;
    // Maps each original byte record to its copy. With items referring to A, B and A, the first
    // two allocate A' and B' and the third finds A' again, so shared bytes stay shared.
    auto [found, isNew] = copies.try_emplace(item->BYTEHAND, nullptr);
    if (isNew) {
      BYTEZ record = allocate<BYTETYP>();
      record->EINAUS = item->BYTEHAND->EINAUS;
      record->WEITER = nullptr;
      *tail = record;
      tail = &record->WEITER;
      found->second = record;
    }
    item->BYTEHAND = found->second;
  }
}

STAMMZ NetworkCopy::handOverSpecies(BYTEZ& library) {
  handOverByteRecords(library);
  // network_.STAMM still points at the species, but release now only forgets it.
  ownsSpecies_ = false;
  return network_.STAMM;
}

void NetworkCopy::handOverByteRecords() { handOverByteRecords(quorbbib().BYTEHANDLE); }

void NetworkCopy::handOverByteRecords(BYTEZ& library) {
  if (byteRecords_ == nullptr) return;
  // Splices the whole chain in front: A', B' before a library starting at L gives A', B', L. The
  // copy's head is then emptied so that release cannot free records the library holds.
  endOfList(byteRecords_) = library;
  library = byteRecords_;
  byteRecords_ = nullptr;
}

void NetworkCopy::swapLists(EDITTYP& other) {
  std::swap(network_.NEURODEN, other.NEURODEN);
  std::swap(network_.PFEILE, other.PFEILE);
  std::swap(network_.SCHRIFT, other.SCHRIFT);
  // Each cursor would otherwise point into a list that now belongs to the other network.
  network_.NEUZ = other.NEUZ = nullptr;
  network_.PFEIZ = other.PFEIZ = nullptr;
  network_.SCHRIFTZ = other.SCHRIFTZ = nullptr;
}

void NetworkCopy::release() {
  releaseNetworkLists(network_);
  if (network_.STAMM != nullptr && ownsSpecies_) {
    // Items whose byte record was not copied yet refer to the original's; they are not freed here.
    releaseSpeciesRecord(network_.STAMM);
  }
  // releaseSpeciesRecord gets the pointer by value, so it is cleared here; a second release then
  // finds nothing to free.
  network_.STAMM = nullptr;
  releaseList(byteRecords_);
}

void releaseLearningTree(LERNTYPZ& tree) {
  if (tree == nullptr) return;
  releaseLearningList(tree->LERNEIN);
  releaseLearningList(tree->LERNAUS);
  releaseLearningList(tree->LERNMOD);
  release(tree);
}

// The order matters: the old species' file is noted while EDITIERE.NAME and editedFile still
// describe it, and the new record is allocated before the old lists are freed, so a full heap
// leaves the edited network in place.
void EDITINST() {
  QUORBBIB& q = quorbbib();
  // The species edited so far stays in the library without its network: where its file is, is noted.
  if (!q.editedFile.name.empty() && q.editedFile.readWhole)
    noteSpeciesFile(q, q.EDITIERE.NAME, q.editedFile.directory + "/" + q.editedFile.name);
  q.EDITIERE.STAMM = linkSpecies(q, newSpeciesRecord(q.PICKVA.QUORB));
  q.VERAND = false;
  releaseNetworkLists(q.EDITIERE);
  q.EDITIERE.NAME = q.PICKVA.QUORB;
  q.editedFile = {};  // a new creature has no file yet: it is saved under its own name
}

NEURODZ newNeurode(int16_t x, int16_t y, uint8_t threshold) {
  NEURODZ n = allocate<NEUROD>();
  n->X = x;
  n->Y = y;
  n->SCHWELLWERT = threshold;
  return n;
}

// The coordinates are not checked against GRID_LIMIT, so xe can also be NO_END for an end not
// placed yet.
PFEILZ newArrow(int16_t x, int16_t y, int16_t xe, int16_t ye, bool exciting) {
  PFEILZ p = allocate<PFEILT>();
  p->XANFANG = x;
  p->YANFANG = y;
  p->XENDE = xe;
  p->YENDE = ye;
  p->ANREGEND = exciting;
  return p;
}

}  // namespace quorb
