#include "simulation/species_networks.h"

#include <algorithm>
#include <utility>

#include "model/state.h"

namespace quorb::sim {

const SpeciesNetworks::Held* SpeciesNetworks::find(const STAMMBIBLIOTHEK* species) const {
  const auto found = held_.find(species);
  return found == held_.end() ? nullptr : &found->second;
}

const EDITTYP* SpeciesNetworks::networkOf(const STAMMBIBLIOTHEK* species) const {
  const QUORBBIB& q = quorbbib();
  if (species == nullptr) return nullptr;
  if (species == q.EDITIERE.STAMM) return &q.EDITIERE;
  const Held* h = find(species);
  return h == nullptr ? nullptr : &h->copy.network();
}

EDITTYP* SpeciesNetworks::networkOf(const STAMMBIBLIOTHEK* species) {
  return const_cast<EDITTYP*>(std::as_const(*this).networkOf(species));
}

EditorPlace SpeciesNetworks::placeOf(const STAMMBIBLIOTHEK* species) const {
  const QUORBBIB& q = quorbbib();
  if (species != nullptr && species == q.EDITIERE.STAMM) return {q.SEITENX, q.SEITENY, q.X, q.Y};
  const Held* h = find(species);
  return h == nullptr ? EditorPlace{} : h->place;
}

void SpeciesNetworks::hold(NetworkCopy&& copy, const EditorPlace& place) {
  drop(copy.network().STAMM);
  const STAMMBIBLIOTHEK* species = copy.network().STAMM;
  held_.emplace(species, Held{std::move(copy), place});
}

void SpeciesNetworks::drop(const STAMMBIBLIOTHEK* species) {
  held_.erase(species);
}

bool SpeciesNetworks::holds(const STAMMBIBLIOTHEK* species) const { return find(species) != nullptr; }

std::optional<std::vector<uint8_t>> SpeciesNetworks::fileOf(const STAMMBIBLIOTHEK* species) const {
  const Held* h = find(species);
  if (h == nullptr) {
    if (species == nullptr || species != quorbbib().EDITIERE.STAMM) return std::nullopt;
    return encodeCreature(quorbbib().EDITIERE, placeOf(species));
  }
  // The loader puts neurodes, arrows and remarks in the reverse of their file order: written in
  // reverse, the file reads back as the network stands here (and a file read unchanged is written
  // back byte for byte).
  NetworkCopy file(h->copy.network());
  reverseNetworkLists(file.network());
  return encodeCreature(file.network(), h->place);
}

}  // namespace quorb::sim
