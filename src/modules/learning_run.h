// The learning of a program species from its table, on a copy of its network: the network to start
// from, GENAU of a network (each row's inputs set, ABGLEICH ticks from every wire off, the outputs
// read), the hill climbing over mutants drawn from the world's generator, and what becomes of a
// result that is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "evolution/hill_climbing.h"
#include "evolution/learning.h"
#include "model/network.h"
#include "simulation/simulation.h"

namespace quorb::quorbsim {

// The species' network: the editor's for the edited species, else read from its creature file
// (the message in `problem` when it cannot be read). Translated.
std::optional<NetworkCopy> learningNetwork(STAMMZ species, std::string& problem);

// GENAU of the network for the table, ABGLEICH ticks a row (at least one).
uint32_t rateNetwork(const NetworkCopy& network, const LearningTable& table, uint8_t ABGLEICH);

// The run: hill climbing from `network` with MUTATIONVAR's ENDEZAHL, MAXDURCHLAUF and mutation
// weights; `progress` after each pass, false from it stops. DURCHLAUF and GENAU of the state follow.
LearningResult learnTable(NetworkCopy& network, const LearningTable& table, sim::Random& random,
                          const std::function<bool(uint16_t pass, uint32_t accuracy)>& progress);

// Keeps the result. LERNART true: it becomes the species' network (the edited species' network in
// the editor, marked unsaved; another species' program). Otherwise a new species named as a mutant
// of it. The world's creatures of a changed species start anew. Returns the species that holds the
// result, nil with `problem` set when it could not be kept.
STAMMZ keepLearned(NetworkCopy&& network, STAMMZ species, sim::Simulation& world, std::string& problem);

}  // namespace quorb::quorbsim
