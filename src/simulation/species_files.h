// Species for a world, read from their creature files with the file codec into a network of their
// own; the edited creature and the editor's globals are never touched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "simulation/species_networks.h"

namespace quorb {
struct QUORBBIB;
}

namespace quorb::sim {

// Why a creature file was not read: a damaged file (the reason, code page 437), or a full heap.
struct SpeciesReadProblem {
  std::string what;
  bool heapFull = false;
};

// Reads creature file contents into a new species at the head of the library of `q` (not edited),
// translates its network and leaves the network in `networks`. Nil for a damaged file or a full
// heap, with the problem set; nothing of it stays in the library then.
STAMMZ readSpecies(QUORBBIB& q, const std::vector<uint8_t>& bytes, const NAMEN& name, SpeciesReadProblem& problem,
                   SpeciesNetworks& networks);

// Holds in `networks` the network of `species`, a library species, read from its creature file
// contents (the species record, its sensors, actors and program stay as the library has them).
// False for a damaged file or a full heap, with the problem set.
bool readNetworkOf(STAMMZ species, const std::vector<uint8_t>& bytes, SpeciesReadProblem& problem, SpeciesNetworks& networks);

// Takes a species that no creature uses out of the library of `q` again, with its byte records and
// its network.
void dropSpecies(QUORBBIB& q, STAMMZ species, SpeciesNetworks& networks);

}  // namespace quorb::sim
