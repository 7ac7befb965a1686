#pragma once

#include "engine/core/Color.h"

namespace engine {

// How a mesh's surface looks. The colours multiply the mesh's own vertex colours, so a
// white material shows a model exactly as its recipe coloured it.
struct Material {
  Color BaseColor = Color::White();
  // When set, the tint runs from BaseColor at the bottom of the mesh's bounds to
  // SecondColor at the top.
  bool HasSecondColor = false;
  Color SecondColor = Color::White();
  // 0 matte .. 1 shiny; the surface is at least this glossy (vertex gloss may add more).
  float Gloss = 0;
};

}  // namespace engine
