#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/gfx/Image.h"

namespace engine {

// Screen-space 2D geometry handed from the canvas toolkit to the renderer.
// Positions are in screen pixels with the origin at the bottom-left; UVs have (0, 0) at
// the texture's top-left (matching Image rows).
struct UiVertex {
  Vector2 Position;
  Vector2 UV;
  Color Tint;
};

// One draw: a run of indices with one texture (null = plain white) and an optional
// rectangular clip in screen pixels (for masks and scroll views).
struct UiDrawCommand {
  std::shared_ptr<Image> Texture;
  uint32_t FirstIndex = 0;
  uint32_t IndexCount = 0;
  bool HasClip = false;
  float ClipX = 0, ClipY = 0, ClipWidth = 0, ClipHeight = 0;
};

struct UiDrawList {
  std::vector<UiVertex> Vertices;
  std::vector<uint32_t> Indices;
  std::vector<UiDrawCommand> Commands;

  void Clear() {
    Vertices.clear();
    Indices.clear();
    Commands.clear();
  }
  // Appends a quad (corners bottom-left, bottom-right, top-right, top-left), merging into
  // the last command when texture and clip match.
  void AddQuad(const std::shared_ptr<Image>& texture, const Vector2 corners[4],
               const Vector2 uvs[4], Color tint, const UiDrawCommand* clip = nullptr);
};

}  // namespace engine
