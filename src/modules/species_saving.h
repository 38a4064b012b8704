// The creature files of the world's species: every living species saved as its creature file in
// the current directory (the edited species as the editor's creature is saved, every other one,
// evolved mutants included, from the network the world holds for it, else as a copy of its own file
// when that lies elsewhere; a file there of another creature only replaced when the user says so),
// and the network of a library species read from its
// file, where it was read from or else in the start directory, when the world does not hold it yet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simulation/simulation.h"

namespace quorb::quorbsim {

struct SpeciesSaving {
  std::vector<std::string> written;   // file names
  std::vector<std::string> unchanged; // species whose own file, in the current directory, holds them
  std::vector<std::string> problems;  // code page 437, one message each
  std::vector<std::string> notReplaced;  // files of other creatures the user kept
};

SpeciesSaving saveLivingSpecies(const sim::Simulation& world);
// One species saved so (a learned species kept as a new one, which no file holds yet).
SpeciesSaving saveSpecies(const sim::Simulation& world, STAMMZ species);
// One line for the box after saving (code page 437).
std::string savingSummary(const SpeciesSaving& saving);

// The creature files that the world's species with creatures lack in `dosDirectory` ("" or ending
// in a separator), where the lines of its world text look for them when it is kept there (the start
// directory) or saved there (a file there of another creature under the name of a species the world
// made is none of its own); the edited species apart, whose file the editor writes. A species whose
// network the world does not hold keeps the file `before` holds for it (a species of the world as it
// was left before).
CreatureFiles unsavedSpeciesFiles(const sim::Simulation& world, const CreatureFiles& before, const std::string& dosDirectory);
// The creature files of the species with creatures that the world made (mutants, learned species),
// file or none, as the world holds their networks; nothing when the heap had no room to write one.
std::optional<CreatureFiles> evolvedSpeciesFiles(const sim::Simulation& world);

// The world knows the species' network afterwards: it is the edited one, held already, or read now
// from its creature file (where it was read from or last written to, else in the start directory)
// or from the one kept for it with the world last left (`keptSpeciesFiles`).
// False with the reason in `problem` (code page 437).
bool knowNetwork(sim::Simulation& world, STAMMZ species, std::string& problem);

}  // namespace quorb::quorbsim
