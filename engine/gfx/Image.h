#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Result.h"

namespace engine {

// A CPU-side RGBA8 picture: textures, font atlases, screen captures. Row 0 is the TOP row.
// A renderer uploads it on first use and again whenever Version changes, so code that
// edits Pixels calls Touch() afterwards. Main thread only.
class Image {
 public:
  Image(int width, int height);
  static std::shared_ptr<Image> Create(int width, int height, Color fill = Color::Clear());
  // Decodes PNG (or any format stb_image reads) bytes; `name` appears in errors.
  static Result<std::shared_ptr<Image>> Decode(const std::vector<uint8_t>& bytes,
                                               std::string_view name);

  int Width() const { return _width; }
  int Height() const { return _height; }
  uint64_t Id() const { return _id; }
  uint32_t Version() const { return _version; }
  void Touch() { ++_version; }

  std::vector<uint8_t>& Pixels() { return _pixels; }
  const std::vector<uint8_t>& Pixels() const { return _pixels; }
  Color GetPixel(int x, int yFromTop) const;
  void SetPixel(int x, int yFromTop, Color c);
  // Writes a PNG file; false (and a log line) on failure.
  bool SavePng(const std::string& path) const;

  // Sampling when drawn bigger or smaller than its size.
  bool LinearFilter = true;

 private:
  int _width;
  int _height;
  uint64_t _id;
  uint32_t _version = 1;
  std::vector<uint8_t> _pixels;
};

}  // namespace engine
