/*
 * Enters a mutated copy into the species library and takes extinct species out again.
 * makeMutantSpecies draws numbers from the counter MAXEVQRB until the name built from one is free
 * in the library and on disk, then fills in the record, links it and enters it with its parent.
 * Parent and child refer to each other by name, so removal looks the parent up again and clears
 * the child's place there.
 */
#include "evolution/mutant_species.h"

#include <algorithm>
#include <optional>
#include <string>

#include "model/creature_file.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/machine.h"
#include "species/species_library.h"

namespace quorb {

namespace {

constexpr std::size_t FILE_NAME_LENGTH = 8;
constexpr uint16_t NUMBER_LIMIT = 65535;

// A name is in use by a species of the library (by its first 8 characters) or by a creature file
// where mutants are saved or in the start directory, where the kept world's mutants go at the end.
bool nameTaken(const QUORBBIB& q, DosFiles& files, const NAMEN& name) {
  if (q.libraryIndex.fileNameTaken(name)) return true;
  // A look-up by name, not a search of the directory: the names are read once per directory.
  const std::string file = creatureFileName(name);
  if (files.locate(q.mutantDirectory + file)) return true;
  // mutantDirectory is prefixed as it stands, whereas startDirectory gets a '/' if it lacks one
  // and is skipped when empty.
  const std::string& start = q.startDirectory;
  return !start.empty() && files.locate(start + (start.back() == '/' ? "" : "/") + file).has_value();
}

uint16_t nextNumber(QUORBBIB& q) {
  // A counter of 0 counts as 1, so 0 is never handed out: 0 returns 1 and leaves 2, 65535 returns
  // 65535 and leaves 1.
  const uint16_t number = q.MAXEVQRB == 0 ? 1 : q.MAXEVQRB;
  q.MAXEVQRB = number == NUMBER_LIMIT ? 1 : static_cast<uint16_t>(number + 1);
  return number;
}

void enterDescendant(STAMMZ parent, const NAMEN& child) {
  for (NAMEN& place : parent->NACHKOMMEN) {
    if (place.empty()) {
      place = child;
      return;
    }
  }
}

void removeDescendant(const QUORBBIB& q, const NAMEN& parentName, const NAMEN& child) {
  STAMMZ parent = librarySpecies(q, parentName);
  // The parent may have left the library before its child; then there is no entry to clear.
  if (parent == nullptr) return;
  for (NAMEN& place : parent->NACHKOMMEN)
    if (!place.empty() && GLEICH(place, child)) place = NAMEN();
}

}  // namespace

NAMEN mutantName(const NAMEN& prefix, uint16_t number) {
  const std::string digits = std::to_string(number);
  std::string head = prefix.str();
  while (!head.empty() && head.back() == ' ') head.pop_back();
  // A uint16_t has at most five digits, so at least three characters remain for the prefix and the
  // subtraction cannot wrap. The min keeps resize from padding a short prefix.
  head.resize(std::min(head.size(), FILE_NAME_LENGTH - digits.size()));
  return head + digits;
}

STAMMZ makeMutantSpecies(STAMMZ parent, STAMMZ copy) { return makeMutantSpecies(quorbbib(), machine().files, parent, copy); }

STAMMZ makeMutantSpecies(QUORBBIB& q, DosFiles& files, STAMMZ parent, STAMMZ copy) {
  NAMEN name;
  bool nameFree = false;
  // 65535 attempts try each number from 1 to 65535 once. The copy is not touched until a name is
  // found.
  for (uint32_t attempt = 0; attempt < NUMBER_LIMIT && !nameFree; ++attempt) {
    name = mutantName(q.MUTATIONVAR.EVQRBNAME, nextNumber(q));
    nameFree = !nameTaken(q, files, name);
  }
  if (!nameFree) return nullptr;
  copy->NAME = name;
  copy->QUORBART = parent->QUORBART;
  copy->VORFAHREN[1] = parent->NAME;
  copy->VORFAHREN[2] = "UNBEKANNT";
  for (NAMEN& place : copy->NACHKOMMEN) place = NAMEN();
  copy->FARBE = parent->FARBE;
  copy->MUSTER = parent->MUSTER;
  copy->BEWERTUNG = 0;
  copy->AKTSEN = nullptr;
  if (copy->PROGRAMM == nullptr) {
    copy->PROGRAMM = allocate<TEXTE>();
    copy->PROGRAMM->PROG[0] = 0;
    copy->PROGRAMM->PROG[1] = 0;
    copy->PROGRAMM->PROG[2] = 255;
  }
  linkSpecies(q, copy);
  enterDescendant(parent, name);
  return copy;
}

void noteBirth(STAMMZ species) {
  if (species->BEWERTUNG < UINT16_MAX) ++species->BEWERTUNG;
}

bool hasCreatureFile(const QUORBBIB& q, DosFiles& files, STAMMZ species) {
  const std::optional<std::string> saved = speciesFileNoted(q, species->NAME);
  return saved && files.fileExists(*saved);
}

void removeExtinct(QUORBBIB& q, STAMMZ species) {
  // Both names are copied first, because the record is gone after DELQUORBSTAMM.
  const NAMEN name = species->NAME, parent = species->VORFAHREN[1];
  DELQUORBSTAMM(q, species, false, false);
  removeDescendant(q, parent, name);
}

}  // namespace quorb
