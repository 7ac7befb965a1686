/*
 * Builds the points of one curved flight segment, taking each direction from SafeNormalize so that
 * coinciding points add no offset instead of NaN.
 */
#include "src/util/MathUtils.h"

#include <cmath>

namespace Game {
namespace {
constexpr float kTiny = 0.00001f;
}  // namespace

engine::Vector3 MathUtils::SafeNormalize(const engine::Vector3& v) {
  const float length = glm::length(v);
  if (length < kTiny) return engine::Vector3(0);
  return v / length;
}

std::vector<engine::Vector3> MathUtils::GetPaths(const engine::Vector3& sou,
                                                 const engine::Vector3& des, float delta) {
  const engine::Vector3 dir = SafeNormalize(des - sou);
  const float length = glm::length(des - sou);
  const engine::Vector3 mid = sou + dir * length * 0.5f;
  // The midpoint pushed sideways, perpendicular to the flight in the x-y plane.
  const engine::Vector3 side{mid.x + (des.y - sou.y) * delta * 0.5f,
                             mid.y - (des.x - sou.x) * delta * 0.5f, mid.z};
  // From (0, 0) to (10, 0) with delta 0.4, mid is (5, 0), side is (5, -2) and each control sits
  // 0.2 from its end.
  const float reach = std::abs(delta) * 0.5f;
  const engine::Vector3 nearSou = sou + SafeNormalize(side - sou) * reach;
  const engine::Vector3 nearDes = des + SafeNormalize(side - des) * reach;
  return {des, nearSou, nearDes};
}

}  // namespace Game
