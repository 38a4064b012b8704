/*
 * Turns creature file bytes into species and networks, and takes species out again. Both readers
 * decode into a local NetworkCopy and return on an unsound decode before touching the library or
 * the held networks. readSpecies then links the decoded record as a new species, while
 * readNetworkOf drops it and puts the network on an existing one.
 */
#include "simulation/species_files.h"

#include "compiler/translate.h"
#include "model/creature_file.h"
#include "model/network.h"
#include "species/species_library.h"
#include "model/state.h"
#include "platform/machine.h"
#include "model/text.h"

namespace quorb::sim {

namespace {

// Sets the flag as well as the text; the damaged-file paths set only the text, so a caller can
// tell the two apart.
void heapWasFull(SpeciesReadProblem& problem) {
  problem.what = "der Speicher ist voll";
  problem.heapFull = true;
}

}  // namespace

STAMMZ readSpecies(QUORBBIB& q, const std::vector<uint8_t>& bytes, const NAMEN& name, SpeciesReadProblem& problem,
                   SpeciesNetworks& networks) {
  try {
    NetworkCopy copy(name);
    const DecodedCreature decoded = decodeCreature(bytes, copy.network(), copy.byteRecords());
    if (!decoded.problem.sound()) {
      problem.what = decoded.problem.what;
      return nullptr;
    }
    translateNetwork(copy.network());
    EditorPlace place;
    STAMMZ species = copy.network().STAMM;
    // Without a trailer the place stays default-constructed and no name is taken from the file.
    if (decoded.trailer) {
      place = decoded.trailer->place;
      // As the loader does: the stored name, unless the file has none.
      if (!decoded.trailer->name.empty()) species->NAME = copy.network().NAME = decoded.trailer->name;
    }
    linkSpecies(q, species);
    copy.handOverSpecies(q.BYTEHANDLE);
    networks.hold(std::move(copy), place);
    return species;
  } catch (const HeapFull&) {
    heapWasFull(problem);
    return nullptr;
  }
}

bool readNetworkOf(STAMMZ species, const std::vector<uint8_t>& bytes, SpeciesReadProblem& problem, SpeciesNetworks& networks) {
  try {
    NetworkCopy copy(species->NAME);
    const DecodedCreature decoded = decodeCreature(bytes, copy.network(), copy.byteRecords());
    if (!decoded.problem.sound()) {
      problem.what = decoded.problem.what;
      return false;
    }
    // The network stays, on the library's species record; the file's own record goes.
    STAMMZ own = copy.network().STAMM;
    releaseSpeciesRecord(own);
    releaseList(copy.byteRecords());
    BYTEZ none = nullptr;  // its byte records are gone: none join a library
    copy.handOverSpecies(none);
    // hold takes its map key from STAMM, so the library's record must be in place first, or
    // networkOf(species) would not find this network.
    copy.network().STAMM = species;
    networks.hold(std::move(copy), decoded.trailer ? decoded.trailer->place : EditorPlace{});
    return true;
  } catch (const HeapFull&) {
    heapWasFull(problem);
    return false;
  }
}

void dropSpecies(QUORBBIB& q, STAMMZ species, SpeciesNetworks& networks) {
  // The entry is keyed by the record's address: left behind, it could later be found for another
  // record at the same address.
  networks.drop(species);
  DELQUORBSTAMM(q, species, false, true);
}

}  // namespace quorb::sim
