/*
 * Copies a simulation world into flat arrays and advances it tick by tick on its own, so that its
 * end state can be compared with the core's. In a tick the carried lamps are placed first, then
 * every creature senses, reading last tick's wires from alt_ and writing neu_, while its light is
 * added to the lamps' offers. Only when all offers are in can the shares be set; each creature
 * then corrects its light, moves and settles its energy. Swapping the two wire arrays ends the
 * tick.
 */
#include "reference_tick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compiler/program_stream.h"
#include "model/state.h"

namespace quorb::bench {

namespace {

// Offers are summed as integers in units of 2^-32 energy, so their total does not depend on the
// order of adding. An int64_t holds totals below 2^31 energy this way.
constexpr double OFFER_UNIT = 1ull << 32;

}  // namespace

// Values are copied, but the programs are only pointed to, so the species of the world must
// outlive this object.
ReferenceWorld::ReferenceWorld(const sim::Simulation& world) : degrees_(sim::degreeTable()) {
  const QUORBBIB& q = world.state();
  const MUTATIONSTYP& m = q.MUTATIONVAR;
  left_ = m.GRENZELINKS;
  top_ = m.GRENZEOBEN;
  right_ = m.GRENZERECHTS;
  bottom_ = m.GRENZEUNTEN;
  upkeep_ = m.ENERGIEVERLOREN;
  // Running offsets into the joined arrays: if the first creature has 5 wires and 2 counters, the
  // second one's begin at 5 and 2.
  uint32_t wires = 0, counters = 0;
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const sim::Creature& c = world.creature(i);
    program_.push_back(&c.species->program);
    x_.push_back(c.x);
    y_.push_back(c.y);
    heading_.push_back(c.heading);
    energy_.push_back(c.record->ENERGIE);
    wires_.push_back(wires);
    counters_.push_back(counters);
    const std::span<const uint8_t> alt = world.wires(c);
    const std::span<const double> count = world.counters(c);
    alt_.insert(alt_.end(), alt.begin(), alt.end());
    count_.insert(count_.end(), count.begin(), count.end());
    wires += static_cast<uint32_t>(alt.size());
    counters += static_cast<uint32_t>(count.size());
  }
  neu_.assign(wires, 0);
  light_.assign(x_.size(), 0);
  handedOut_.assign(x_.size(), 0);
  carrierOffers_.assign(x_.size(), 0);
  reached_.assign(x_.size() + 1, 0);
  const auto addLamp = [&](const LAMPE& l, uint32_t carrier, int64_t power) {
    lampX_.push_back(l.X);
    lampY_.push_back(l.Y);
    lampCosine_.push_back(1);
    lampSine_.push_back(0);
    lampField_.emplace_back(l.AWINKEL, l.EWINKEL);
    carrier_.push_back(carrier);
    power_.push_back(power);
    // A fixed lamp is lit for good if its brightness names no arrow and stays dark otherwise; a
    // carried one starts dark until followCarriers reads its wire.
    const uint16_t wire = arrowNumberOf(l.HELLIGKEIT);
    lit_.push_back(carrier == FIXED && wire == NO_NUMBER);
    lampWire_.push_back(carrier == FIXED ? sim::NO_WIRE : program_[carrier]->wireOf(wire));
  };
  for (const LAMPE* l = q.LICHT.UNBEWEGT; l != nullptr; l = l->WEITER) addLamp(*l, FIXED, world.powerOf(l));
  fixed_ = static_cast<uint32_t>(lampX_.size());
  for (const LAMPE* l = q.LICHT.BEWEGT; l != nullptr; l = l->WEITER)
    addLamp(*l, static_cast<uint32_t>(*world.indexOf(l->SEGMENT)), 0);
  offers_.assign(lampX_.size(), 0);
  share_.assign(lampX_.size(), 1);
}

void ReferenceWorld::step() {
  followCarriers();
  std::fill(offers_.begin(), offers_.end(), 0);
  std::fill(handedOut_.begin(), handedOut_.end(), 0.0);
  const auto count = static_cast<uint32_t>(x_.size());
  for (uint32_t c = 0; c < count; ++c) sense(c);
  share();
  for (uint32_t c = 0; c < count; ++c) act(c);
  // The array that becomes neu_ still holds older wires; sense clears each creature's part before
  // writing.
  std::swap(alt_, neu_);
}

// Carried lamps stand where their carriers stand, turn with them and are lit by their wire.
void ReferenceWorld::followCarriers() {
  for (std::size_t l = 0; l < lampX_.size(); ++l) {
    const uint32_t c = carrier_[l];
    if (c == FIXED) continue;
    lampX_[l] = x_[c];
    lampY_[l] = y_[c];
    lampCosine_[l] = degrees_.cosine[heading_[c]];
    lampSine_[l] = degrees_.sine[heading_[c]];
    lit_[l] = lampWire_[l] != sim::NO_WIRE && alt_[wires_[c] + lampWire_[l]] != 0;
  }
}

// The lamps' light on the creature, its diodes and its neurodes.
void ReferenceWorld::sense(uint32_t c) {
  const sim::FlatProgram& p = *program_[c];
  uint8_t* neu = neu_.data() + wires_[c];
  const uint8_t* alt = alt_.data() + wires_[c];
  std::fill(neu, neu + p.wireCount(), 0);
  const std::size_t diodes = p.diodeFields.size();
  const sim::FieldTest* fields = p.diodeFields.data();
  double diode[16] = {};
  double light = 0;
  const double x = x_[c], y = y_[c];
  const double cosine = degrees_.cosine[heading_[c]], sine = degrees_.sine[heading_[c]];
  const auto lamps = static_cast<uint32_t>(lampX_.size());
  // Every lamp is reckoned, the ones that do not reach the creature as light 0: no branch to guess.
  uint32_t reached = reached_[c];
  // The loop writes an entry for every lamp before knowing whether it counts, so there must be
  // room for all of them: with 10 entries kept and 4 lamps, 14 are needed and 28 are made.
  if (reachedLamp_.size() < reached + lamps) {
    reachedLamp_.resize(2 * (reached + lamps));
    reachedLight_.resize(2 * (reached + lamps));
  }
  const auto pass = [&]<bool CARRIED>(uint32_t from, uint32_t to) {
    for (uint32_t l = from; l < to; ++l) {
      // World y grows downwards, so dy is turned round to be positive for a lamp above the
      // creature, matching the headings in act.
      const double dx = lampX_[l] - x, dy = y - lampY_[l];
      const double squared = dx * dx + dy * dy;
      // The direction from lamp to creature, turned into the lamp's own frame. With the lamp
      // heading 90 and the creature 10 above it, dx is 0 and dy -10, giving fx 10, fy 0: straight
      // ahead.
      const double fx = CARRIED ? -dx * lampCosine_[l] - dy * lampSine_[l] : -dx;
      const double fy = CARRIED ? -dy * lampCosine_[l] + dx * lampSine_[l] : -dy;
      // Single & and | evaluate every term without branching. A creature never sees its own lamp,
      // and at distance 0, where there is no direction, the field counts as met.
      const bool reaches = lit_[l] & (!CARRIED | (carrier_[l] != c)) & (squared <= sim::RANGE * sim::RANGE) &
                           ((squared == 0) | lampField_[l].holds(fx, fy));
      const double intensity = sim::keptIf(reaches, sim::lightAtSquared(squared));
      light += intensity;
      offers_[l] += sim::roundedHalfAway(100 * intensity * OFFER_UNIT);
      reachedLamp_[reached] = l;
      reachedLight_[reached] = intensity;
      // Advances only for a lamp that reaches; otherwise the next lamp overwrites the entry.
      reached += reaches;
      const double sx = dx * cosine + dy * sine, sy = dy * cosine - dx * sine;
      for (std::size_t k = 0; k < diodes; ++k) diode[k] += sim::keptIf((squared == 0) | fields[k].holds(sx, sy), intensity);
    }
  };
  pass.template operator()<false>(0, fixed_);
  pass.template operator()<true>(fixed_, lamps);
  reached_[c + 1] = reached;
  light_[c] = light;
  double* count = count_.data() + counters_[c];
  std::size_t k = 0;
  for (const sim::FlatItem& s : p.sensors) {
    if (s.art != ARTEN::DIODE) continue;
    // Light builds up over ticks and the diode fires at 1, keeping the rest: 0.75 + 0.5 fires and
    // leaves 0.25. The cap of 2 lets a strong flash fire at most once more in the dark.
    count[k] = std::min(2.0, count[k] + diode[k]);
    const bool on = count[k] >= 1;
    count[k] -= on ? 1 : 0;
    ++k;
    if (on && s.wire != sim::NO_WIRE) neu[s.wire] = 1;
  }
  const sim::WireIndex* inputs = p.inputs.data();
  for (const sim::FlatNeurode& n : p.neurodes) {
    const sim::WireIndex* in = inputs + n.firstInput;
    uint32_t vetoes = 0, active = 0;
    for (uint32_t i = n.exciting; i < n.exciting + n.inhibiting; ++i) vetoes += alt[in[i]];
    for (uint32_t i = 0; i < n.exciting; ++i) active += alt[in[i]];
    // One active inhibiting input blocks firing whatever the others say; threshold 0 fires without
    // any input. Since inputs come from alt, a signal needs a tick for each neurode it passes.
    if (vetoes == 0 && active >= n.threshold && n.output != sim::NO_WIRE) neu[n.output] = 1;
  }
}

// Each lamp hands out at most its power, the lamps of one carrier together at most its energy; a
// carrier pays what its lamps handed out.
void ReferenceWorld::share() {
  std::fill(carrierOffers_.begin(), carrierOffers_.end(), 0);
  for (std::size_t l = fixed_; l < lampX_.size(); ++l) carrierOffers_[carrier_[l]] += offers_[l];
  for (std::size_t l = 0; l < lampX_.size(); ++l) {
    const bool carried = carrier_[l] != FIXED;
    const double offered = static_cast<double>(carried ? carrierOffers_[carrier_[l]] : offers_[l]) / OFFER_UNIT;
    const double power = static_cast<double>(carried ? std::max<int64_t>(0, energy_[carrier_[l]]) : power_[l]);
    // With power 100 and 250 offered the share is 0.4. A carrier's lamps all get the same share,
    // and one without energy left gives none.
    share_[l] = offered > power ? power / offered : 1;
    // Assigned, not added: the offer is already the sum over the carrier's lamps, so each of them
    // stores the same amount.
    if (carried) handedOut_[carrier_[l]] = std::min(offered, power);
  }
}

void ReferenceWorld::act(uint32_t c) {
  double light = light_[c];
  for (uint32_t r = reached_[c]; r < reached_[c + 1]; ++r) {
    const double share = share_[reachedLamp_[r]];
    // Only dimmed lamps are corrected, leaving other sums untouched to the bit: 0.5 at share 0.4
    // loses 0.3.
    if (share < 1) light -= reachedLight_[r] * (1 - share);
  }
  const sim::FlatProgram& p = *program_[c];
  const uint8_t* neu = neu_.data() + wires_[c];
  bool left = false, right = false;
  for (const sim::WireIndex w : p.leftMotors) left = left || neu[w] != 0;
  for (const sim::WireIndex w : p.rightMotors) right = right || neu[w] != 0;
  int heading = heading_[c] + (int{right} - int{left}) * 10;
  // A turn is at most 10 degrees, so one correction is enough: 355 + 10 becomes 5.
  heading += heading < 0 ? 360 : heading >= 360 ? -360 : 0;
  heading_[c] = heading;
  const int distance = (int{left} + int{right}) * 2;
  // A creature at rest is not clamped, even if it stands outside the bounds.
  if (distance != 0) {
    x_[c] = std::clamp(x_[c] + distance * degrees_.cosine[heading], left_, right_);
    y_[c] = std::clamp(y_[c] - distance * degrees_.sine[heading], top_, bottom_);
  }
  const int64_t loss = upkeep_ + int{left} + int{right} + sim::roundedHalfAway(handedOut_[c]);
  // Income and payments are rounded separately, then the sum is held within 32 bits: light 0.2
  // brings 20, and upkeep 5 with one motor running leaves 14.
  energy_[c] = std::clamp<int64_t>(energy_[c] + sim::roundedHalfAway(100 * light) - loss,
                                   std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

bool ReferenceWorld::sameAs(const sim::Simulation& world) const {
  if (world.creatureCount() != x_.size()) return false;
  for (std::size_t i = 0; i < x_.size(); ++i) {
    const sim::Creature& c = world.creature(i);
    // Exact comparison on purpose: creatures are matched by index, and a difference in the last
    // bit counts as a different world.
    if (c.x != x_[i] || c.y != y_[i] || c.heading != heading_[i] || c.record->ENERGIE != energy_[i]) return false;
  }
  return true;
}

}  // namespace quorb::bench
