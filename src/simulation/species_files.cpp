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

// What reading a creature file changes besides the new species, put back when it goes.
class EditedCreatureKept {
 public:
  EditedCreatureKept() : q_(quorbbib()), edited_(q_.EDITIERE) {
    quorb_ = q_.PICKVA.QUORB;
    seitenX_ = q_.SEITENX;
    seitenY_ = q_.SEITENY;
    x_ = q_.X;
    y_ = q_.Y;
    verand_ = q_.VERAND;
    pfeilanzahl_ = q_.PFEILANZAHL;
    // EDITINST frees the edited network: it sees none while the file is read.
    q_.EDITIERE.NEURODEN = nullptr;
    q_.EDITIERE.PFEILE = nullptr;
    q_.EDITIERE.SCHRIFT = nullptr;
  }
  ~EditedCreatureKept() {
    releaseList(q_.EDITIERE.NEURODEN);
    releaseList(q_.EDITIERE.PFEILE);
    releaseList(q_.EDITIERE.SCHRIFT);
    q_.EDITIERE = edited_;
    q_.PICKVA.QUORB = quorb_;
    q_.SEITENX = seitenX_;
    q_.SEITENY = seitenY_;
    q_.X = x_;
    q_.Y = y_;
    q_.VERAND = verand_;
    q_.PFEILANZAHL = pfeilanzahl_;
  }
  EditedCreatureKept(const EditedCreatureKept&) = delete;
  EditedCreatureKept& operator=(const EditedCreatureKept&) = delete;

 private:
  QUORBBIB& q_;
  EDITTYP edited_;
  NAMEN quorb_;
  int16_t seitenX_, seitenY_;
  uint8_t x_, y_;
  bool verand_;
  uint16_t pfeilanzahl_;
};

}  // namespace

STAMMZ readSpecies(const std::vector<uint8_t>& bytes, const NAMEN& name, std::string& problem) {
  QUORBBIB& q = quorbbib();
  STAMMZ species = nullptr;
  {
    EditedCreatureKept kept;
    q.PICKVA.QUORB = name;
    try {
      const CreatureFileProblem read = readCreature(bytes);
      species = q.EDITIERE.STAMM;
      problem = read.what;
      if (read.sound()) translateNetwork(q.EDITIERE);
    } catch (const HeapFull&) {
      species = q.EDITIERE.STAMM;
      problem = "der Speicher ist voll";
    }
  }
  if (problem.empty()) return species;
  if (species != nullptr && species != q.EDITIERE.STAMM) dropSpecies(species);
  return nullptr;
}

void dropSpecies(STAMMZ species) {
  QUORBBIB& q = quorbbib();
  STAMMZ before = nullptr;
  for (STAMMZ s = q.STAMM; s != nullptr; before = s, s = s->WEITER) {
    if (s != species) continue;
    (before == nullptr ? q.STAMM : before->WEITER) = s->WEITER;
    q.AKTSZ = nullptr;
    releaseSpeciesRecord(s);
    return;
  }
}

STAMMZ librarySpecies(const NAMEN& name) {
  for (STAMMZ s = quorbbib().STAMM; s != nullptr; s = s->WEITER)
    if (GLEICH(s->NAME, name)) return s;
  return nullptr;
}

}  // namespace quorb::sim
