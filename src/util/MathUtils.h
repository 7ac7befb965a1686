#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace Game {

// Curved flight paths for effects that fly across the screen (stars, the bonus-time clock,
// a booster introduced on the play screen). Pure functions.
class MathUtils {
 public:
  // One cubic Bézier segment from `sou` to `des` that bows out sideways in the x-y plane,
  // as engine::DoPath takes it: {des, control near sou, control near des}. The bow's apex
  // lies |delta| × distance / 2 off the midpoint, perpendicular to sou→des; the sign of
  // `delta` picks the side (negative bends to the left of the direction of flight seen with
  // +y up, positive to the right). Both controls sit |delta| / 2 from their ends, towards
  // the apex. For sou == des the three points are all des.
  static std::vector<engine::Vector3> GetPaths(const engine::Vector3& sou,
                                               const engine::Vector3& des, float delta);

  // The unit vector along `v`, or the zero vector when `v` is shorter than 0.00001.
  static engine::Vector3 SafeNormalize(const engine::Vector3& v);
};

}  // namespace Game
