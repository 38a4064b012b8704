// The info box.
#pragma once

namespace quorb {

void INFOH();

}  // namespace quorb
