#include "model/library_index.h"

#include "model/kinds.h"
#include "model/state.h"
#include "model/text.h"

namespace quorb {

namespace {

template <class Groups>
auto joinAtHead(Groups& groups, const std::string& key, STAMMZ species) {
  auto& group = groups[key];
  return group.insert(group.end(), species);
}

template <class Groups, class Place>
void leaveGroup(Groups& groups, const std::string& key, Place at) {
  const auto group = groups.find(key);
  group->second.erase(at);
  if (group->second.empty()) groups.erase(group);
}

}  // namespace

void ByteRecordLinks::catchUp(BYTEZ head) {
  BYTEZ before = nullptr, record = head;
  for (; record != nullptr && record != head_; record = record->WEITER) {
    previous_[record] = before;
    before = record;
  }
  if (record == nullptr && head_ != nullptr) {
    clear();
    catchUp(head);
    return;
  }
  if (record != nullptr) previous_[record] = before;
  head_ = head;
}

bool ByteRecordLinks::unlink(BYTEZ& head, BYTEZ record) {
  catchUp(head);
  const auto found = previous_.find(record);
  if (found == previous_.end()) return false;
  const BYTEZ before = found->second, after = record->WEITER;
  previous_.erase(found);
  (before == nullptr ? head : before->WEITER) = after;
  if (after != nullptr) previous_[after] = before;
  if (head_ == record) head_ = after;
  return true;
}

void ByteRecordLinks::clear() {
  previous_.clear();
  head_ = nullptr;
}

std::string LibraryIndex::nameKey(const NAMEN& name) { return UPWORT(plainName(name.view())); }

std::string LibraryIndex::equalKey(const NAMEN& name) { return cutAfterFirstBlank(UPWORT(name.view())); }

std::string LibraryIndex::fileKey(const NAMEN& name) { return cutAfterFirstBlank(UPWORT(name.view().substr(0, 8))); }

STAMMZ LibraryIndex::first(const Groups& groups, const std::string& key) {
  const auto found = groups.find(key);
  return found == groups.end() ? nullptr : found->second.back();
}

void LibraryIndex::enterKeys(STAMMZ species, Entry& entry, const NAMEN& name, bool renamed) {
  entry.name = nameKey(name);
  entry.equal = equalKey(name);
  entry.file = fileKey(name);
  ++byFileName_[entry.file];
  if (renamed) {
    entry.inName = enterRenamed(byName_, species, &Entry::name, &Entry::inName);
    entry.inEqual = enterRenamed(byEqualName_, species, &Entry::equal, &Entry::inEqual);
    return;
  }
  entry.inName = joinAtHead(byName_, entry.name, species);
  entry.inEqual = joinAtHead(byEqualName_, entry.equal, species);
}

// Its name shared, the species goes in front of the member nearest behind it in the library.
LibraryIndex::Group::iterator LibraryIndex::enterRenamed(Groups& groups, STAMMZ species, std::string Entry::*key,
                                                         Group::iterator Entry::*at) {
  const std::string& value = entries_.at(species).*key;
  Group& group = groups[value];
  if (!group.empty()) {
    for (STAMMZ behind = species->WEITER; behind != nullptr; behind = behind->WEITER) {
      const Entry& other = entries_.at(behind);
      if (other.*key == value) return group.insert(std::next(other.*at), species);
    }
  }
  return group.insert(group.begin(), species);
}

void LibraryIndex::leave(const Entry& entry) {
  leaveGroup(byName_, entry.name, entry.inName);
  leaveGroup(byEqualName_, entry.equal, entry.inEqual);
  const auto file = byFileName_.find(entry.file);
  if (--file->second == 0) byFileName_.erase(file);
}

void LibraryIndex::setPrevious(const STAMMBIBLIOTHEK* species, STAMMZ previous) {
  if (const auto found = entries_.find(species); found != entries_.end()) found->second.previous = previous;
}

void LibraryIndex::count(Entry& entry, const STAMMBIBLIOTHEK& species) {
  for (IOZ item = species.SENSOREN; item != nullptr; item = item->WEITER) {
    if (!isBitKind(item->ART) || item->BYTEHAND == nullptr) continue;
    entry.bytes.push_back(item->BYTEHAND);
    ++byteUsers_[item->BYTEHAND];
    if (item->ART != ARTEN::BYT || item->NAME.size() == 0) continue;
    std::string key = nameKey(item->NAME.view().substr(1));
    ++inputsByName_[key][item->BYTEHAND];
    entry.inputs.emplace_back(std::move(key), item->BYTEHAND);
  }
}

void LibraryIndex::uncount(Entry& entry) {
  for (const BYTETYP* record : entry.bytes) {
    const auto users = byteUsers_.find(record);
    if (--users->second == 0) byteUsers_.erase(users);
  }
  entry.bytes.clear();
  for (const auto& [key, record] : entry.inputs) {
    const auto named = inputsByName_.find(key);
    const auto users = named->second.find(record);
    if (--users->second == 0) named->second.erase(users);
    if (named->second.empty()) inputsByName_.erase(named);
  }
  entry.inputs.clear();
}

std::vector<BYTEZ> LibraryIndex::inputBytes(const NAMEN& commonName) const {
  std::vector<BYTEZ> records;
  if (const auto named = inputsByName_.find(nameKey(commonName)); named != inputsByName_.end())
    for (const auto& [record, users] : named->second) records.push_back(record);
  return records;
}

bool LibraryIndex::linked(STAMMZ species, STAMMZ next) {
  const auto [place, fresh] = entries_.try_emplace(species);
  if (!fresh) return false;
  setPrevious(next, species);
  enterKeys(species, place->second, species->NAME, false);
  count(place->second, *species);
  return true;
}

std::optional<STAMMZ> LibraryIndex::unlinked(STAMMZ species) {
  const auto found = entries_.find(species);
  if (found == entries_.end()) return std::nullopt;
  const STAMMZ previous = found->second.previous;
  setPrevious(species->WEITER, previous);
  leave(found->second);
  uncount(found->second);
  entries_.erase(found);
  return previous;
}

void LibraryIndex::renamed(STAMMZ species, const NAMEN& name) {
  const auto found = entries_.find(species);
  if (found == entries_.end()) return;
  leave(found->second);
  enterKeys(species, found->second, name, true);
}

void LibraryIndex::recount(STAMMZ species) {
  const auto found = entries_.find(species);
  if (found == entries_.end()) return;
  uncount(found->second);
  count(found->second, *species);
}

void LibraryIndex::clear() {
  entries_.clear();
  byName_.clear();
  byEqualName_.clear();
  byFileName_.clear();
  byteUsers_.clear();
  inputsByName_.clear();
  byteRecords_.clear();
}

STAMMZ linkSpecies(QUORBBIB& q, STAMMZ species) {
  // The species edited until now may have gained or lost bit items since it was linked.
  if (q.EDITIERE.STAMM != nullptr) q.libraryIndex.recount(q.EDITIERE.STAMM);
  if (!q.libraryIndex.linked(species, q.STAMM)) return nullptr;
  species->WEITER = q.STAMM;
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
