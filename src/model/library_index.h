// The species library's look-ups: by name (sameName), by name as GLEICH compares it, by the part of
// the name that names a creature file (its first 8 characters, GLEICH), each species' predecessor
// in the list, which species are programs, and which byte records the bit items of its species
// refer to. linkSpecies, unlinkSpecies and renameSpecies are the only ways a species enters, leaves
// or is renamed in the library (QUORBBIB::STAMM), and keep it in step. A species joins the library
// only at its head, so the library runs from the species linked last to the one linked first, and
// the species of one key are kept by when they were linked. Entering and leaving cost O(1)
// amortised, a rename to a name k other species share O(log k).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/records.h"

namespace quorb {

// A list of byte records (BYTEHANDLE) that records join only at its head, with each record's
// predecessor, so that one leaves it in O(1) amortised.
class ByteRecordLinks {
 public:
  // Takes `record` out of the list at `head`; false when it is not in it.
  bool unlink(BYTEZ& head, BYTEZ record);
  void clear();

 private:
  // The records in front of the head seen last are new; a list that no longer holds that head was
  // made anew.
  void catchUp(BYTEZ head);

  std::unordered_map<const BYTETYP*, BYTEZ> previous_;
  BYTEZ head_ = nullptr;
};

class LibraryIndex {
 public:
  // `species` was linked at the head of the library, before `next`; false, and nothing changes,
  // when it is in the library already.
  bool linked(STAMMZ species, STAMMZ next);
  // `species` leaves the library: its predecessor (nil at the head), or nothing when it is not in it.
  std::optional<STAMMZ> unlinked(STAMMZ species);
  // `species` is named `name` from now on.
  void renamed(STAMMZ species, const NAMEN& name);
  // The byte records `species` refers to and its kind (QUORBART) are taken as they are now (the
  // edited species gains and loses items, and changes its kind, while it is in the library).
  void recount(STAMMZ species);
  void clear();

  bool contains(const STAMMBIBLIOTHEK* species) const { return entries_.contains(species); }
  std::size_t size() const { return entries_.size(); }
  // The first species in the library whose name is `name` (sameName), nil when there is none.
  STAMMZ named(const NAMEN& name) const { return first(byName_, nameKey(name)); }
  // The first species in the library whose name is GLEICH `name`, nil when there is none.
  STAMMZ equalNamed(const NAMEN& name) const { return first(byEqualName_, equalKey(name)); }
  // Whether a species' name has the first 8 characters of `name` (GLEICH).
  bool fileNameTaken(const NAMEN& name) const { return byFileName_.contains(fileKey(name)); }
  // The species whose names have the first 8 characters of `name` (GLEICH), in library order.
  std::vector<STAMMZ> fileNamed(const NAMEN& name) const;
  // The species that are programs (not QUORBART), as last counted, in library order.
  std::vector<STAMMZ> programs() const { return inLibraryOrder(programs_); }
  // Whether a bit item of a species in the library refers to the byte record, as last counted.
  bool byteRecordUsed(const BYTETYP* record) const { return byteUsers_.contains(record); }
  // The byte records of the input bytes (BYT items) whose common name, the name without its bit
  // digit, is `commonName` (sameName), as last counted.
  std::vector<BYTEZ> inputBytes(const NAMEN& commonName) const;
  // The byte records of the library, each listed once at `head` (BYTEHANDLE).
  ByteRecordLinks& byteRecords() { return byteRecords_; }
  // What GLEICH compares of a name: two names are GLEICH when their keys are the same.
  static std::string equalKey(const NAMEN& name);

 private:
  // Species by when they were linked: the first in the library last.
  using Group = std::map<uint64_t, STAMMZ>;
  using Groups = std::unordered_map<std::string, Group>;
  struct Entry {
    uint64_t linked = 0;  // the how-manieth species linked it was
    STAMMZ previous = nullptr;
    std::string name, equal, file;  // the keys it is found by
    Group::iterator inName, inEqual, inFile;
    bool program = false;  // as counted
    Group::iterator inPrograms;
    std::vector<const BYTETYP*> bytes;  // the byte records of its bit items, as counted
    std::vector<std::pair<std::string, BYTEZ>> inputs;  // its input bytes by common name, as counted
  };
  static std::string nameKey(const NAMEN& name);
  static std::string fileKey(const NAMEN& name);
  static STAMMZ first(const Groups& groups, const std::string& key);
  static std::vector<STAMMZ> inLibraryOrder(const Group& group);
  // The species joins the group of each of its keys where its place in the library puts it.
  void enterKeys(STAMMZ species, Entry& entry, const NAMEN& name);
  void leave(const Entry& entry);
  void setPrevious(const STAMMBIBLIOTHEK* species, STAMMZ previous);
  void count(Entry& entry, STAMMZ species);
  void uncount(Entry& entry);

  std::unordered_map<const STAMMBIBLIOTHEK*, Entry> entries_;
  Groups byName_, byEqualName_, byFileName_;
  Group programs_;
  uint64_t linkedSoFar_ = 0;
  std::unordered_map<const BYTETYP*, uint32_t> byteUsers_;  // how many bit items refer to it
  // Input byte records by common name, with how many input bits refer to each.
  std::unordered_map<std::string, std::unordered_map<BYTEZ, uint32_t>> inputsByName_;
  ByteRecordLinks byteRecords_;
};

struct QUORBBIB;

// Links the species at the head of q's library; nil, and nothing changes, when it is in it already.
STAMMZ linkSpecies(QUORBBIB& q, STAMMZ species);
// Takes the species out of q's library (its record stays); false when it is not in it.
bool unlinkSpecies(QUORBBIB& q, STAMMZ species);
// Names a species, in q's library or not.
void renameSpecies(QUORBBIB& q, STAMMZ species, const NAMEN& name);

}  // namespace quorb
