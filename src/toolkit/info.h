// The info box, and the start of graphics mode.
#pragma once

#include <cstdint>

namespace quorb {

// The current creature, the number of species loaded and the free heap.
void INFOH();
// Starts graphics mode, asking for the driver directory while the driver is not found. ENE is true
// when graphics did not start; the screen is then in text mode.
void GRA(bool& ENE);

}  // namespace quorb
