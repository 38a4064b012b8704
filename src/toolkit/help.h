// The help viewer.
#pragma once

#include <cstdint>

namespace quorb {

// Shows the help file from page SEITE on.
void HILFE(uint16_t SEITE);

}  // namespace quorb
