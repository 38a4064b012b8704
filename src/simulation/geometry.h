// Angles, fields and light. Angles are whole degrees, counter-clockwise, 0 to the right; the world's
// y grows downwards, so a direction (dx, dy) of the world is the vector (dx, -dy) here.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace quorb::sim {

inline constexpr double RANGE = 1000.0;      // REICHWEITE: no light beyond
inline constexpr double FULL_LIGHT = 50.0;   // I(d) = min(1, 50 / d)

// An angle brought into 0..359.
inline int wholeDegrees(int degrees) { return ((degrees % 360) + 360) % 360; }
// The direction of the vector (x, y), rounded to the nearest whole degree, 0..359.
int directionOf(double x, double y);
// The field from `start` to `end` holds the direction `degrees`: (degrees - start) mod 360 is at
// most (end - start) mod 360, the arc drawn counter-clockwise from the start angle to the end angle.
bool fieldHolds(int start, int end, int degrees);
// The light of a lamp at distance d: 1 up to 50 units, 50 / d up to REICHWEITE, 0 beyond.
inline double lightAt(double distance) {
  if (distance > RANGE) return 0;
  return distance <= FULL_LIGHT ? 1.0 : FULL_LIGHT / distance;
}

// lightAt(sqrt(squared)) for squared <= RANGE * RANGE: a distance that rounds to 50 gives 50 / 50.
inline double lightAtSquared(double squared) {
  return squared <= FULL_LIGHT * FULL_LIGHT ? 1.0 : FULL_LIGHT / std::sqrt(squared);
}

// v when `keep`, else +0, without a branch.
inline double keptIf(bool keep, double v) {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(v) & (uint64_t{0} - uint64_t{keep}));
}

// cos and sin of whole degrees, from one table, so that a heading turns the same on every machine.
struct DegreeTable {
  double cosine[360], sine[360];
  DegreeTable();
};
const DegreeTable& degreeTable();
inline double cosDegrees(int degrees) { return degreeTable().cosine[wholeDegrees(degrees)]; }
inline double sinDegrees(int degrees) { return degreeTable().sine[wholeDegrees(degrees)]; }

// std::llround (halves away from zero) without the library call, for |v| < 2^63: the part after
// the point of a double is exact.
inline int64_t roundedHalfAway(double v) {
  const auto whole = static_cast<int64_t>(v);
  const double rest = v - static_cast<double>(whole);
  return whole + int64_t{rest >= 0.5} - int64_t{rest <= -0.5};
}

// The same test as fieldHolds on a vector, without taking its angle: the directions that round into
// the field form the arc from start - 0.5 to end + 0.5 degrees, tested against its two edges.
class FieldTest {
 public:
  FieldTest() = default;
  FieldTest(int start, int end);

  // (x, y) is not the zero vector. Without branches: the tick tests many vectors whose answers
  // follow no pattern.
  bool holds(double x, double y) const {
    const bool fromStart = sx_ * y - sy_ * x >= 0;  // (x, y) lies counter-clockwise of the start edge
    const bool beforeEnd = x * ey_ - y * ex_ > 0;   // and clockwise of the end edge
    return full_ | (fromStart & beforeEnd) | (wide_ & (fromStart | beforeEnd));
  }

 private:
  bool full_ = true;
  bool wide_ = false;  // the arc is wider than half a circle
  double sx_ = 1, sy_ = 0, ex_ = 1, ey_ = 0;
};

// A vector turned by -degrees: the direction it has seen from something heading that way.
struct Turned {
  double x, y;
};
// The same with the heading's cosine and sine, worked out once for many vectors.
inline Turned seenFrom(double x, double y, double cosine, double sine) {
  return {x * cosine + y * sine, y * cosine - x * sine};
}
inline Turned seenFrom(double x, double y, int heading) { return seenFrom(x, y, cosDegrees(heading), sinDegrees(heading)); }

}  // namespace quorb::sim
