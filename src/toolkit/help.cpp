#include "toolkit/help.h"

namespace quorb {

// The viewer comes with the help file.
void HILFE(uint16_t) {}

}  // namespace quorb
