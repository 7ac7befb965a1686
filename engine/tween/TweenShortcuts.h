#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class Transform;
class IColorTarget;

// Tweens of a transform. Each targets the transform's object (it stops when the object is
// destroyed) and plays on that object's world. Rotations take Euler angles in degrees and
// turn each axis the short way unless relative.
TweenHandle DoMove(Transform& transform, const Vector3& end, float duration);
TweenHandle DoLocalMove(Transform& transform, const Vector3& end, float duration);
TweenHandle DoMoveX(Transform& transform, float end, float duration);
TweenHandle DoMoveY(Transform& transform, float end, float duration);
TweenHandle DoRotate(Transform& transform, const Vector3& endDegrees, float duration);
TweenHandle DoLocalRotate(Transform& transform, const Vector3& endDegrees, float duration);
TweenHandle DoScale(Transform& transform, const Vector3& end, float duration);
TweenHandle DoScale(Transform& transform, float end, float duration);

// Follows a cubic Bézier path from the object's world position (where it is when the
// tween starts). `points` come in groups of three per segment: the segment's end, the
// control point near its start, the control point near its end. `resolution` samples per
// segment keep the speed even along it. A count of points that is not a multiple of three
// is an error: logged, and the tween holds still for its duration.
TweenHandle DoPath(Transform& transform, const std::vector<Vector3>& points, float duration,
                   int resolution = 10);
TweenHandle DoLocalPath(Transform& transform, const std::vector<Vector3>& points, float duration,
                        int resolution = 10);

// Colour and alpha of anything with a colour. When `target` is a component, the tween
// targets it (and stops with it); otherwise it plays on the current world.
TweenHandle DoColor(IColorTarget& target, const Color& end, float duration);
TweenHandle DoFade(IColorTarget& target, float endAlpha, float duration);

}  // namespace engine
