#include "model/library_index.h"

#include <algorithm>

#include "model/state.h"
#include "model/text.h"

namespace quorb {

std::string LibraryIndex::nameKey(const NAMEN& name) { return UPWORT(plainName(name.view())); }

std::string LibraryIndex::fileKey(const NAMEN& name) { return cutAfterFirstBlank(UPWORT(name.view().substr(0, 8))); }

void LibraryIndex::enter(STAMMZ species, Entry& entry, const NAMEN& name) {
  entry.name = nameKey(name);
  entry.file = fileKey(name);
  byName_[entry.name].push_back(species);
  ++byFileName_[entry.file];
}

void LibraryIndex::leave(STAMMZ species, const Entry& entry) {
  const auto named = byName_.find(entry.name);
  std::vector<STAMMZ>& list = named->second;
  *std::find(list.begin(), list.end(), species) = list.back();
  list.pop_back();
  if (list.empty()) byName_.erase(named);
  const auto file = byFileName_.find(entry.file);
  if (--file->second == 0) byFileName_.erase(file);
}

void LibraryIndex::setPrevious(const STAMMBIBLIOTHEK* species, STAMMZ previous) {
  if (const auto found = entries_.find(species); found != entries_.end()) found->second.previous = previous;
}

void LibraryIndex::linked(STAMMZ species, STAMMZ next) {
  Entry& entry = entries_[species];
  entry.order = ++links_;
  setPrevious(next, species);
  enter(species, entry, species->NAME);
}

std::optional<STAMMZ> LibraryIndex::unlinked(STAMMZ species) {
  const auto found = entries_.find(species);
  if (found == entries_.end()) return std::nullopt;
  const STAMMZ previous = found->second.previous;
  setPrevious(species->WEITER, previous);
  leave(species, found->second);
  entries_.erase(found);
  return previous;
}

void LibraryIndex::renamed(STAMMZ species, const NAMEN& name) {
  const auto found = entries_.find(species);
  if (found == entries_.end()) return;
  leave(species, found->second);
  enter(species, found->second, name);
}

void LibraryIndex::clear() {
  entries_.clear();
  byName_.clear();
  byFileName_.clear();
}

STAMMZ LibraryIndex::named(const NAMEN& name) const {
  const auto found = byName_.find(nameKey(name));
  if (found == byName_.end()) return nullptr;
  return *std::max_element(found->second.begin(), found->second.end(),
                           [this](STAMMZ a, STAMMZ b) { return entries_.at(a).order < entries_.at(b).order; });
}

STAMMZ linkSpecies(QUORBBIB& q, STAMMZ species) {
  species->WEITER = q.STAMM;
  q.libraryIndex.linked(species, q.STAMM);
  q.STAMM = species;
  return species;
}

bool unlinkSpecies(QUORBBIB& q, STAMMZ species) {
  const std::optional<STAMMZ> previous = q.libraryIndex.unlinked(species);
  if (!previous) return false;
  (*previous == nullptr ? q.STAMM : (*previous)->WEITER) = species->WEITER;
  species->WEITER = nullptr;
  return true;
}

void renameSpecies(QUORBBIB& q, STAMMZ species, const NAMEN& name) {
  q.libraryIndex.renamed(species, name);
  species->NAME = name;
}

}  // namespace quorb
