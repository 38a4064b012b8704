// Saving the living species: every species with creatures in the world as its creature file, in the
// current directory. The edited species is saved as the editor's creature is; another species is
// written from the network the world holds for it.
#pragma once

#include <string>
#include <vector>

#include "simulation/simulation.h"

namespace quorb::quorbsim {

struct SpeciesSaving {
  std::vector<std::string> written;   // file names
  std::vector<std::string> unchanged; // species whose file already holds their network
  std::vector<std::string> problems;  // code page 437, one message each
};

SpeciesSaving saveLivingSpecies(const sim::Simulation& world);
// One line for the box after saving (code page 437).
std::string savingSummary(const SpeciesSaving& saving);

}  // namespace quorb::quorbsim
