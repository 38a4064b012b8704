/*
 * Keeps whole encoded copies of the edited network, with the cursor's place, on an undo and a redo
 * stack around one current state. beginEditHistory must run first, because recordEdit ignores a
 * species the history was not started for. A step moves the current state to the opposite stack
 * and puts the restored one in its place.
 */
#include "editor/edit_history.h"

#include <utility>

#include "model/creature_file.h"
#include "model/network.h"
#include "model/state.h"
#include "platform/heap.h"
#include "species/species_library.h"

namespace quorb {

namespace {

EditHistory::Step snapshot() {
  const QUORBBIB& q = quorbbib();
  return {encodeCreature(q.EDITIERE, {}), q.SEITENX, q.SEITENY, q.X, q.Y};
}

// The codec reads neurodes, arrows and remarks in reverse order; turned once more they stand as
// they were written.
bool restore(const EditHistory::Step& step) {
  QUORBBIB& q = quorbbib();
  try {
    NetworkCopy read(q.EDITIERE.NAME);
    // Decodes into a separate network and swaps only afterwards, so a full heap during decoding
    // leaves the edited one as it was.
    decodeCreature(step.network, read.network(), read.byteRecords());
    reverseNetworkLists(read.network());
    read.swapLists(q.EDITIERE);
    STAMMZ edited = q.EDITIERE.STAMM;
    STAMMZ old = read.network().STAMM;
    std::swap(edited->SENSOREN, old->SENSOREN);
    std::swap(edited->AKTSEN, old->AKTSEN);
    releaseUnusedByteRecords(old);
    read.handOverByteRecords();
  } catch (const HeapFull&) {
    return false;
  }
  q.SEITENX = step.SEITENX;
  q.SEITENY = step.SEITENY;
  q.X = step.X;
  q.Y = step.Y;
  // Makes the editor translate the restored network on saving or leaving.
  q.VERAND = true;
  return true;
}

// Moves the network one step from `from` to `to`.
bool step(std::deque<EditHistory::Step>& from, std::deque<EditHistory::Step>& to) {
  EditHistory& h = quorbbib().editHistory;
  // Restoring comes before the stacks change, so a failure leaves both intact.
  if (from.empty() || !restore(from.back())) return false;
  to.push_back(std::move(h.current));
  h.current = std::move(from.back());
  from.pop_back();
  return true;
}

}  // namespace

void beginEditHistory() {
  QUORBBIB& q = quorbbib();
  EditHistory& h = q.editHistory;
  if (q.EDITIERE.STAMM == nullptr) return;
  EditHistory::Step now = snapshot();
  if (h.species != q.EDITIERE.STAMM || h.current.network != now.network) {
    h.undo.clear();
    h.redo.clear();
    h.species = q.EDITIERE.STAMM;
  }
  h.current = std::move(now);
}

void recordEdit() {
  const QUORBBIB& q = quorbbib();
  EditHistory& h = quorbbib().editHistory;
  if (q.EDITIERE.STAMM == nullptr || h.species != q.EDITIERE.STAMM) return;
  EditHistory::Step now = snapshot();
  // Comparing only the network keeps plain cursor moves out of the history.
  if (now.network == h.current.network) return;
  h.undo.push_back(std::move(h.current));
  if (h.undo.size() > UNDO_STEPS) h.undo.pop_front();
  h.redo.clear();
  h.current = std::move(now);
}

bool undoEdit() {
  EditHistory& h = quorbbib().editHistory;
  return step(h.undo, h.redo);
}

bool redoEdit() {
  EditHistory& h = quorbbib().editHistory;
  return step(h.redo, h.undo);
}

}  // namespace quorb
