#pragma once

#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned rectangle: X, Y is the minimum corner (bottom-left), sizes are never
// negative for a rectangle that was laid out. Units are whatever the owner says (canvas
// units for RectTransform, screen pixels for clips).
struct UiRect {
  float X = 0, Y = 0, Width = 0, Height = 0;

  static UiRect MinMax(Vector2 min, Vector2 max) {
    return {min.x, min.y, max.x - min.x, max.y - min.y};
  }
  Vector2 Min() const { return {X, Y}; }
  Vector2 Max() const { return {X + Width, Y + Height}; }
  Vector2 Size() const { return {Width, Height}; }
  Vector2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
  // Half-open on the maximum edges, so two rectangles that share an edge never both hold a
  // point on it.
  bool Contains(Vector2 p) const {
    return p.x >= X && p.y >= Y && p.x < X + Width && p.y < Y + Height;
  }
  UiRect Intersect(const UiRect& o) const {
    Vector2 mn = glm::max(Min(), o.Min());
    Vector2 mx = glm::max(glm::min(Max(), o.Max()), mn);
    return MinMax(mn, mx);
  }
  bool operator==(const UiRect&) const = default;
};

}  // namespace engine
