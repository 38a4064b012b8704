/*
 * Trains a species' network on a table by mutation and selection and then stores the result.
 * learningNetwork makes a working copy, from the editor for the edited species and otherwise from
 * its creature file. learnTable climbs from that copy with mutants rated by rateNetwork, and
 * keepLearned puts the outcome into the library. The mutation settings come from MUTATIONVAR in
 * the shared state, where learnTable also posts its progress.
 */
#include "modules/learning_run.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "compiler/translate.h"
#include "evolution/mutant_species.h"
#include "evolution/mutation.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "simulation/flat_program.h"

namespace quorb::quorbsim {

namespace {

// Lets the mutation code draw from the simulation's random numbers; a range of 0 is raised to 1
// before it is passed on.
class WorldRandom : public RandomSource {
 public:
  explicit WorldRandom(sim::Random& random) : random_(random) {}
  uint32_t below(uint32_t n) override { return random_.below(std::max<uint32_t>(1, n)); }

 private:
  sim::Random& random_;
};

// An item belongs to a group by its name without the first character and trailing blanks: "1AB "
// is in group "ab". A name shorter than 2 has no group.
bool inGroup(const IOTEXT& item, const NAMEN& group) {
  if (item.NAME.size() < 2) return false;
  std::string_view rest = item.NAME.view().substr(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return GLEICH(NAMEN(rest), group);
}

// The inputs of one row into the copy's byte records, the ports and the key.
struct RowInputs {
  uint8_t key = 0;
  std::unique_ptr<std::array<uint8_t, 65536>> ports = std::make_unique<std::array<uint8_t, 65536>>();
};

// `values` must hold one value for each input column. The key and the sensors' ports start at 0
// for each row, as `in` is used again; a byte record that no column names keeps its EINAUS. Where
// several columns reach the same item, the last one counts.
void setInputs(const STAMMBIBLIOTHEK& species, const LearningTable& table, const std::vector<uint8_t>& values, RowInputs& in) {
  in.key = 0;
  for (IOZ item = species.SENSOREN; item != nullptr; item = item->WEITER)
    if (item->ART == ARTEN::POR) (*in.ports)[item->NUMMER] = 0;
  for (std::size_t i = 0; i < table.inputs.size(); ++i) {
    const LearningColumn& column = table.inputs[i];
    const uint8_t value = values[i];
    for (IOZ item = species.SENSOREN; item != nullptr; item = item->WEITER) {
      if (!inGroup(*item, column.name)) continue;
      if (item->ART == ARTEN::TASTE) in.key = value;
      if (item->ART == ARTEN::POR) (*in.ports)[item->NUMMER] = value;
      if (item->ART == ARTEN::BYT && item->BYTEHAND != nullptr) item->BYTEHAND->EINAUS = value;
    }
  }
}

std::vector<uint8_t> readOutputs(const sim::FlatProgram& program, const std::vector<uint8_t>& wires, const LearningTable& table) {
  std::vector<uint8_t> outputs;
  for (const LearningColumn& column : table.outputs) {
    // Each matching actor adds its own bit when its wire is on: bits 0 and 2 give 5. NO_WIRE is
    // ruled out before the wire is looked up, as it is no index into `wires`.
    uint8_t value = 0;
    for (const sim::FlatItem& a : program.actors)
      if ((a.art == ARTEN::BYTAUS || a.art == ARTEN::PORTAUS) && a.bit < sim::NO_BIT && a.wire != sim::NO_WIRE &&
          wires[a.wire] != 0 && inGroup(*a.item, column.name))
        value = static_cast<uint8_t>(value | 1u << a.bit);
    outputs.push_back(value);
  }
  return outputs;
}

// A copy of the network, mutated and translated.
NetworkCopy mutant(const NetworkCopy& network, RandomSource& random) {
  NetworkCopy copy(network.network());
  mutateNetwork(copy.network(), quorbbib().MUTATIONVAR, random);
  // The rating is given only the species record, not the neurodes and arrows, so a mutation counts
  // only once it is translated.
  translateNetwork(copy.network());
  return copy;
}

// The copy's byte records join the library's list, which owns them from now on.
void adoptByteRecords(NetworkCopy& network) {
  QUORBBIB& q = quorbbib();
  BYTEZ& records = network.byteRecords();
  if (records == nullptr) return;
  BYTEZ last = records;
  while (last->WEITER != nullptr) last = last->WEITER;
  last->WEITER = q.BYTEHANDLE;
  q.BYTEHANDLE = records;
  // The copy gives up its list, so that the records have one owner.
  records = nullptr;
}

// The edited species takes the learned neurodes, arrows and remarks and is translated anew.
void replaceEditedNetwork(NetworkCopy& network) {
  QUORBBIB& q = quorbbib();
  EDITTYP& learned = network.network();
  // The swaps leave the former lists with the copy; the pointers cleared below could otherwise
  // still lead into them.
  std::swap(q.EDITIERE.NEURODEN, learned.NEURODEN);
  std::swap(q.EDITIERE.PFEILE, learned.PFEILE);
  std::swap(q.EDITIERE.SCHRIFT, learned.SCHRIFT);
  q.EDITIERE.NEUZ = nullptr;
  q.EDITIERE.PFEIZ = nullptr;
  q.EDITIERE.SCHRIFTZ = nullptr;
  if (const auto numbers = translateNetwork(q.EDITIERE)) q.PFEILANZAHL = *numbers;
  q.VERAND = true;
}

// Another species takes the learned program and its items' arrow numbers: learning changes
// neurodes and arrows only, so its items stand as they were.
bool replaceProgram(NetworkCopy& network, STAMMZ species) {
  STAMMZ learned = network.network().STAMM;
  // The items are compared to the end before anything is written, so a mismatch returns false with
  // the species untouched.
  IOZ to = species->SENSOREN, from = learned->SENSOREN;
  for (; to != nullptr && from != nullptr; to = to->WEITER, from = from->WEITER)
    if (to->ART != from->ART) return false;
  if (to != nullptr || from != nullptr) return false;
  for (to = species->SENSOREN, from = learned->SENSOREN; to != nullptr; to = to->WEITER, from = from->WEITER)
    to->AN_AUS = from->AN_AUS;
  std::swap(species->PROGRAMM, learned->PROGRAMM);
  return true;
}

}  // namespace

std::optional<NetworkCopy> learningNetwork(STAMMZ species, std::string& problem) {
  QUORBBIB& q = quorbbib();
  if (species == q.EDITIERE.STAMM) {
    NetworkCopy network(q.EDITIERE);
    translateNetwork(network.network());
    return network;
  }
  const std::string file = creatureFileName(species->NAME);
  std::vector<uint8_t> bytes;
  if (machine().files.readFile(file, bytes, CREATURE_FILE_MOST_BYTES) != doserror::NONE) {
    problem = "Das Netz von " + species->NAME.str() + " ist nicht da: " + file + " ist nicht lesbar.";
    return std::nullopt;
  }
  NetworkCopy network(species->NAME);
  const DecodedCreature read = decodeCreature(bytes, network.network(), network.byteRecords());
  if (!read.problem.sound()) {
    problem = file + ": " + read.problem.what;
    return std::nullopt;
  }
  // QUORBART comes from the library's record, whatever decoding left there.
  network.network().STAMM->QUORBART = species->QUORBART;
  translateNetwork(network.network());
  return network;
}

uint32_t rateNetwork(const NetworkCopy& network, const LearningTable& table, uint8_t ABGLEICH) {
  const STAMMBIBLIOTHEK& species = *network.network().STAMM;
  const sim::DecodedProgram decoded = sim::decodeProgram(species);
  // A program that does not decode rates 0 instead of being run.
  if (!decoded.sound()) return 0;
  RowInputs in;
  return accuracy(table, [&](const std::vector<uint8_t>& values) {
    setInputs(species, table, values, in);
    const std::vector<uint8_t> wires = sim::runProgram(decoded.program, std::max<int>(1, ABGLEICH), in.key, in.ports->data());
    return readOutputs(decoded.program, wires, table);
  });
}

LearningResult learnTable(NetworkCopy& network, const LearningTable& table, sim::Random& random,
                          const std::function<bool(uint16_t pass, uint32_t accuracy)>& progress) {
  QUORBBIB& q = quorbbib();
  const MUTATIONSTYP& m = q.MUTATIONVAR;
  WorldRandom source(random);
  const LearningResult result = hillClimb(
      network, countedBits(table), m.ENDEZAHL, m.MAXDURCHLAUF, [&](const NetworkCopy& n) { return mutant(n, source); },
      [&](const NetworkCopy& n) { return rateNetwork(n, table, m.ABGLEICH); },
      [&](uint16_t pass, uint32_t value) {
        q.DURCHLAUF = pass;
        // The figure is capped for the 16-bit GENAU: 70000 is kept as 65535, while `progress` gets
        // the full value.
        q.GENAU = static_cast<uint16_t>(std::min<uint32_t>(value, UINT16_MAX));
        return progress(pass, value);
      });
  q.DURCHLAUF = result.DURCHLAUF;
  q.GENAU = static_cast<uint16_t>(std::min<uint32_t>(result.GENAU, UINT16_MAX));
  return result;
}

// LERNART decides: when set, the species itself takes the result; when clear, the result becomes a
// species of its own. A null return comes with the reason in `problem`.
STAMMZ keepLearned(NetworkCopy&& network, STAMMZ species, sim::Simulation& world, std::string& problem) {
  QUORBBIB& q = quorbbib();
  if (q.LERNART) {
    if (species == q.EDITIERE.STAMM) {
      replaceEditedNetwork(network);
    } else if (!replaceProgram(network, species)) {
      problem = "Die Sensoren und Aktoren von " + species->NAME.str() + " passen nicht mehr zum Ergebnis.";
      return nullptr;
    }
    world.programChanged(species);
    return species;
  }
  STAMMZ copy = network.network().STAMM;
  if (makeMutantSpecies(species, copy) == nullptr) {
    problem = std::string("Es ist kein Name für eine neue Art mehr frei."_cp);
    return nullptr;
  }
  // Only now, with the new species made, does the copy let go of its record; on the failure above
  // it still holds it.
  network.network().STAMM = nullptr;
  adoptByteRecords(network);
  return copy;
}

}  // namespace quorb::quorbsim
