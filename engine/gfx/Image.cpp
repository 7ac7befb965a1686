/*
 * Creates, decodes, edits and saves pictures held as tightly packed rows of four bytes per pixel.
 * Colours are floats from 0 to 1 at the interface and bytes in storage. Pixel access outside the
 * picture is harmless: reads give clear and writes do nothing.
 */
#include "engine/gfx/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Incremented before use, so the first image gets 1.
std::atomic<uint64_t> gNextImageId{0};
uint8_t ToByte(float v) {
  // Rounds to nearest instead of truncating: 0.5 becomes 127.5, then 128.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

// Negative sizes become 0. The pixel buffer is sized from the clamped members, so they must stay
// declared before it.
Image::Image(int width, int height)
    : _width(std::max(width, 0)),
      _height(std::max(height, 0)),
      _id(++gNextImageId),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0) {}

std::shared_ptr<Image> Image::Create(int width, int height, Color fill) {
  auto image = std::make_shared<Image>(width, height);
  uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  // A new image is already clear (all zero).
  if (px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 0) return image;
  for (size_t i = 0; i < image->_pixels.size(); i += 4) std::copy(px, px + 4, &image->_pixels[i]);
  return image;
}

Result<std::shared_ptr<Image>> Image::Decode(const std::vector<uint8_t>& bytes,
                                             std::string_view name) {
  int w = 0, h = 0, n = 0;
  if (bytes.empty())
    return Result<std::shared_ptr<Image>>::Fail(fmt::format("{}: empty image data", name));
  // The final 4 makes stb_image expand the pixels to RGBA whatever the source holds; n receives
  // the source's own channel count and is not used.
  stbi_uc* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    return Result<std::shared_ptr<Image>>::Fail(
        fmt::format("{}: not a readable image ({})", name, stbi_failure_reason()));
  }
  auto image = std::make_shared<Image>(w, h);
  // The decoded buffer belongs to stb_image, so it is copied out before being freed.
  std::copy(data, data + static_cast<size_t>(w) * h * 4, image->_pixels.begin());
  stbi_image_free(data);
  return image;
}

Color Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
  // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Leaves the version alone, so that a batch of edits can end with a single Touch().
void Image::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

bool Image::SavePng(const std::string& path) const {
  if (_width == 0 || _height == 0) {
    Log::Error("cannot save an empty image to {}", path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), _width, _height, 4, _pixels.data(), _width * 4)) {
    Log::Error("could not write PNG {}", path);
    return false;
  }
  return true;
}

}  // namespace engine
