/*
 * Turns negative rectangle sizes positive and tests strict overlap: x 5 with width -3 becomes x 2
 * with width 3.
 */
#include "gameplay/toys/math_util.h"

namespace sprout {

void MathUtil::FlipNegative(engine::Rect& r) {
  if (r.width < 0) {
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
  }
}

bool MathUtil::Intersect(engine::Rect& a, engine::Rect& b) {
  FlipNegative(a);
  FlipNegative(b);
  return a.x_max() > b.x && a.x < b.x_max() && a.y < b.y_max() && a.y_max() > b.y;
}

}  // namespace sprout
