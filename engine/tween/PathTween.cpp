/*
 * Reads the start point in Startup, builds the path from it, then sends the point at each eased
 * progress to the setter.
 */
#include "engine/tween/PathTween.h"

namespace engine {

PathTween::PathTween(Getter getter, Setter setter, std::vector<BezierPath::Segment> segments,
                     float duration, int resolution)
    : _get(std::move(getter)),
      _set(std::move(setter)),
      _segments(std::move(segments)),
      _resolution(resolution) {
  Duration = duration;
}

void PathTween::Startup() {
  Vector3 start = _get();
  if (Relative) {
    // End points and control points are all offsets from the start point, not from the previous
    // segment's end.
    for (auto& s : _segments) {
      s.End += start;
      s.StartControl += start;
      s.EndControl += start;
    }
  }
  _path = BezierPath(start, _segments, _resolution);
}

void PathTween::ApplyLoop(int loop, double /*fromTime*/, double loopTime, bool /*callbacks*/) {
  // A zero duration counts as a finished loop.
  double p = Duration > 0 ? loopTime / Duration : 1.0;
  if (IsBackwardLoop(loop)) p = 1.0 - p;
  _set(_path.PointAt(EasedProgress(static_cast<float>(p))));
}

}  // namespace engine
