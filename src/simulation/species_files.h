// Species for a world, read from their creature files. Reading goes through the creature loader
// without touching the edited creature; this is the one place to switch to the file codec alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

namespace quorb::sim {

// Reads creature file contents into a new species at the head of the library and translates it;
// the edited creature, its network and the editor's globals stay as they were. Nil for a damaged
// file, with the reason in `problem` (code page 437); nothing of it stays in the library then.
STAMMZ readSpecies(const std::vector<uint8_t>& bytes, const NAMEN& name, std::string& problem);

// Takes a species that no creature uses out of the library again.
void dropSpecies(STAMMZ species);

// The first species of the library whose name equals `name` (GLEICH), nil when there is none.
STAMMZ librarySpecies(const NAMEN& name);

}  // namespace quorb::sim
