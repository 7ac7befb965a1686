/*
 * Stateless helpers for the object tree, camera rays, time conversion and random seeding. The tree
 * helpers walk a transform's children and do nothing for a null object. Both camera helpers cast a
 * ray of the same maximum length and answer a miss or a null camera with the zero vector, which a
 * caller has to treat as "no position".
 */
#include "src/util/GameUtils.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/camera/Camera.h"
#include "engine/core/Ray.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace Game {
namespace {
constexpr float kRayLength = 1000;
// 100 ns ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
}  // namespace

std::mt19937 GameUtils::ShuffleGenerator() {
  auto sinceEpoch = engine::Clock::LocalNow().time_since_epoch();
  int64_t ticks =
      std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
          sinceEpoch)
          .count() +
      kTicksAtUnixEpoch;
  // The low 32 bits wrap about every 429 seconds (2^32 × 100 ns), and two calls within one tick
  // yield the same sequence.
  return std::mt19937(static_cast<uint32_t>(static_cast<uint64_t>(ticks)));
}

void GameUtils::RemoveAllChildren(engine::SceneObject* parent) {
  if (!parent) return;
  auto children = parent->GetTransform().Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    parent->GetWorld().Destroy(&(*it)->Object());
}

void GameUtils::SetLayerRecursively(engine::SceneObject* go, int layerNumber) {
  if (!go) return;
  go->SetLayer(layerNumber);
  for (engine::Transform* child : go->GetTransform().Children())
    SetLayerRecursively(&child->Object(), layerNumber);
}

engine::Vector3 GameUtils::GetPositionByHeightWithCamera(const engine::Camera* cam, float height,
                                                         const engine::Vector3& worldPoint,
                                                         uint32_t maskLayers) {
  if (!cam) return engine::Vector3(0);
  engine::Vector3 origin = cam->GetTransform().Position();
  engine::Vector3 toPoint = worldPoint - origin;
  float distance = glm::length(toPoint);
  // Dividing by a zero length would give NaN components, so a target this close gets a zero
  // direction instead.
  engine::Vector3 direction = distance > 0.00001f ? toPoint / distance : engine::Vector3(0);
  engine::Ray ray(origin, direction);
  if (!engine::Physics::Raycast(ray, kRayLength, maskLayers)) return engine::Vector3(0);
  // The hit only decides whether there is an answer; its point is not used. With distance 10 and
  // height 2 the result lies 8 units from the camera.
  return ray.GetPoint(distance - height);
}

engine::Vector3 GameUtils::GetPositionByScreenPointWithCamera(const engine::Camera* cam,
                                                              const engine::Vector3& screenPoint,
                                                              uint32_t maskLayers) {
  if (!cam) return engine::Vector3(0);
  auto hit = engine::Physics::Raycast(cam->ScreenPointToRay(screenPoint), kRayLength, maskLayers);
  return hit ? hit->Point : engine::Vector3(0);
}

engine::Result<engine::TimePoint> GameUtils::UnixSecondToDateTime(double unixSecondsTimeStamp) {
  // The clock counts in an int64 of its own ticks; keep a margin below that limit.
  using Clock = std::chrono::system_clock;
  // For a nanosecond clock the limit is about 9.2 billion seconds, and the margin gives up roughly
  // 107 days of it.
  const double limit = std::chrono::duration<double>(Clock::duration::max()).count() * 0.999;
  // NaN compares false with the limit, so only the isfinite test catches it.
  if (!std::isfinite(unixSecondsTimeStamp) || std::fabs(unixSecondsTimeStamp) > limit)
    return engine::Result<engine::TimePoint>::Fail(fmt::format(
        "UnixSecondToDateTime: {} seconds is not a representable time", unixSecondsTimeStamp));
  // Rounds to the nearest microsecond, so a double just below a whole microsecond does not lose
  // one.
  auto micros = std::chrono::microseconds(std::llround(unixSecondsTimeStamp * 1e6));
  return engine::TimePoint(std::chrono::duration_cast<Clock::duration>(micros));
}

}  // namespace Game
