/*
 * Fills the table of whole-degree cosines and sines, and tests fields of view in two ways: by
 * whole degrees, or by edge vectors that FieldTest works out once for many tests.
 */
#include "simulation/geometry.h"

#include <cmath>
#include <numbers>

namespace quorb::sim {

DegreeTable::DegreeTable() {
  for (int d = 0; d < 360; ++d) {
    const double radians = d * std::numbers::pi / 180.0;
    cosine[d] = std::cos(radians);
    sine[d] = std::sin(radians);
  }
  // The quarter turns exactly, so that a creature heading straight stays on its row or column.
  for (int d = 0; d < 360; d += 90) {
    cosine[d] = d == 0 ? 1 : d == 180 ? -1 : 0;
    sine[d] = d == 90 ? 1 : d == 270 ? -1 : 0;
  }
}

const DegreeTable& degreeTable() {
  static const DegreeTable t;
  return t;
}

int directionOf(double x, double y) {
  const double degrees = std::atan2(y, x) * 180.0 / std::numbers::pi;
  // atan2 gives -180 to 180 degrees; -90 becomes 270.
  return wholeDegrees(static_cast<int>(std::lround(degrees)));
}

bool fieldHolds(int start, int end, int degrees) {
  return wholeDegrees(degrees - start) <= wholeDegrees(end - start);
}


FieldTest::FieldTest(int start, int end) {
  const int width = wholeDegrees(end - start) + 1;  // whole degrees held
  full_ = width >= 360;
  wide_ = width > 180;
  const double from = (start - 0.5) * std::numbers::pi / 180.0;
  // For 350 to 10 the width is 21, and the edges lie at 349.5 and 370.5 degrees, the latter the
  // same as 10.5.
  const double to = (start - 0.5 + width) * std::numbers::pi / 180.0;
  sx_ = std::cos(from);
  sy_ = std::sin(from);
  ex_ = std::cos(to);
  ey_ = std::sin(to);
}

}  // namespace quorb::sim
