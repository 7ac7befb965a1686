#pragma once

#include "engine/core/Math.h"
#include "engine/models/Aabb.h"

namespace Game {

// The flight of an object thrown out of the holder back into the play area. The holder sits
// beyond the play area's bottom wall, which is higher than the slots, so a throw along the
// ground would end against the wall's outer face. The object is lifted straight up to just
// over the wall (under the top-down gameplay camera this leaves it where it is on screen) and
// launched on a ballistic arc that stays over the wall until it has passed it and comes down
// with its centre on the aim point. Plain logic: the holder applies the result.
class ThrowArc {
 public:
  // Height kept between the object's lowest point and the wall's top while it passes over.
  static constexpr float Clearance = 0.3f;
  // Shortest flight, in seconds, even where no wall is in the way.
  static constexpr float MinSeconds = 0.4f;

  struct Launch {
    // Where the object starts its flight (its centre), and its velocity there.
    engine::Vector3 Start;
    engine::Vector3 Velocity;
    // Seconds until its centre reaches the aim point.
    float Seconds = 0;
  };

  // The launch of an object whose centre is at `from` and that fits a sphere of `radius`,
  // towards `aim` (where its centre comes down), over `wall` (world bounds of the wall in
  // the way, or an empty box), under a downward `gravity` (world units per second squared,
  // positive). The wall only matters where the path crosses it.
  static Launch Solve(const engine::Vector3& from, const engine::Vector3& aim,
                      const engine::Aabb& wall, float radius, float gravity);

  // The centre of the object `seconds` into the flight of `launch`.
  static engine::Vector3 PositionAt(const Launch& launch, float seconds, float gravity);
};

}  // namespace Game
