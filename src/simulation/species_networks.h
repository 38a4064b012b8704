// The networks of the species a world runs: the neurodes, arrows and remarks that the library keeps
// only for the edited species. The edited species' network is the edited creature's, handed over by
// the one who runs the world; every other species that the simulation may mutate or save has its
// network held here, read from its creature file or made by a mutation, with the editor's place its
// file stores.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/creature_file.h"
#include "model/network.h"
#include "model/records.h"

namespace quorb::sim {

class SpeciesNetworks {
 public:
  explicit SpeciesNetworks(EditedCreature edited = {}) : edited_(std::move(edited)) {}
  SpeciesNetworks(const SpeciesNetworks&) = delete;
  SpeciesNetworks& operator=(const SpeciesNetworks&) = delete;

  // The network of a library species: the edited creature's for the edited one, the held one else; nil when
  // neither (a species whose network left with the editor, read from no file).
  const EDITTYP* networkOf(const STAMMBIBLIOTHEK* species) const;
  EDITTYP* networkOf(const STAMMBIBLIOTHEK* species);
  // The editor's place stored with the species: the edited creature's for the edited one.
  EditorPlace placeOf(const STAMMBIBLIOTHEK* species) const;
  // Whether it is the edited creature's species.
  bool isEdited(const STAMMBIBLIOTHEK* species) const;
  // The network of `species` was changed and translated again (`arrows` as the translation gave
  // them): the edited creature's hand-over is told.
  void changed(const STAMMBIBLIOTHEK* species, std::optional<uint16_t> arrows) const;

  // Keeps the network of a species that the library owns (copy.network().STAMM, handed over).
  void hold(NetworkCopy&& copy, const EditorPlace& place);
  // The network of a species that leaves the library goes with it.
  void drop(const STAMMBIBLIOTHEK* species);
  bool holds(const STAMMBIBLIOTHEK* species) const;

  // The species as creature file contents, through the creature file writer; nullopt when its
  // network is not known. A held network is written so that the loader reads it back in the order
  // it has here; the edited one as the editor saves it.
  std::optional<std::vector<uint8_t>> fileOf(const STAMMBIBLIOTHEK* species) const;

 private:
  struct Held {
    NetworkCopy copy;
    EditorPlace place;
  };
  const Held* find(const STAMMBIBLIOTHEK* species) const;
  EditedCreature edited_;
  std::unordered_map<const STAMMBIBLIOTHEK*, Held> held_;
};

}  // namespace quorb::sim
