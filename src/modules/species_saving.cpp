#include "modules/species_saving.h"

#include <algorithm>

#include "dialogs/creature_file_dialogs.h"
#include "evolution/mutant_species.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace quorb::quorbsim {

namespace {

// The species with living creatures, each once, in the order of the world.
std::vector<STAMMZ> livingSpecies(const sim::Simulation& world) {
  std::vector<STAMMZ> species;
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const sim::Creature& c = world.creature(i);
    if (c.record->TOD) continue;
    if (std::find(species.begin(), species.end(), c.species->species) == species.end()) species.push_back(c.species->species);
  }
  return species;
}

void save(STAMMZ species, SpeciesSaving& saving) {
  QUORBBIB& q = quorbbib();
  const std::string file = creatureFileName(species->NAME);
  if (species == q.EDITIERE.STAMM) {
    if (SAVEQUORB()) saving.written.push_back(creatureFileName(q.EDITIERE.STAMM->NAME));
    return;
  }
  if (hasCreatureFile(species)) {
    saving.unchanged.push_back(file);
    return;
  }
  saving.problems.push_back("Das Netz von " + species->NAME.str() + " ist nicht da: " + file + " nicht geschrieben.");
}

}  // namespace

SpeciesSaving saveLivingSpecies(const sim::Simulation& world) {
  SpeciesSaving saving;
  for (STAMMZ s : livingSpecies(world)) save(s, saving);
  return saving;
}

std::string savingSummary(const SpeciesSaving& saving) {
  if (saving.written.empty() && saving.unchanged.empty() && saving.problems.empty()) return "Keine Art hat lebende Quorbs.";
  std::string text = std::to_string(saving.written.size()) + (saving.written.size() == 1 ? " Art" : " Arten") + " gesichert";
  if (!saving.unchanged.empty()) text += ", " + std::to_string(saving.unchanged.size()) + " schon in ihrer Datei";
  if (!saving.problems.empty()) text += ", " + std::to_string(saving.problems.size()) + " nicht";
  return text + ".";
}

}  // namespace quorb::quorbsim
