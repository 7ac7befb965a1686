#pragma once

#include "engine/core/Math.h"

namespace engine {

class Camera;
class RectTransform;
class Transform;

// Conversions between screen pixels (origin bottom-left), world points and rectangles'
// local units, for code that moves things between the 3D view and the UI (effects that fly
// from a board object to a counter, a banner's height in a screen's units). `camera` is the
// camera that draws the rectangle's canvas, or null for an overlay canvas, whose world
// space is screen pixels. A screen point is taken along the camera's view ray (along +Z for
// no camera) to the plane of the rectangle, so rectangles off the canvas plane or tilted
// still convert exactly. Main thread only; every call reads the current transforms.
class RectTransformUtility {
 public:
  // The point on the plane of `plane` (through its position, facing its +Z) under a screen
  // point. False when the view ray runs along the plane, or for a perspective camera when
  // the plane is met behind the camera.
  static bool ScreenPointToWorldPointOnPlane(const Transform& plane, Vector2 screenPoint,
                                             const Camera* camera, Vector3& worldPoint);
  // The same for a rectangle's plane, after refreshing its layout.
  static bool ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* camera, Vector3& worldPoint);
  // The screen point in the rectangle's local units (relative to its pivot, as its Rect()).
  static bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* camera, Vector2& localPoint);
  // Whether the screen point falls inside the rectangle (half-open on its maximum edges).
  static bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint,
                                           const Camera* camera);
  // Where a world point is drawn, in screen pixels; with no camera, its x and y.
  static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
};

}  // namespace engine
