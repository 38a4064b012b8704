/*
 * Hands a world references to the program's own state and files, not copies.
 */
#include "simulation/world_state.h"

#include "model/state.h"
#include "platform/machine.h"

namespace quorb::sim {

WorldState programWorld() {
  QUORBBIB& q = quorbbib();
  return {q, machine().files, editedCreatureOf(q)};
}

}  // namespace quorb::sim
