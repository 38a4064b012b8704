// The translation of a network into its species' byte program.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/records.h"

namespace quorb {

// Rewrites the program blocks of network.STAMM from the network: numbers the arrows (NUMMER), sets
// AN_AUS of every sensor and actor and returns how many arrow numbers it handed out. A network
// without arrows, or without neurodes and items, gets only the end marker at byte 2 of its first
// block; its arrows keep their numbers and nothing is returned. `perNeurode` runs after each
// neurode's record. Touches nothing but the network and the heap figures.
std::optional<uint16_t> translateNetwork(EDITTYP& network, const std::function<void()>& perNeurode = {});

// A neurode record counts its exciting and its inhibiting inputs in one byte each: the refusal of
// the first neurode (in list order) with 256 or more inputs of one kind, naming its cell and the
// count (code page 437); empty when every neurode fits. Its program would be read as another.
std::string overfullNeurode(const EDITTYP& network);

}  // namespace quorb
