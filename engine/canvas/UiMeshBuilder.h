#pragma once

#include <memory>
#include <vector>

#include "engine/canvas/UiRect.h"
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/gfx/Image.h"

namespace engine {

// One textured quad in a graphic's local units; corners in the order bottom-left,
// bottom-right, top-right, top-left (a triangle repeats its last corner).
struct UiQuad {
  std::shared_ptr<Image> Texture;  // null: plain white
  Vector2 Position[4];
  Vector2 UV[4];
  Color Tint;
};

// Collects the geometry one graphic produces; the canvas maps it to the screen.
class UiMeshBuilder {
 public:
  void Clear() { _quads.clear(); }
  const std::vector<UiQuad>& Quads() const { return _quads; }

  void AddQuad(const UiQuad& quad) { _quads.push_back(quad); }
  // An axis-aligned rectangle; `uv` gives the texture coordinates of its bottom-left and
  // top-right corners.
  void AddRect(const std::shared_ptr<Image>& texture, const UiRect& rect, Vector2 uvBottomLeft,
               Vector2 uvTopRight, Color tint);
  void AddTriangle(const std::shared_ptr<Image>& texture, const Vector2 p[3], const Vector2 uv[3],
                   Color tint);

 private:
  std::vector<UiQuad> _quads;
};

}  // namespace engine
