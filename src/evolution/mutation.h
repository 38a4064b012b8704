// Mutation: changes to a network (neurodes, arrows, remarks and the sensors and actors of its species)
// drawn with the weights of MUTATIONVAR. The network handed in is a private copy; the caller
// translates it afterwards. Every result is a network that the translation, the creature file and the
// editor take: no two elements on one cell, arrows from neurode or sensor cells to neurode or actor
// cells, one arrow into an actor, every list within 65,535 records, at most 255 inputs of one kind on
// a neurode. A network grows (new arrows, neurodes that split arrows, lamps, diodes) and shrinks (an
// arrow change removes the arrow one time in four, and always when it ends on an actor); every
// network with a sensor or neurode and an actor or neurode has a change of arrows that applies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "evolution/random.h"
#include "model/records.h"

namespace quorb {

// The kinds of change, in the order of their weights in MUTATIONSTYP.
enum class MutationKind : uint8_t { NEURODENWERT, PFEILART, NEUPFEIL, NEUNEUROD, ANDERELICHT, ANDERESENSOR, NEULICHT, NEUSENSOR };
inline constexpr int MUTATION_KINDS = 8;

std::array<uint8_t, MUTATION_KINDS> weights(const MUTATIONSTYP& m);

// Makes m.VERANDZAHL changes. Each change's kind is drawn by the weights; a kind that cannot apply
// to this network (no neurode to change, no arrow, no free cell, lamps all used) drops out for that
// change.
// All weights 0: nothing changes. Returns the number of changes made.
// `eligible`, when given, names the sensors and actors that new arrows may start or end on.
using ItemFilter = std::function<bool(const IOTEXT& item)>;
int mutateNetwork(EDITTYP& network, const MUTATIONSTYP& m, RandomSource& random, const ItemFilter& eligible = {});

// One change of the given kind; false, and the network unchanged, when it cannot apply.
bool applyMutation(EDITTYP& network, MutationKind kind, const MUTATIONSTYP& m, RandomSource& random,
                   const ItemFilter& eligible = {});

// Takes out what cannot change what the network does to the items that matter: the arrows from
// sensors and into actors that `matters` turns down, then the neurodes from which no path of arrows
// leads to an actor that matters, with every arrow into or out of them.
void pruneNetwork(EDITTYP& network, const ItemFilter& matters);

// The two networks have the same neurodes (cell and threshold) and the same arrows (ends and kind),
// whatever the order of their lists.
bool sameNeurodesAndArrows(const EDITTYP& a, const EDITTYP& b);

// An arrow path leads from a cell back to it (a neurode that feeds itself included).
bool hasLoop(const EDITTYP& network);

// What of the network the translation, the creature file or the editor could not take, in German;
// empty for a sound network.
std::string networkProblem(const EDITTYP& network);

}  // namespace quorb
