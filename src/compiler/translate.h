// The translation of the edited network into its species' byte program.
#pragma once

namespace quorb {

void UBERSETZE();

}  // namespace quorb
