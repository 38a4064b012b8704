// The translation of the edited network into its species' byte program.
#pragma once

#include "model/records.h"

namespace quorb {

// Rewrites the program blocks of EDITIERE.STAMM from the edited network, numbers the arrows, sets
// AN_AUS of every sensor and actor and PFEILANZAHL, with a progress window on rows 10 to 15.
void UBERSETZE();

// Which end of an arrow connects a sensor or actor: an actor is fed by the first arrow (in list
// order) that ends on its cell, a sensor feeds the first arrow that starts on it.
enum class ANSCHLUSS : uint8_t { ENDE, ANFANG, KEINER };
ANSCHLUSS anschlussVon(ARTEN ART);

}  // namespace quorb
