#pragma once

#include <functional>
#include <vector>

#include "engine/tween/BezierPath.h"
#include "engine/tween/TweenBase.h"

namespace engine {

// Moves a point along a chain of cubic Bézier segments that starts where the point is when
// the tween starts. Eased progress is clamped to the path (no overshoot past its ends).
class PathTween : public TweenBase {
 public:
  using Getter = std::function<Vector3()>;
  using Setter = std::function<void(Vector3)>;

  PathTween(Getter getter, Setter setter, std::vector<BezierPath::Segment> segments, float duration,
            int resolution);

  const BezierPath& Path() const { return _path; }

 protected:
  void Startup() override;
  void ApplyLoop(int loop, double fromTime, double loopTime, bool callbacks) override;

 private:
  Getter _get;
  Setter _set;
  std::vector<BezierPath::Segment> _segments;
  int _resolution;
  BezierPath _path;
};

}  // namespace engine
