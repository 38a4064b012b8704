#include "toolkit/info.h"

namespace quorb {

// The box comes with the graphics start and the heap figures' display.
void INFOH() {}

}  // namespace quorb
