#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/gfx/Image.h"

namespace engine {

// A TrueType font (stb_truetype) with a glyph atlas per pixel size, baked on demand.
// Metrics are asked for at a size in canvas units (the height from descender to
// ascender); glyphs are drawn from the atlas of the pixel size the canvas shows them at,
// so text is sharp on every screen and lays out the same on all of them. Fonts are
// loaded once per path and live for the process. Main thread only.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Loads (or returns the loaded) font file; an error names the path.
  static Result<std::shared_ptr<Font>> Load(const std::string& path);
  // A font by name ("Rounded" → assets/Fonts/Rounded.ttf under VELMOTH_ASSETS) or by path;
  // an empty or unknown name logs once and gives the default font. Null only when no font
  // can be found at all.
  static std::shared_ptr<Font> Get(std::string_view nameOrPath);
  // The font used when none is named: assets/Fonts/Default.ttf, else a system rounded font.
  static std::string DefaultPath();

  const std::string& Path() const { return _path; }
  float Ascent(float size) const;
  float Descent(float size) const;  // negative: below the baseline
  float LineHeight(float size) const;
  float Advance(uint32_t codepoint, float size) const;
  float Kerning(uint32_t left, uint32_t right, float size) const;
  bool HasGlyph(uint32_t codepoint) const;

  // Where a glyph is drawn relative to the pen on the baseline (canvas units, y up), the
  // atlas picture of `pixelSize` that holds it and where it is in it; Visible is false for
  // blanks (and Atlas null).
  struct Glyph {
    bool Visible = false;
    Vector2 Min{0, 0}, Max{0, 0};
    Vector2 UvMin{0, 0}, UvMax{0, 0};  // UvMin at the top-left
    std::shared_ptr<Image> Atlas;
  };
  Glyph GetGlyph(uint32_t codepoint, float size, int pixelSize);
  // The atlas picture new glyphs of `pixelSize` go to. A size's glyphs fill pictures of
  // growing size (256, 512, then 1024 pixels a side), so a glyph's own picture is the one
  // its Glyph names.
  std::shared_ptr<Image> Atlas(int pixelSize);

 private:
  struct Impl;
  Font(std::string path, std::unique_ptr<Impl> impl);
  std::string _path;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
