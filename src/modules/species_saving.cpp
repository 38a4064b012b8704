#include "modules/species_saving.h"

#include <filesystem>

#include "dialogs/creature_file_dialogs.h"
#include "evolution/mutant_species.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "shell/kept_world.h"
#include "simulation/species_files.h"
#include "toolkit/messages.h"

namespace quorb::quorbsim {

namespace {

// Where the species' creature file is: where it was read from or last written to, else in the start
// directory; nothing when neither is there.
std::optional<std::string> ownFile(const sim::Simulation& world, STAMMZ species) {
  std::optional<std::string> noted = speciesFileNoted(world.state(), species->NAME);
  if (noted && world.files().fileExists(*noted)) return noted;
  const std::string inStart = keptFilePath(creatureFileName(species->NAME));
  if (world.files().fileExists(inStart)) return inStart;
  return std::nullopt;
}

// Whether the species may be written to `file` of the current directory: none is there, it holds the
// species already or is the species' own file; a file of another creature only when the user says so.
bool mayWrite(const sim::Simulation& world, STAMMZ species, const std::string& file, const std::vector<uint8_t>& bytes) {
  DosFiles& files = world.files();
  const auto there = files.locate(file);
  if (!there) return true;
  std::vector<uint8_t> contents;
  if (files.readFile(file, contents, CREATURE_FILE_MOST_BYTES) == doserror::NONE && contents == bytes) return true;
  const std::optional<std::string> own = speciesFileNoted(world.state(), species->NAME);
  if (own && files.locate(*own) == there) return true;
  return askToReplace("Art sichern", files.listedName(*there) + " gibt es schon.");
}

// The file kept for a species of the world last left that had none.
bool keptFile(const QUORBBIB& q, const std::string& file, std::vector<uint8_t>& bytes) {
  const auto found = q.keptSpeciesFiles.find(UPWORT(file));
  if (found == q.keptSpeciesFiles.end()) return false;
  bytes = found->second;
  return true;
}

// The species' creature file as its own file holds it, else as kept with the world last left.
bool storedFile(const sim::Simulation& world, STAMMZ species, std::vector<uint8_t>& bytes) {
  const std::optional<std::string> own = ownFile(world, species);
  if (own && world.files().readFile(*own, bytes, CREATURE_FILE_MOST_BYTES) == doserror::NONE) return true;
  return keptFile(world.state(), creatureFileName(species->NAME), bytes);
}

bool sameFile(const DosFiles& files, const std::optional<std::string>& dosPath, const std::string& other) {
  const auto one = dosPath ? files.locate(*dosPath) : std::nullopt;
  const auto two = files.locate(other);
  std::error_code ec;
  return one && two && std::filesystem::equivalent(*one, *two, ec);
}

// Whether the species' own file is `file` of the current directory.
bool ownFileIsHere(const sim::Simulation& world, STAMMZ species, const std::string& file) {
  return sameFile(world.files(), ownFile(world, species), file);
}

// The species' network as a creature file: as the world holds it, else its stored file, which goes
// where the user saves as well (a world saved there finds it).
void save(const sim::Simulation& world, STAMMZ species, SpeciesSaving& saving) {
  if (world.networks().isEdited(species)) {
    if (SAVEQUORB()) saving.written.push_back(creatureFileName(species->NAME));
    return;
  }
  const std::string file = creatureFileName(species->NAME);
  auto bytes = world.networks().fileOf(species);
  if (!bytes) {
    if (ownFileIsHere(world, species, file)) {
      saving.unchanged.push_back(file);
      return;
    }
    if (!storedFile(world, species, bytes.emplace())) {
      saving.problems.push_back("Das Netz von " + species->NAME.str() + " ist nicht da: " + file + " nicht geschrieben.");
      return;
    }
  }
  if (!mayWrite(world, species, file, *bytes)) {
    saving.notReplaced.push_back(file);
    return;
  }
  const int error = world.files().replaceFile(file, *bytes);
  if (error != doserror::NONE) {
    saving.problems.push_back(file + " ist nicht zu schreiben: " + failureReason(error));
    return;
  }
  saving.written.push_back(file);
  noteSpeciesFile(world.state(), species->NAME, world.files().currentDirectory() + "/" + file);
}

// The network the world holds for the species, as its creature file; nothing when it holds none or
// the heap has no room for the copy the writer makes.
std::optional<std::vector<uint8_t>> heldFile(const sim::Simulation& world, STAMMZ species) {
  try {
    return world.networks().fileOf(species);
  } catch (const HeapFull&) {
    return std::nullopt;
  }
}

}  // namespace

SpeciesSaving saveLivingSpecies(const sim::Simulation& world) {
  SpeciesSaving saving;
  for (const sim::SpeciesCount& s : world.speciesCounts()) save(world, s.species, saving);
  return saving;
}

SpeciesSaving saveSpecies(const sim::Simulation& world, STAMMZ species) {
  SpeciesSaving saving;
  save(world, species, saving);
  return saving;
}

std::string savingSummary(const SpeciesSaving& saving) {
  if (saving.written.empty() && saving.unchanged.empty() && saving.problems.empty() && saving.notReplaced.empty()) return "Keine Art hat lebende Quorbs.";
  std::string text = std::to_string(saving.written.size()) + (saving.written.size() == 1 ? " Art" : " Arten") + " gesichert";
  if (!saving.unchanged.empty()) text += ", " + std::to_string(saving.unchanged.size()) + " schon in ihrer Datei";
  if (!saving.notReplaced.empty()) text += ", " + std::to_string(saving.notReplaced.size()) + " nicht ersetzt";
  if (!saving.problems.empty()) text += ", " + std::to_string(saving.problems.size()) + " nicht";
  return text + ".";
}

namespace {

// The creature files of the world's species with creatures for which `wanted` holds.
template <class Wanted>
CreatureFiles speciesFiles(const sim::Simulation& world, const CreatureFiles& before, Wanted wanted) {
  CreatureFiles files;
  for (const sim::SpeciesCount& s : world.speciesCounts()) {
    const std::string file = creatureFileName(s.species->NAME);
    if (world.networks().isEdited(s.species) || !wanted(s.species, file)) continue;
    const std::string key = UPWORT(file);
    if (auto bytes = heldFile(world, s.species)) files[key] = std::move(*bytes);
    else if (const auto kept = before.find(key); kept != before.end()) files[key] = kept->second;
  }
  return files;
}

}  // namespace

namespace {

// Whether a world file in `dosDirectory` may find the species in the file of its name there: one
// is there, and the species came from the library (read from there, or to be), or the world made it
// and the file is its own (saved there) or holds its network. A mutant's name on another creature's
// file, which came after its birth, is no place for it.
bool servedIn(const std::string& dosDirectory, const sim::Simulation& world, STAMMZ species, const std::string& file) {
  const std::string there = dosDirectory + file;
  // A look-up by name: the directory's names are read once, however many species there are.
  if (!world.files().locate(there)) return false;
  if (!world.evolved(species) || sameFile(world.files(), speciesFileNoted(world.state(), species->NAME), there)) return true;
  const auto held = heldFile(world, species);
  std::vector<uint8_t> bytes;
  return held && world.files().readFile(there, bytes, CREATURE_FILE_MOST_BYTES) == doserror::NONE && bytes == *held;
}

}  // namespace

CreatureFiles unsavedSpeciesFiles(const sim::Simulation& world, const CreatureFiles& before, const std::string& dosDirectory) {
  return speciesFiles(world, before, [&](STAMMZ species, const std::string& file) { return !servedIn(dosDirectory, world, species, file); });
}

std::optional<CreatureFiles> evolvedSpeciesFiles(const sim::Simulation& world) {
  std::size_t evolved = 0;
  CreatureFiles files = speciesFiles(world, {}, [&](STAMMZ species, const std::string&) {
    if (!world.evolved(species)) return false;
    ++evolved;
    return true;
  });
  if (files.size() != evolved) return std::nullopt;
  return files;
}

bool knowNetwork(sim::Simulation& world, STAMMZ species, std::string& problem) {
  if (world.networks().networkOf(species) != nullptr) return true;
  const std::string file = creatureFileName(species->NAME);
  std::vector<uint8_t> bytes;
  if (!storedFile(world, species, bytes)) {
    problem = "Das Netz von " + species->NAME.str() + " ist nicht da: " + file + " ist nicht lesbar.";
    return false;
  }
  sim::SpeciesReadProblem read;
  if (sim::readNetworkOf(species, bytes, read, world.networks())) return true;
  problem = file + ": " + read.what;
  return false;
}

}  // namespace quorb::quorbsim
