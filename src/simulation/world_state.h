// What a world works on, handed over by whoever runs it (a screen, qrbtool, a test): the core reaches
// for no program state of its own.
#pragma once

#include "model/creature_file.h"

namespace quorb {
class DosFiles;
struct QUORBBIB;
}  // namespace quorb

namespace quorb::sim {

// The program state whose species library, creature and lamp lists and MUTATIONVAR the world uses
// and changes; the files it reads and writes (the protocol, the creature files that keep a mutant's
// name taken or its species in the library); the edited creature, whose network the editor holds
// (none: every species' network is the world's own).
struct WorldState {
  QUORBBIB& state;
  DosFiles& files;
  EditedCreature edited;
};

// The running program's: its state, the machine's files and the editor's creature.
WorldState programWorld();

}  // namespace quorb::sim
