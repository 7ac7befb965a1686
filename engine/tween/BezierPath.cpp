/*
 * Measures a chain of cubic curves once, in the constructor, as a table of running chord lengths.
 * PointAt searches that table for a distance, interpolates between two samples and hands the curve
 * parameter it gets to SegmentPoint, which evaluates the polynomial.
 */
#include "engine/tween/BezierPath.h"

#include <algorithm>

namespace engine {

BezierPath::BezierPath(const Vector3& start, std::vector<Segment> segments, int resolution)
    : _start(start), _segments(std::move(segments)), _resolution(std::max(1, resolution)) {
  _lengths.push_back(0);
  Vector3 previous = _start;
  for (size_t s = 0; s < _segments.size(); ++s) {
    for (int k = 1; k <= _resolution; ++k) {
      Vector3 p = SegmentPoint(s, static_cast<float>(k) / _resolution);
      _length += glm::length(p - previous);
      _lengths.push_back(_length);
      previous = p;
    }
  }
}

Vector3 BezierPath::SegmentPoint(size_t index, float t) const {
  const Segment& s = _segments[index];
  Vector3 a = index == 0 ? _start : _segments[index - 1].End;
  float u = 1 - t;
  return a * (u * u * u) + s.StartControl * (3 * u * u * t) + s.EndControl * (3 * u * t * t) +
         s.End * (t * t * t);
}

Vector3 BezierPath::PointAt(float fraction) const {
  if (_segments.empty()) return _start;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  if (_length <= 0) return SegmentPoint(_segments.size() - 1, fraction >= 1 ? 1.0f : 0.0f);
  float distance = fraction * _length;
  // The first sample at or past the distance; the wanted point lies between it and the one
  // before.
  auto it = std::lower_bound(_lengths.begin(), _lengths.end(), distance);
  // Distance 0 finds entry 0, which has no entry before it, so the index is raised to 1.
  size_t sample =
      std::clamp<size_t>(static_cast<size_t>(it - _lengths.begin()), 1, _lengths.size() - 1);
  float before = _lengths[sample - 1];
  float span = _lengths[sample] - before;
  float local = span > 0 ? (distance - before) / span : 0;
  // Entry 0 is the start point, hence the minus one. With resolution 10, sample 13 gives segment 1
  // and step 2, so the parameter lies between 0.2 and 0.3.
  size_t segment = (sample - 1) / static_cast<size_t>(_resolution);
  float step = static_cast<float>((sample - 1) % static_cast<size_t>(_resolution));
  return SegmentPoint(segment, (step + local) / _resolution);
}

}  // namespace engine
