// The species library's look-ups: by name (sameName), by the part of the name that names a creature
// file (its first 8 characters, GLEICH), and each species' predecessor in the list. linkSpecies,
// unlinkSpecies and renameSpecies are the only ways a species enters, leaves or is renamed in the
// library (QUORBBIB::STAMM), and keep it in step; each costs O(1) amortised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/records.h"

namespace quorb {

class LibraryIndex {
 public:
  // `species` was linked at the head of the library, before `next`.
  void linked(STAMMZ species, STAMMZ next);
  // `species` leaves the library: its predecessor (nil at the head), or nothing when it is not in it.
  std::optional<STAMMZ> unlinked(STAMMZ species);
  // `species` is named `name` from now on.
  void renamed(STAMMZ species, const NAMEN& name);
  void clear();

  bool contains(const STAMMBIBLIOTHEK* species) const { return entries_.contains(species); }
  std::size_t size() const { return entries_.size(); }
  // The first species in the library whose name is `name` (sameName), nil when there is none.
  STAMMZ named(const NAMEN& name) const;
  // Whether a species' name has the first 8 characters of `name` (GLEICH).
  bool fileNameTaken(const NAMEN& name) const { return byFileName_.contains(fileKey(name)); }

 private:
  struct Entry {
    STAMMZ previous = nullptr;
    uint64_t order = 0;  // later links stand nearer the head
    std::string name, file;  // the keys it is found by
  };
  static std::string nameKey(const NAMEN& name);
  static std::string fileKey(const NAMEN& name);
  void enter(STAMMZ species, Entry& entry, const NAMEN& name);
  void leave(STAMMZ species, const Entry& entry);
  void setPrevious(const STAMMBIBLIOTHEK* species, STAMMZ previous);

  std::unordered_map<const STAMMBIBLIOTHEK*, Entry> entries_;
  std::unordered_map<std::string, std::vector<STAMMZ>> byName_;
  std::unordered_map<std::string, uint32_t> byFileName_;  // how many species have that file name
  uint64_t links_ = 0;
};

struct QUORBBIB;

// Links the species at the head of q's library.
STAMMZ linkSpecies(QUORBBIB& q, STAMMZ species);
// Takes the species out of q's library (its record stays); false when it is not in it.
bool unlinkSpecies(QUORBBIB& q, STAMMZ species);
// Names a species, in q's library or not.
void renameSpecies(QUORBBIB& q, STAMMZ species, const NAMEN& name);

}  // namespace quorb
