#include "compiler/translate.h"

namespace quorb {

// The byte program is written by the network compiler; until it is part of the program the
// species keeps the program it has.
void UBERSETZE() {}

}  // namespace quorb
