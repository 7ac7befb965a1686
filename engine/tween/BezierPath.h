#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A chain of cubic Bézier segments in 3D, walked at constant speed. Each segment runs from
// the previous segment's end (the first from the start point) to its end point, pulled by
// two control points: one near its start, one near its end.
class BezierPath {
 public:
  struct Segment {
    Vector3 End;
    Vector3 StartControl;
    Vector3 EndControl;
  };

  BezierPath() = default;
  // `resolution` is the number of samples per segment used to measure its length.
  BezierPath(const Vector3& start, std::vector<Segment> segments, int resolution = 10);

  // The point at `fraction` of the path's length (clamped to [0, 1]).
  Vector3 PointAt(float fraction) const;
  // The point at curve parameter `t` in [0, 1] of segment `index`.
  Vector3 SegmentPoint(size_t index, float t) const;
  float Length() const { return _length; }
  size_t SegmentCount() const { return _segments.size(); }

 private:
  Vector3 _start{0, 0, 0};
  std::vector<Segment> _segments;
  // Cumulative length at each sample; sample k lies at parameter k / resolution of its
  // segment.
  std::vector<float> _lengths;
  int _resolution = 10;
  float _length = 0;
};

}  // namespace engine
