/*
 * Finds, keeps and writes out networks by the address of their species record. networkOf and
 * placeOf ask isEdited first and turn to the held map only for other species. An entry stays until
 * drop or a new hold for the same species.
 */
#include "simulation/species_networks.h"

#include <algorithm>
#include <utility>

namespace quorb::sim {

const SpeciesNetworks::Held* SpeciesNetworks::find(const STAMMBIBLIOTHEK* species) const {
  const auto found = held_.find(species);
  return found == held_.end() ? nullptr : &found->second;
}

bool SpeciesNetworks::isEdited(const STAMMBIBLIOTHEK* species) const {
  // The null test keeps a null species from matching an edited network whose STAMM is null.
  return species != nullptr && edited_.network != nullptr && species == edited_.network->STAMM;
}

const EDITTYP* SpeciesNetworks::networkOf(const STAMMBIBLIOTHEK* species) const {
  if (species == nullptr) return nullptr;
  if (isEdited(species)) return edited_.network;
  const Held* h = find(species);
  return h == nullptr ? nullptr : &h->copy.network();
}

EDITTYP* SpeciesNetworks::networkOf(const STAMMBIBLIOTHEK* species) {
  // as_const picks the const overload; without it this would call itself forever.
  return const_cast<EDITTYP*>(std::as_const(*this).networkOf(species));
}

void SpeciesNetworks::changed(const STAMMBIBLIOTHEK* species, std::optional<uint16_t> arrows) const {
  if (isEdited(species) && edited_.changed) edited_.changed(arrows);
}

EditorPlace SpeciesNetworks::placeOf(const STAMMBIBLIOTHEK* species) const {
  if (isEdited(species)) return edited_.place();
  const Held* h = find(species);
  return h == nullptr ? EditorPlace{} : h->place;
}

void SpeciesNetworks::hold(NetworkCopy&& copy, const EditorPlace& place) {
  // emplace leaves an existing entry as it is, so the old network must go first for the new one to
  // be stored.
  drop(copy.network().STAMM);
  // Read the key before the move below, since a moved-from copy may no longer have its STAMM.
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
    if (!isEdited(species)) return std::nullopt;
    // The edited network is written in its present order, without the reversal used for held ones.
    return encodeCreature(*edited_.network, placeOf(species));
  }
  // The loader puts neurodes, arrows and remarks in the reverse of their file order: written in
  // reverse, the file reads back as the network stands here (and a file read unchanged is written
  // back byte for byte).
  NetworkCopy file(h->copy.network());
  // Neurodes held as A, B, C are written C, B, A, and the loader turns them back to A, B, C.
  // Reversing the copy leaves the held lists alone.
  reverseNetworkLists(file.network());
  return encodeCreature(file.network(), h->place);
}

}  // namespace quorb::sim
