#include "reference_tick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compiler/program_stream.h"
#include "model/state.h"

namespace quorb::bench {

namespace {

constexpr double OFFER_UNIT = 1ull << 32;

}  // namespace

ReferenceWorld::ReferenceWorld(const sim::Simulation& world) {
  const QUORBBIB& q = quorbbib();
  const MUTATIONSTYP& m = q.MUTATIONVAR;
  left_ = m.GRENZELINKS;
  top_ = m.GRENZEOBEN;
  right_ = m.GRENZERECHTS;
  bottom_ = m.GRENZEUNTEN;
  upkeep_ = m.ENERGIEVERLOREN;
  std::size_t wires = 0, counters = 0;
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const sim::Creature& c = world.creature(i);
    program_.push_back(&c.species->program);
    x_.push_back(c.x);
    y_.push_back(c.y);
    heading_.push_back(c.heading);
    energy_.push_back(c.record->ENERGIE);
    wires_.push_back(wires);
    counters_.push_back(counters);
    for (const uint8_t w : c.alt) alt_.push_back(w);
    for (const double k : c.counters) count_.push_back(k);
    wires += c.alt.size();
    counters += c.counters.size();
  }
  wires_.push_back(wires);
  counters_.push_back(counters);
  neu_.assign(wires, 0);
  light_.assign(x_.size(), 0);
  handedOut_.assign(x_.size(), 0);
  for (const LAMPE* l = q.LICHT.UNBEWEGT; l != nullptr; l = l->WEITER) {
    Lamp lamp;
    lamp.x = l->X;
    lamp.y = l->Y;
    lamp.field = sim::FieldTest(l->AWINKEL, l->EWINKEL);
    lamp.power = world.powerOf(l);
    lamp.lit = arrowNumberOf(l->HELLIGKEIT) == NO_NUMBER;
    lamps_.push_back(lamp);
  }
  for (const LAMPE* l = q.LICHT.BEWEGT; l != nullptr; l = l->WEITER) {
    Lamp lamp;
    lamp.field = sim::FieldTest(l->AWINKEL, l->EWINKEL);
    lamp.power = -1;
    lamp.carrier = *world.indexOf(l->SEGMENT);
    lamp.wire = program_[lamp.carrier]->wireOf(arrowNumberOf(l->HELLIGKEIT));
    lamps_.push_back(lamp);
  }
  offers_.assign(lamps_.size(), 0);
  share_.assign(lamps_.size(), 1);
}

void ReferenceWorld::step() {
  for (Lamp& lamp : lamps_) {
    if (lamp.power >= 0) continue;
    const std::size_t c = lamp.carrier;
    lamp.x = x_[c];
    lamp.y = y_[c];
    lamp.cosine = sim::cosDegrees(heading_[c]);
    lamp.sine = sim::sinDegrees(heading_[c]);
    lamp.lit = lamp.wire != sim::NO_WIRE && alt_[wires_[c] + lamp.wire] != 0;
  }
  std::fill(offers_.begin(), offers_.end(), 0);
  std::fill(handedOut_.begin(), handedOut_.end(), 0.0);
  for (std::size_t c = 0; c < x_.size(); ++c) sense(c);
  for (std::size_t l = 0; l < lamps_.size(); ++l) {
    const Lamp& lamp = lamps_[l];
    const double offered = static_cast<double>(offers_[l]) / OFFER_UNIT;
    const double power = lamp.power >= 0 ? static_cast<double>(lamp.power)
                                         : static_cast<double>(std::max<int64_t>(0, energy_[lamp.carrier]));
    share_[l] = offered > power ? power / offered : 1;
    if (lamp.power < 0) handedOut_[lamp.carrier] += std::min(offered, power);
  }
  for (std::size_t c = 0; c < x_.size(); ++c) act(c);
  std::swap(alt_, neu_);
}

// The lamp's light on creature c, with (dx, dy) towards the lamp.
inline double ReferenceWorld::lightOn(const Lamp& lamp, std::size_t c, double& dx, double& dy) const {
  if (!lamp.lit || (lamp.power < 0 && lamp.carrier == c)) return 0;
  dx = lamp.x - x_[c];
  dy = y_[c] - lamp.y;
  const double squared = dx * dx + dy * dy;
  if (squared > sim::RANGE * sim::RANGE) return 0;
  if (squared == 0) return 1;
  const double fx = lamp.power < 0 ? -dx * lamp.cosine - dy * lamp.sine : -dx;
  const double fy = lamp.power < 0 ? -dy * lamp.cosine + dx * lamp.sine : -dy;
  if (!lamp.field.holds(fx, fy)) return 0;
  const double d = std::sqrt(squared);
  return d <= sim::FULL_LIGHT ? 1.0 : sim::FULL_LIGHT / d;
}

void ReferenceWorld::sense(std::size_t c) {
  const sim::FlatProgram& p = *program_[c];
  uint8_t* neu = neu_.data() + wires_[c];
  const uint8_t* alt = alt_.data() + wires_[c];
  std::fill(neu, neu + p.wireCount(), 0);
  double diode[16] = {};
  double light = 0;
  const double cosine = sim::cosDegrees(heading_[c]), sine = sim::sinDegrees(heading_[c]);
  for (std::size_t l = 0; l < lamps_.size(); ++l) {
    double dx = 0, dy = 0;
    const double intensity = lightOn(lamps_[l], c, dx, dy);
    if (intensity == 0) continue;
    light += intensity;
    offers_[l] += std::llround(100 * intensity * OFFER_UNIT);
    const double sx = dx * cosine + dy * sine, sy = dy * cosine - dx * sine;
    for (std::size_t k = 0; k < p.diodeFields.size(); ++k)
      if ((dx == 0 && dy == 0) || p.diodeFields[k].holds(sx, sy)) diode[k] += intensity;
  }
  light_[c] = light;
  std::size_t k = 0;
  for (const sim::FlatItem& s : p.sensors) {
    if (s.art != ARTEN::DIODE) continue;
    double& count = count_[counters_[c] + k];
    count = std::min(2.0, count + diode[k]);
    ++k;
    if (count < 1) continue;
    count -= 1;
    if (s.wire != sim::NO_WIRE) neu[s.wire] = 1;
  }
  for (const sim::FlatNeurode& n : p.neurodes) {
    const sim::WireIndex* in = p.inputs.data() + n.firstInput;
    bool vetoed = false;
    for (uint32_t i = n.exciting; i < n.exciting + n.inhibiting; ++i) vetoed = vetoed || alt[in[i]] != 0;
    uint32_t active = 0;
    for (uint32_t i = 0; i < n.exciting; ++i) active += alt[in[i]];
    if (!vetoed && active >= n.threshold && n.output != sim::NO_WIRE) neu[n.output] = 1;
  }
}

void ReferenceWorld::act(std::size_t c) {
  double light = light_[c];
  for (std::size_t l = 0; l < lamps_.size(); ++l) {
    double dx = 0, dy = 0;
    if (share_[l] < 1) light -= lightOn(lamps_[l], c, dx, dy) * (1 - share_[l]);
  }
  const uint8_t* neu = neu_.data() + wires_[c];
  bool left = false, right = false;
  for (const sim::WireIndex w : program_[c]->leftMotors) left = left || neu[w] != 0;
  for (const sim::WireIndex w : program_[c]->rightMotors) right = right || neu[w] != 0;
  const int turned = heading_[c] + (int{right} - int{left}) * 10;
  heading_[c] = ((turned % 360) + 360) % 360;
  const int distance = (int{left} + int{right}) * 2;
  if (distance != 0) {
    x_[c] = std::clamp(x_[c] + distance * sim::cosDegrees(heading_[c]), static_cast<double>(left_), static_cast<double>(right_));
    y_[c] = std::clamp(y_[c] - distance * sim::sinDegrees(heading_[c]), static_cast<double>(top_), static_cast<double>(bottom_));
  }
  const int64_t loss = upkeep_ + int{left} + int{right} + std::llround(handedOut_[c]);
  energy_[c] = std::clamp<int64_t>(energy_[c] + std::llround(100 * light) - loss, std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max());
}

bool ReferenceWorld::sameAs(const sim::Simulation& world) const {
  if (world.creatureCount() != x_.size()) return false;
  for (std::size_t i = 0; i < x_.size(); ++i) {
    const sim::Creature& c = world.creature(i);
    if (c.x != x_[i] || c.y != y_[i] || c.heading != heading_[i] || c.record->ENERGIE != energy_[i]) return false;
  }
  return true;
}

}  // namespace quorb::bench
