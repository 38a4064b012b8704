/*
 * Keeps lookup tables beside the library's linked lists, so that species are found by name and
 * unlinked without walking the lists. Species carry a number that rises with each linking; as
 * linkSpecies puts them at the head, the highest number in a group is the one nearest the head.
 * linkSpecies, unlinkSpecies and renameSpecies change list and index together, and a change made
 * past them leaves the two apart. ByteRecordLinks does the like for byte records, but catches up
 * with new heads by itself.
 */
#include "model/library_index.h"

#include "model/kinds.h"
#include "model/state.h"
#include "model/text.h"

namespace quorb {

namespace {

// A species linked last goes at the end in O(1) amortised, one renamed where it belongs.
template <class Group>
auto join(Group& group, uint64_t linked, STAMMZ species) {
  return group.emplace_hint(group.end(), linked, species);
}

template <class Groups, class Place>
void leaveGroup(Groups& groups, const std::string& key, Place at) {
  // The key must be one the species was entered under. Empty groups are removed because first()
  // takes the last member of a group without a check.
  const auto group = groups.find(key);
  group->second.erase(at);
  if (group->second.empty()) groups.erase(group);
}

}  // namespace

// Enters the records put at the head since the last call, up to the known head_. With head_ at B
// and the list C, B, A, C gets no predecessor, B gets C, and A is left as it was.
void ByteRecordLinks::catchUp(BYTEZ head) {
  BYTEZ before = nullptr, record = head;
  for (; record != nullptr && record != head_; record = record->WEITER) {
    previous_[record] = before;
    before = record;
  }
  // The old head_ is no longer in the list, so the map is rebuilt; after clear() head_ is null and
  // the second call does not come back here.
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
  return found == groups.end() ? nullptr : found->second.rbegin()->second;
}

std::vector<STAMMZ> LibraryIndex::inLibraryOrder(const Group& group) {
  std::vector<STAMMZ> species;
  species.reserve(group.size());
  for (auto member = group.rbegin(); member != group.rend(); ++member) species.push_back(member->second);
  return species;
}

std::vector<STAMMZ> LibraryIndex::fileNamed(const NAMEN& name) const {
  const auto found = byFileName_.find(fileKey(name));
  return found == byFileName_.end() ? std::vector<STAMMZ>() : inLibraryOrder(found->second);
}

// Keeps the keys in the entry because leave() needs the old ones after a name has changed. join
// uses the unchanged linked number, so a renamed species stays at its place in library order.
void LibraryIndex::enterKeys(STAMMZ species, Entry& entry, const NAMEN& name) {
  entry.name = nameKey(name);
  entry.equal = equalKey(name);
  entry.file = fileKey(name);
  entry.inName = join(byName_[entry.name], entry.linked, species);
  entry.inEqual = join(byEqualName_[entry.equal], entry.linked, species);
  entry.inFile = join(byFileName_[entry.file], entry.linked, species);
}

void LibraryIndex::leave(const Entry& entry) {
  leaveGroup(byName_, entry.name, entry.inName);
  leaveGroup(byEqualName_, entry.equal, entry.inEqual);
  leaveGroup(byFileName_, entry.file, entry.inFile);
}

void LibraryIndex::setPrevious(const STAMMBIBLIOTHEK* species, STAMMZ previous) {
  if (const auto found = entries_.find(species); found != entries_.end()) found->second.previous = previous;
}

// Counts bit items, not species: eight bits on one byte record add 8 to its users. What is added
// is also listed in the entry for uncount.
void LibraryIndex::count(Entry& entry, STAMMZ species) {
  entry.program = !species->QUORBART;
  if (entry.program) entry.inPrograms = join(programs_, entry.linked, species);
  for (IOZ item = species->SENSOREN; item != nullptr; item = item->WEITER) {
    if (!isBitKind(item->ART) || item->BYTEHAND == nullptr) continue;
    entry.bytes.push_back(item->BYTEHAND);
    ++byteUsers_[item->BYTEHAND];
    if (item->ART != ARTEN::BYT || item->NAME.size() == 0) continue;
    std::string key = nameKey(item->NAME.view().substr(1));
    ++inputsByName_[key][item->BYTEHAND];
    entry.inputs.emplace_back(std::move(key), item->BYTEHAND);
  }
}

// Works from the entry's own lists, not from SENSOREN, since the items may have changed since
// count ran.
void LibraryIndex::uncount(Entry& entry) {
  if (entry.program) programs_.erase(entry.inPrograms);
  entry.program = false;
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
  // Has to be set first, as enterKeys and count sort by it.
  place->second.linked = linkedSoFar_++;
  setPrevious(next, species);
  enterKeys(species, place->second, species->NAME);
  count(place->second, species);
  return true;
}

// An empty optional means an unknown species, a null pointer in it one at the head.
// species->WEITER must still be intact, because its successor gets the new predecessor here.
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
  enterKeys(species, found->second, name);
}

void LibraryIndex::recount(STAMMZ species) {
  const auto found = entries_.find(species);
  if (found == entries_.end()) return;
  uncount(found->second);
  count(found->second, species);
}

void LibraryIndex::clear() {
  entries_.clear();
  byName_.clear();
  byEqualName_.clear();
  byFileName_.clear();
  programs_.clear();
  byteUsers_.clear();
  inputsByName_.clear();
  byteRecords_.clear();
}

STAMMZ linkSpecies(QUORBBIB& q, STAMMZ species) {
  // The species edited until now may have gained or lost bit items since it was linked.
  if (q.EDITIERE.STAMM != nullptr) q.libraryIndex.recount(q.EDITIERE.STAMM);
  // Refuses a species already linked before the list is touched; putting it at the head again
  // would make the list run in a circle.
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

// The species need not be linked: renamed() then does nothing and NAME is still set.
void renameSpecies(QUORBBIB& q, STAMMZ species, const NAMEN& name) {
  q.libraryIndex.renamed(species, name);
  species->NAME = name;
}

}  // namespace quorb
