#include "src/gameplay/ThrowArc.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace Game {

namespace {

// The part [s0, s1] of the ground path from `from` to `to` (fractions of it) whose points lie
// in the box's footprint grown by `grow`; nothing when the path misses it.
std::optional<std::pair<float, float>> CrossedPart(const engine::Vector3& from,
                                                   const engine::Vector3& to,
                                                   const engine::Aabb& box, float grow) {
  float s0 = 0;
  float s1 = 1;
  for (int axis : {0, 2}) {
    const float lo = box.Min[axis] - grow;
    const float hi = box.Max[axis] + grow;
    const float d = to[axis] - from[axis];
    if (std::abs(d) < 1e-6f) {
      if (from[axis] < lo || from[axis] > hi) return std::nullopt;
      continue;
    }
    float a = (lo - from[axis]) / d;
    float b = (hi - from[axis]) / d;
    if (a > b) std::swap(a, b);
    s0 = std::max(s0, a);
    s1 = std::min(s1, b);
  }
  if (s0 > s1) return std::nullopt;
  return std::make_pair(s0, s1);
}

}  // namespace

ThrowArc::Launch ThrowArc::Solve(const engine::Vector3& from, const engine::Vector3& aim,
                                 const engine::Aabb& wall, float radius, float gravity) {
  const float g = gravity > 0 ? gravity : 9.81f;
  Launch launch;
  launch.Start = from;
  float seconds = MinSeconds;
  const auto crossed = wall.IsEmpty() ? std::nullopt : CrossedPart(from, aim, wall, radius);
  if (crossed) {
    // Along the flight, with s the part of the ground path done after s × T seconds, the
    // height is y0 + s (ya - y0) + g T² s (1 - s) / 2. Over the crossed part it must stay at
    // `over` or higher; the arc is lowest at the ends of that part.
    const float over = wall.Max.y + radius + Clearance;
    launch.Start.y = std::max(from.y, over);
    const float y0 = launch.Start.y;
    for (float s : {crossed->first, crossed->second}) {
      // Aims inside the wall's footprint cannot be cleared; the arc does its best there.
      s = std::clamp(s, 0.0f, 0.95f);
      if (s <= 0) continue;  // the start is over the wall already
      const float need = over - y0 - s * (aim.y - y0);
      if (need <= 0) continue;
      seconds = std::max(seconds, std::sqrt(2 * need / (g * s * (1 - s))));
    }
  }
  launch.Seconds = seconds;
  const engine::Vector3 d = aim - launch.Start;
  launch.Velocity = {d.x / seconds, d.y / seconds + 0.5f * g * seconds, d.z / seconds};
  return launch;
}

engine::Vector3 ThrowArc::PositionAt(const Launch& launch, float seconds, float gravity) {
  const float g = gravity > 0 ? gravity : 9.81f;
  engine::Vector3 p = launch.Start + launch.Velocity * seconds;
  p.y -= 0.5f * g * seconds * seconds;
  return p;
}

}  // namespace Game
