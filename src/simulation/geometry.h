// Angles, fields and light. Angles are whole degrees, counter-clockwise, 0 to the right; the world's
// y grows downwards, so a direction (dx, dy) of the world is the vector (dx, -dy) here.
#pragma once

#include <cstdint>

namespace quorb::sim {

inline constexpr double RANGE = 1000.0;      // REICHWEITE: no light beyond
inline constexpr double FULL_LIGHT = 50.0;   // I(d) = min(1, 50 / d)

// An angle brought into 0..359.
int wholeDegrees(int degrees);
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

// cos and sin of whole degrees, from one table, so that a heading turns the same on every machine.
double cosDegrees(int degrees);
double sinDegrees(int degrees);

// The same test as fieldHolds on a vector, without taking its angle: the directions that round into
// the field form the arc from start - 0.5 to end + 0.5 degrees, tested against its two edges.
class FieldTest {
 public:
  FieldTest() = default;
  FieldTest(int start, int end);

  // (x, y) is not the zero vector.
  bool holds(double x, double y) const {
    if (full_) return true;
    const double fromStart = sx_ * y - sy_ * x;  // (x, y) lies counter-clockwise of the start edge
    const double beforeEnd = x * ey_ - y * ex_;  // and clockwise of the end edge
    return wide_ ? (fromStart >= 0 || beforeEnd > 0) : (fromStart >= 0 && beforeEnd > 0);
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
