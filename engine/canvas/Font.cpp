#include "engine/canvas/Font.h"

#include <stb_truetype.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 1;

std::map<std::string, std::shared_ptr<Font>, std::less<>>& Loaded() {
  static std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
  return fonts;
}

std::string AssetsFolder() {
  const char* env = std::getenv("VELMOTH_ASSETS");
  return env && *env ? env : "assets";
}

}  // namespace

struct Font::Impl {
  struct Baked {
    int X = 0, Y = 0, W = 0, H = 0;  // atlas pixels
    int OffsetX = 0, OffsetY = 0;    // bitmap box at the pixel size (y down)
    bool Visible = false;
  };
  struct AtlasPage {
    std::shared_ptr<engine::Image> Picture;
    int CursorX = kPadding, CursorY = kPadding, RowHeight = 0;
    bool FullReported = false;
    std::map<uint32_t, Baked> Glyphs;
  };
  std::vector<unsigned char> Data;
  stbtt_fontinfo Info{};
  int Ascent = 0, Descent = 0, LineGap = 0;
  std::map<int, AtlasPage> Pages;

  float Scale(float size) const { return stbtt_ScaleForPixelHeight(&Info, size); }

  const Baked& Bake(uint32_t cp, int pixelSize) {
    AtlasPage& page = Pages[pixelSize];
    if (!page.Picture) page.Picture = Image::Create(kAtlasSize, kAtlasSize, Color::Clear());
    auto found = page.Glyphs.find(cp);
    if (found != page.Glyphs.end()) return found->second;
    Baked b;
    float scale = Scale(static_cast<float>(pixelSize));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&Info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    b.W = x1 - x0;
    b.H = y1 - y0;
    b.OffsetX = x0;
    b.OffsetY = y0;
    if (b.W > 0 && b.H > 0) {
      if (page.CursorX + b.W + kPadding > kAtlasSize) {
        page.CursorX = kPadding;
        page.CursorY += page.RowHeight + kPadding;
        page.RowHeight = 0;
      }
      if (page.CursorY + b.H + kPadding > kAtlasSize) {
        if (!page.FullReported)
          Log::Warning("Font: the glyph atlas of size {} is full; further glyphs are blank",
                       pixelSize);
        page.FullReported = true;
      } else {
        b.X = page.CursorX;
        b.Y = page.CursorY;
        std::vector<unsigned char> bitmap(static_cast<size_t>(b.W * b.H));
        stbtt_MakeCodepointBitmap(&Info, bitmap.data(), b.W, b.H, b.W, scale, scale,
                                  static_cast<int>(cp));
        auto& px = page.Picture->Pixels();
        for (int y = 0; y < b.H; ++y)
          for (int x = 0; x < b.W; ++x) {
            size_t i =
                (static_cast<size_t>(b.Y + y) * kAtlasSize + static_cast<size_t>(b.X + x)) * 4;
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = bitmap[static_cast<size_t>(y * b.W + x)];
          }
        page.Picture->Touch();
        page.CursorX += b.W + kPadding;
        page.RowHeight = std::max(page.RowHeight, b.H);
        b.Visible = true;
      }
    }
    return page.Glyphs.emplace(cp, b).first->second;
  }
};

Font::Font(std::string path, std::unique_ptr<Impl> impl)
    : _path(std::move(path)), _impl(std::move(impl)) {}
Font::~Font() = default;

Result<std::shared_ptr<Font>> Font::Load(const std::string& path) {
  auto& loaded = Loaded();
  if (auto it = loaded.find(path); it != loaded.end()) return it->second;
  // Font files of every script and weight fit well under this.
  constexpr size_t maxFontBytes = 32 * MiB;
  auto bytes = ReadBinaryFile(path, maxFontBytes);
  if (!bytes) return Error{"Font: " + bytes.ErrorMessage()};
  auto impl = std::make_unique<Impl>();
  impl->Data = std::move(*bytes);
  int offset = stbtt_GetFontOffsetForIndex(impl->Data.data(), 0);
  if (impl->Data.size() < 12 || offset < 0 ||
      !stbtt_InitFont(&impl->Info, impl->Data.data(), offset))
    return Error{"Font: '" + path + "' is not a TrueType font"};
  stbtt_GetFontVMetrics(&impl->Info, &impl->Ascent, &impl->Descent, &impl->LineGap);
  std::shared_ptr<Font> font(new Font(path, std::move(impl)));
  loaded.emplace(path, font);
  return font;
}

std::string Font::DefaultPath() {
  std::string own = AssetsFolder() + "/Fonts/Default.ttf";
  if (std::filesystem::exists(own)) return own;
  return "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
}

std::shared_ptr<Font> Font::Get(std::string_view nameOrPath) {
  static std::set<std::string, std::less<>> reported;
  std::string name(nameOrPath);
  std::vector<std::string> candidates;
  if (!name.empty()) {
    candidates.push_back(name);
    candidates.push_back(AssetsFolder() + "/Fonts/" + name);
    candidates.push_back(AssetsFolder() + "/Fonts/" + name + ".ttf");
  }
  for (const auto& c : candidates) {
    if (auto it = Loaded().find(c); it != Loaded().end()) return it->second;
    if (!std::filesystem::is_regular_file(c)) continue;
    auto font = Load(c);
    if (font) return font.Value();
    if (reported.insert(c).second) Log::Error("{}", font.ErrorMessage());
  }
  if (!name.empty() && reported.insert(name).second)
    Log::Error("Font: no font '{}'; using the default font", name);
  auto fallback = Load(DefaultPath());
  if (fallback) return fallback.Value();
  if (reported.insert(DefaultPath()).second) Log::Error("{}", fallback.ErrorMessage());
  return nullptr;
}

float Font::Ascent(float size) const {
  return static_cast<float>(_impl->Ascent) * _impl->Scale(size);
}
float Font::Descent(float size) const {
  return static_cast<float>(_impl->Descent) * _impl->Scale(size);
}
float Font::LineHeight(float size) const {
  return static_cast<float>(_impl->Ascent - _impl->Descent + _impl->LineGap) * _impl->Scale(size);
}

float Font::Advance(uint32_t codepoint, float size) const {
  int advance = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&_impl->Info, static_cast<int>(codepoint), &advance, &lsb);
  return static_cast<float>(advance) * _impl->Scale(size);
}

float Font::Kerning(uint32_t left, uint32_t right, float size) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&_impl->Info, static_cast<int>(left),
                                                          static_cast<int>(right))) *
         _impl->Scale(size);
}

bool Font::HasGlyph(uint32_t codepoint) const {
  return stbtt_FindGlyphIndex(&_impl->Info, static_cast<int>(codepoint)) != 0;
}

Font::Glyph Font::GetGlyph(uint32_t codepoint, float size, int pixelSize) {
  Glyph g;
  if (pixelSize <= 0 || size <= 0) return g;
  const Impl::Baked& b = _impl->Bake(codepoint, pixelSize);
  if (!b.Visible) return g;
  float toUnits = size / static_cast<float>(pixelSize);
  g.Visible = true;
  g.Min = {static_cast<float>(b.OffsetX) * toUnits, -static_cast<float>(b.OffsetY + b.H) * toUnits};
  g.Max = {static_cast<float>(b.OffsetX + b.W) * toUnits, -static_cast<float>(b.OffsetY) * toUnits};
  float inv = 1.0f / kAtlasSize;
  g.UvMin = {static_cast<float>(b.X) * inv, static_cast<float>(b.Y) * inv};
  g.UvMax = {static_cast<float>(b.X + b.W) * inv, static_cast<float>(b.Y + b.H) * inv};
  return g;
}

std::shared_ptr<Image> Font::Atlas(int pixelSize) {
  auto& page = _impl->Pages[pixelSize];
  if (!page.Picture) page.Picture = Image::Create(kAtlasSize, kAtlasSize, Color::Clear());
  return page.Picture;
}

}  // namespace engine
