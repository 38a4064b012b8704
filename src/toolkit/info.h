// The info box, and the start of graphics mode.
#pragma once

#include <cstdint>
#include <string>

namespace quorb {

// The current creature, the number of species loaded and the free heap.
void INFOH();
// Starts graphics mode, asking for the driver directory while the driver is not found. ENE is true
// when graphics did not start; the screen is then in text mode.
void GRA(bool& ENE);

// A heap figure right-aligned in 6 characters and the blanks after it, 19 cells together; a larger
// figure takes from the blanks, so the frame of a box stays whole.
std::string heapFigureCells(uint32_t bytes);

}  // namespace quorb
