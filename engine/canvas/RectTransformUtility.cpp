/*
 * Converts between screen pixels, world points and a rectangle's local units by meeting a view ray
 * with the rectangle's plane. The hit test builds on the local conversion, which builds on the
 * world conversion, which refreshes the layout and then uses the plane intersection. A failure at
 * one step is passed up as false, and the output point is written only on success.
 */
#include "engine/canvas/RectTransformUtility.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/canvas/RectTransform.h"
#include "engine/scene/Transform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToWorldPointOnPlane(const Transform& plane,
                                                          Vector2 screenPoint, const Camera* camera,
                                                          Vector3& worldPoint) {
  Vector3 origin{screenPoint.x, screenPoint.y, 0};
  Vector3 direction = math::Forward;
  // Without a perspective eye the ray is a whole line: an overlay rectangle at z -50 is met at t
  // -50 and still counts.
  bool behindCounts = true;
  if (camera) {
    Ray ray = camera->ScreenPointToRay(screenPoint);
    direction = ray.Direction;
    if (camera->Orthographic) {
      origin = ray.Origin;
    } else {
      // From the eye rather than the near plane, so a plane between them is still found.
      origin = camera->GetTransform().Position();
      behindCounts = false;
    }
  }
  Vector3 normal = plane.Rotation() * math::Forward;
  float along = glm::dot(direction, normal);
  // A ray nearly parallel to the plane would make the division below blow up.
  if (std::fabs(along) < 1e-6f) return false;
  // The distance along the ray: from z 0 looking along +Z, an untilted plane at z 50 gives t 50.
  float t = glm::dot(plane.Position() - origin, normal) / along;
  if (!behindCounts && t <= 0) return false;
  if (!std::isfinite(t)) return false;
  worldPoint = origin + direction * t;
  return true;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform& rect,
                                                              Vector2 screenPoint,
                                                              const Camera* camera,
                                                              Vector3& worldPoint) {
  rect.Rect();  // refreshes the chain, so the Transform is current
  return ScreenPointToWorldPointOnPlane(rect.GetTransform(), screenPoint, camera, worldPoint);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform& rect,
                                                              Vector2 screenPoint,
                                                              const Camera* camera,
                                                              Vector2& localPoint) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  Vector3 local = rect.GetTransform().InverseTransformPoint(world);
  // A transform that cannot be inverted, such as one with a zero scale, can give non-finite
  // coordinates, which would spoil later comparisons.
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  localPoint = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
  Vector2 local;
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
         rect.Rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint) {
  // An overlay canvas has world units equal to pixels, so only the depth is dropped.
  if (!camera) return {worldPoint.x, worldPoint.y};
  return Vector2(camera->WorldToScreenPoint(worldPoint));
}

}  // namespace engine
