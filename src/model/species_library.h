// The species library: creating the edited species and the empty untitled creature.
#pragma once

namespace quorb {

// A new species at the head of the library, made the edited one; the previous network goes.
void EDITINST();
// An empty creature with the start banner.
void NEUSTART();

}  // namespace quorb
