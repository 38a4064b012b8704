// Learning of program species from a table (SIMULATIONSART 2): a network is rated by running its
// program on every row of the table, and hill climbing over its mutants improves it pass by pass.
// The learning screen starts a run, calls pass() between its progress pictures, and then keeps or
// drops the result.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "evolution/hill_climbing.h"
#include "evolution/learning.h"
#include "model/network.h"
#include "simulation/simulation.h"

namespace quorb::sim {

// GENAU of a species' translated program on the table: for each row the input groups set (byte
// inputs, ports, the key byte), 2 × `ABGLEICH` ticks from all wires false, the output groups watched
// on the wires of their bit items from tick ABGLEICH on (ABGLEICH 0 acts as 1). A damaged program rates 0. The species' byte
// records are set.
// `behaviour`, when given, gets a fingerprint of what the outputs did in every row.
uint32_t evaluateProgram(const STAMMBIBLIOTHEK& species, const LearningTable& table, uint8_t ABGLEICH,
                         uint64_t* behaviour = nullptr);

// The tick from which the output bits that `counted` names show, the inputs held, what the inputs
// make of them, whatever the wires held before: a sensor's wire and a neurode without inputs are
// settled from tick 1, a neurode one tick after the last of its inputs, an actor with its input.
// NEVER_SETTLED when the arrows hold a loop, which may keep its neurodes on or make them blink.
inline constexpr uint32_t NEVER_SETTLED = UINT32_MAX;
uint32_t settlingTick(const EDITTYP& network, const std::function<bool(const IOTEXT&)>& counted);

class LearningRun {
 public:
  // A run of `species` (a program species of the library whose network the world knows) on the
  // table, with ABGLEICH, ENDEZAHL and MAXDURCHLAUF of MUTATIONVAR and the world's generator. A
  // table that does not belong to the species is refused: problem() says why and nothing runs.
  LearningRun(Simulation& world, STAMMZ species, LearningTable table);
  LearningRun(const LearningRun&) = delete;
  LearningRun& operator=(const LearningRun&) = delete;

  const std::string& problem() const { return problem_; }
  bool finished() const;
  // One pass: ENDEZAHL mutants, the best kept when it is at least as good. DURCHLAUF and GENAU go
  // to the state after it.
  void pass();
  // Passes until the run is finished.
  void runToEnd();

  uint16_t passes() const;      // DURCHLAUF
  uint32_t accuracy() const;    // GENAU of the network kept so far
  uint32_t goal() const;        // the bits that count: all right ends the run
  bool allRight() const;
  const EDITTYP& network() const { return current_->network(); }

  // LERNART true: the result becomes the species' network and program (and the edited creature is
  // marked unsaved); false: a new species named as a mutant of it. Returns that species; nil when
  // there was nothing to keep or no name is left. Afterwards the run is over.
  STAMMZ keep();

 private:
  // A mutant, without what cannot change GENAU (see matters), translated.
  NetworkCopy mutant(const NetworkCopy& from);
  bool matters(const IOTEXT& item) const;
  // An output bit of the table that counts.
  bool counts(const IOTEXT& item) const;
  uint32_t rate(const NetworkCopy& network);
  // Of mutants as good as the kept network, this one comes first (see SAME_BEHAVIOUR_PASSES).
  bool preferred(const NetworkCopy& network) const;
  void publish() const;

  Simulation& world_;
  STAMMZ species_;
  LearningTable table_;
  std::string problem_;
  std::unique_ptr<NetworkCopy> current_;
  std::unique_ptr<HillClimb<NetworkCopy>> climb_;
  bool over_ = false;
  // The fingerprints of what the networks rated in this pass do (by their species records), of the
  // kept network, and of the networks kept after the last passes.
  std::unordered_map<const STAMMBIBLIOTHEK*, uint64_t> behaviours_;
  uint64_t keptBehaviour_ = 0;
  std::deque<uint64_t> recentBehaviours_;
  bool preferSame_ = true;  // in this pass
};

}  // namespace quorb::sim
