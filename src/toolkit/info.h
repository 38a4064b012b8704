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

// A heap figure in 6 characters: bytes up to 999999, then whole K (1024 bytes) up to 99999K, then M, rounded down
// so that no more is shown than there is; right-aligned, with 13 blanks after it (19 cells).
std::string heapFigure(uint32_t bytes);
std::string heapFigureCells(uint32_t bytes);

}  // namespace quorb
