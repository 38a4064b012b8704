// Division, mutation, extinction and the protocol of the world: the parts of the tick that make and
// remove species.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "compiler/translate.h"
#include "evolution/mutant_species.h"
#include "evolution/mutation.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "simulation/simulation.h"
#include "model/text.h"

namespace quorb::sim {

namespace {

constexpr double BEHIND = 20;  // a child's distance behind its parent

const char* protocolWord(Event::Kind kind) {
  switch (kind) {
    case Event::Kind::BIRTH: return "geburt";
    case Event::Kind::DEATH: return "tod";
    case Event::Kind::MUTATION: return "mutation";
    case Event::Kind::ACTOR: break;
  }
  return nullptr;
}

// The parent: the number of the creature that divided for a birth, the species a mutant came from.
std::string protocolLine(const Event& e) {
  std::string parent;
  if (e.kind == Event::Kind::BIRTH && e.parent != 0) parent = std::to_string(e.parent);
  if (e.kind == Event::Kind::MUTATION) parent = csvField(e.parentSpecies);
  return std::to_string(e.tick) + "," + protocolWord(e.kind) + "," + std::to_string(e.number) + "," +
         csvField(e.species) + "," + parent + "\r\n";
}

}  // namespace

// EVOLUTIONSART other than 0: a creature whose energy reached ABWANNTEILEN divides, at most
// KINDERZAHL times, and dies with its last division; the child, with half the energy, stands 20
// units behind it with its heading.
void Simulation::divide(std::size_t index) {
  const MUTATIONSTYP& m = state_.MUTATIONVAR;
  if (!ripe(creatures_[index], m) || waitingForMemory()) return;
  const Creature& c = creatures_[index];
  const auto within = [](double v, int16_t low, int16_t high) {
    return static_cast<int16_t>(std::lround(std::clamp(v, static_cast<double>(low), static_cast<double>(high))));
  };
  const int16_t x = within(c.x - BEHIND * cosDegrees(c.heading), m.GRENZELINKS, m.GRENZERECHTS);
  const int16_t y = within(c.y + BEHIND * sinDegrees(c.heading), m.GRENZEOBEN, m.GRENZEUNTEN);
  const int16_t heading = static_cast<int16_t>(c.heading);
  const int32_t energy = c.record->ENERGIE;
  const uint16_t number = c.record->QUORBNUMMER;
  const STAMMZ parent = c.species->species;
  STAMMZ species = parent;
  if (random_.oneIn(m.VERANDHAUFIG)) {
    if (const STAMMZ mutant = mutantOf(parent)) species = mutant;
  }
  const Placed child = place(species, x, y, heading, energy / 2, number);
  if (child.record == nullptr) {
    if (species != parent) retireIfExtinct(species);
    // The divisions wait until a death or a take-down gives memory or a number back.
    heapFullSince_ = machine().heap.givenBack();
    return;
  }
  Creature& divided = creatures_[index];
  ++divided.divisions;
  divided.record->ENERGIE = energy - energy / 2;
  // Its life passed on, the creature makes room for the young at the end of the tick.
  if (divided.divisions >= KINDERZAHL) {
    divided.record->TOD = true;
    event(Event::Kind::DEATH, divided);
  }
  if (species == parent) return;
  Event& e = event(Event::Kind::MUTATION, creatures_.back());
  e.parentSpecies = parent->NAME;
}

bool Simulation::waitingForMemory() const {
  return heapFullSince_ && *heapFullSince_ == machine().heap.givenBack();
}

// A copy of the parent's network with VERANDZAHL changes, translated; nil when the parent's
// network is not known, no change could be made, or the heap is full.
STAMMZ Simulation::mutantOf(STAMMZ parent) {
  const EDITTYP* network = networks_.networkOf(parent);
  if (network == nullptr) return nullptr;
  try {
    NetworkCopy copy(*network);
    if (mutateNetwork(copy.network(), state_.MUTATIONVAR, random_) == 0) {
      noteNoMutation(parent);
      return nullptr;
    }
    translateNetwork(copy.network());
    return adoptMutant(parent, std::move(copy));
  } catch (const HeapFull&) {
    return nullptr;
  }
}

// Weights of 0 alone ask for no change; others that name no change the network takes are told once.
void Simulation::noteNoMutation(STAMMZ parent) {
  const auto w = weights(state_.MUTATIONVAR);
  if (!mutationProblem_.empty() || std::all_of(w.begin(), w.end(), [](uint8_t weight) { return weight == 0; })) return;
  mutationProblem_ = "Kein Mutant von " + plainName(parent->NAME) +
                     std::string(": keine Änderung mit einem Gewicht über 0 passt zu ihrem Netz; die Kinder bleiben von ihrer Art"_cp);
}

STAMMZ Simulation::adoptMutant(STAMMZ parent, NetworkCopy&& copy, bool mortal) {
  const STAMMZ species = makeMutantSpecies(state_, files_, parent, copy.network().STAMM);
  if (species == nullptr) return nullptr;
  copy.network().NAME = species->NAME;
  copy.handOverSpecies(state_.BYTEHANDLE);
  const EditorPlace place = networks_.placeOf(parent);
  networks_.hold(std::move(copy), place);
  (mortal ? evolved_ : learned_).insert(species);
  return species;
}

bool Simulation::evolved(const STAMMBIBLIOTHEK* species) const {
  return evolved_.contains(species) || learned_.contains(species);
}

// An evolved species whose last creature is gone leaves the library, unless it is the edited one
// or was saved as a creature file.
void Simulation::retireIfExtinct(STAMMZ species) {
  if (!evolved_.contains(species)) return;
  if (networks_.isEdited(species)) return;
  const SpeciesProgram* run = programOf(species);
  if (run != nullptr && run->living() > 0) return;
  if (hasCreatureFile(state_, files_, species)) return;
  dropRecordsOf(species);
  removeExtinct(state_, species);
}

std::vector<SpeciesCount> Simulation::speciesCounts() const {
  std::vector<SpeciesCount> counts;
  std::unordered_map<STAMMZ, std::size_t> place;
  for (const auto& s : species_)
    if (s != nullptr && s->living() > 0 && place.emplace(s->species, counts.size()).second) counts.push_back({s->species, 0, 0});
  for (const Creature& c : creatures_) {
    const auto found = place.find(c.species->species);
    if (found == place.end()) continue;
    ++counts[found->second].creatures;
    counts[found->second].energy += c.record->ENERGIE;
  }
  return counts;
}

std::vector<FamilyMember> Simulation::familyTree() const {
  std::vector<FamilyMember> tree;
  for (STAMMZ s = state_.STAMM; s != nullptr; s = s->WEITER) {
    FamilyMember member;
    member.species = s;
    member.ancestor = s->VORFAHREN[1];
    for (const NAMEN& d : s->NACHKOMMEN)
      if (!d.empty()) member.descendants.push_back(d);
    member.BEWERTUNG = s->BEWERTUNG;
    const SpeciesProgram* run = programOf(s);
    member.creatures = run == nullptr ? 0 : run->living();
    member.evolved = evolved(s);
    tree.push_back(std::move(member));
  }
  return tree;
}

// PROTOKOLL: the births, deaths and mutations not yet written are appended to QUORB.PRT in the
// current directory, with a header when the file is new. An append that fails leaves nothing of
// itself, and the protocol ends there: what comes later is not appended, so no record is missing
// in between.
void Simulation::writeProtocol() {
  const std::size_t from = protocolled_;
  protocolled_ = eventCount_;
  if (!state_.MUTATIONVAR.PROTOKOLL || !protocolProblem_.empty()) return;
  fillPendingEvents();
  std::string text;
  std::optional<uint32_t> firstTick;
  for (std::size_t i = from; i < eventCount_; ++i) {
    if (events_[i].kind == Event::Kind::ACTOR) continue;
    if (!firstTick) firstTick = events_[i].tick;
    text += protocolLine(events_[i]);
  }
  if (text.empty()) return;
  DosFiles& files = files_;
  // Each run begins with a line of its own, so that runs appended to one protocol stay apart.
  if (!protocolStarted_) text = std::to_string(tick_) + ",lauf,,,\r\n" + text;
  if (!protocolStarted_ && !files.locate(PROTOCOL_FILE)) text = "takt,ereignis,nummer,art,eltern\r\n" + text;
  protocolStarted_ = true;
  const int error = files.appendFile(PROTOCOL_FILE, std::vector<uint8_t>(text.begin(), text.end()));
  if (error == doserror::NONE) return;
  protocolProblem_ = std::string(PROTOCOL_FILE) + " ist nicht schreibbar: " + failureSentence(error) + " Das Protokoll endet vor Takt " +
                     std::to_string(*firstTick) + " und wird nicht weitergeschrieben";
}

}  // namespace quorb::sim
