#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/gfx/Image.h"

namespace engine {

// A rectangle of an image, with optional nine-slice borders. Rect is in image pixels with
// the origin at the image's top-left; Border is (left, bottom, right, top) in pixels.
struct Sprite {
  std::string Name;
  std::shared_ptr<Image> Texture;
  Vector4 Rect{0, 0, 0, 0};  // x, y, width, height
  Vector4 Border{0, 0, 0, 0};
  float PixelsPerUnit = 100;

  // A sprite covering a whole image.
  static std::shared_ptr<Sprite> FromImage(std::shared_ptr<Image> image, std::string name = {});
  bool HasBorder() const { return Border.x > 0 || Border.y > 0 || Border.z > 0 || Border.w > 0; }
  Vector2 Size() const { return {Rect.z, Rect.w}; }
};

inline std::shared_ptr<Sprite> Sprite::FromImage(std::shared_ptr<Image> image, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->Name = std::move(name);
  if (image)
    s->Rect = {0, 0, static_cast<float>(image->Width()), static_cast<float>(image->Height())};
  s->Texture = std::move(image);
  return s;
}

}  // namespace engine
