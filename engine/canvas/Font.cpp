/*
 * Loads TrueType files through stb_truetype, answers metric questions and rasterises glyphs the
 * first time they are asked for. Load keeps each font in a process-wide map keyed by path, and Get
 * resolves a name to such a path. GetGlyph asks Bake for the glyph at a pixel size; Bake finds
 * room with Place, which opens larger sheets through AddSheet, and then writes the pixels. Metrics
 * are read straight from the font data and never touch the sheets.
 */
#include "engine/canvas/Font.h"

#include <stb_truetype.h>

#include <algorithm>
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

// The largest glyph sheet's side, and the first's.
constexpr int kAtlasSize = 1024;
constexpr int kFirstSheetSize = 256;
// One clear pixel is kept between glyphs and along the sheet's edges, so sampling at a glyph's
// border does not pick up its neighbour.
constexpr int kPadding = 1;

// The map's shared pointers keep each font alive after its users let go. The transparent
// comparator allows lookups without building a std::string.
std::map<std::string, std::shared_ptr<Font>, std::less<>>& Loaded() {
  static std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
  return fonts;
}

std::string AssetsFolder() {
  // An unset or empty variable gives the relative folder "assets", which depends on the working
  // directory.
  const char* env = std::getenv("VELMOTH_ASSETS");
  return env && *env ? env : "assets";
}

}  // namespace

struct Font::Impl {
  struct Baked {
    int X = 0, Y = 0, W = 0, H = 0;  // sheet pixels
    int OffsetX = 0, OffsetY = 0;    // bitmap box at the pixel size (y down)
    int Sheet = 0;                   // which of the size's sheets holds it
    bool Visible = false;
  };
  // One picture glyphs are packed into, row by row.
  struct Sheet {
    std::shared_ptr<engine::Image> Picture;
    int CursorX = kPadding, CursorY = kPadding, RowHeight = 0;
  };
  // The glyphs of one pixel size. Sheets start small and each new one is twice the side of
  // the last, up to kAtlasSize: most sizes show a handful of glyphs, and a picture of
  // kAtlasSize² would cost 4 MB to clear and upload for each. Glyphs never move, so their
  // texture coordinates hold.
  struct AtlasPage {
    std::vector<Sheet> Sheets;
    bool FullReported = false;
    std::map<uint32_t, Baked> Glyphs;
  };
  // Info points into these bytes and does not copy them, so Data must stay unchanged for as long
  // as Info is used.
  std::vector<unsigned char> Data;
  stbtt_fontinfo Info{};
  int Ascent = 0, Descent = 0, LineGap = 0;
  std::map<int, AtlasPage> Pages;

  // Pixels per font unit, chosen so that ascent minus descent spans `size`. With ascent 800 and
  // descent -200, size 50 gives 0.05.
  float Scale(float size) const { return stbtt_ScaleForPixelHeight(&Info, size); }

  // The returned reference holds only until the next sheet is added, as push_back may move the
  // vector's elements; Place fetches it again on each round for that reason.
  static Sheet& AddSheet(AtlasPage& page) {
    const int side = page.Sheets.empty()
                         ? kFirstSheetSize
                         : std::min(page.Sheets.back().Picture->Width() * 2, kAtlasSize);
    page.Sheets.push_back({Image::Create(side, side, Color::Clear())});
    return page.Sheets.back();
  }

  static Sheet& CurrentSheet(AtlasPage& page) {
    return page.Sheets.empty() ? AddSheet(page) : page.Sheets.back();
  }

  // Finds room for a w × h glyph on the page's last sheet, opening a larger one when it is
  // full; false when the page is at its largest sheet and that is full.
  static bool Place(AtlasPage& page, int w, int h, Baked& b) {
    // Only the last sheet is tried, so gaps left in earlier ones stay empty. Each round either
    // places the glyph, gives up at the largest side or adds a sheet of twice the side, so the
    // loop ends.
    for (;;) {
      Sheet& sheet = CurrentSheet(page);
      const int side = sheet.Picture->Width();
      // Starts a new row when the glyph would cross the right edge. On a 256 sheet with the cursor
      // at (250, 1) and a row height of 12, a glyph 10 wide needs 261, so the cursor moves to (1,
      // 14).
      if (sheet.CursorX + w + kPadding > side) {
        sheet.CursorX = kPadding;
        sheet.CursorY += sheet.RowHeight + kPadding;
        sheet.RowHeight = 0;
      }
      // The width is tested again because a new row does not help a glyph wider than the sheet:
      // 255 pixels plus padding on both sides needs 257, which sends it on to the 512 sheet.
      if (sheet.CursorY + h + kPadding <= side && w + 2 * kPadding <= side) {
        b.X = sheet.CursorX;
        b.Y = sheet.CursorY;
        b.Sheet = static_cast<int>(page.Sheets.size()) - 1;
        sheet.CursorX += w + kPadding;
        sheet.RowHeight = std::max(sheet.RowHeight, h);
        return true;
      }
      if (side >= kAtlasSize) return false;
      AddSheet(page);
    }
  }

  // Returns the cached glyph or rasterises it now. Blank glyphs, and those that found no room, are
  // stored too, so neither is tried again. The reference outlives later bakes because std::map
  // does not move its entries.
  const Baked& Bake(uint32_t cp, int pixelSize) {
    AtlasPage& page = Pages[pixelSize];
    auto found = page.Glyphs.find(cp);
    if (found != page.Glyphs.end()) return found->second;
    Baked b;
    float scale = Scale(static_cast<float>(pixelSize));
    int x0, y0, x1, y1;
    // The box is relative to the pen on the baseline with y down, so y0 is negative for a glyph
    // that rises above it. A space has an empty box and skips the drawing below.
    stbtt_GetCodepointBitmapBox(&Info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    b.W = x1 - x0;
    b.H = y1 - y0;
    b.OffsetX = x0;
    b.OffsetY = y0;
    if (b.W > 0 && b.H > 0) {
      if (!Place(page, b.W, b.H, b)) {
        if (!page.FullReported)
          Log::Warning("Font: the glyph atlas of size {} is full; further glyphs are blank",
                       pixelSize);
        page.FullReported = true;
      } else {
        std::vector<unsigned char> bitmap(static_cast<size_t>(b.W * b.H));
        stbtt_MakeCodepointBitmap(&Info, bitmap.data(), b.W, b.H, b.W, scale, scale,
                                  static_cast<int>(cp));
        Image& picture = *page.Sheets[static_cast<size_t>(b.Sheet)].Picture;
        const auto side = static_cast<size_t>(picture.Width());
        auto& px = picture.Pixels();
        for (int y = 0; y < b.H; ++y)
          for (int x = 0; x < b.W; ++x) {
            // Four bytes per pixel: the colour is white and the glyph's coverage goes into alpha,
            // so a tint multiplied in gives the text its colour with smooth edges.
            size_t i = (static_cast<size_t>(b.Y + y) * side + static_cast<size_t>(b.X + x)) * 4;
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = bitmap[static_cast<size_t>(y * b.W + x)];
          }
        picture.Touch();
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
  // The key is the path exactly as given, so two spellings of one file load two fonts. Failures
  // are not stored, and a later call reads the file again.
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
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<Font> font(new Font(path, std::move(impl)));
  loaded.emplace(path, font);
  return font;
}

std::string Font::DefaultPath() {
  std::string own = AssetsFolder() + "/Fonts/Default.ttf";
  if (std::filesystem::exists(own)) return own;
  return "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
}

// Tries the name as a path, then in the assets font folder, then there with ".ttf" added, and
// takes the first that loads. A file that fails to load is logged and the search goes on. An empty
// name goes straight to the default font. `reported` limits each message to once per process.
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
  // Descent is negative, so subtracting it adds its depth. For ascent 800, descent -200 and gap
  // 100 at size 50 this is 1100 * 0.05 = 55.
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
  // Glyph index 0 is the font's "missing glyph" entry, so it means the codepoint is not covered.
  return stbtt_FindGlyphIndex(&_impl->Info, static_cast<int>(codepoint)) != 0;
}

Font::Glyph Font::GetGlyph(uint32_t codepoint, float size, int pixelSize) {
  Glyph g;
  if (pixelSize <= 0 || size <= 0) return g;
  const Impl::Baked& b = _impl->Bake(codepoint, pixelSize);
  if (!b.Visible) return g;
  // The bitmap is measured in pixels at `pixelSize` and scaled back to canvas units, with y
  // flipped to point up. At size 40 and pixelSize 80 the factor is 0.5: offset (2, -60) and box 30
  // by 60 give Min (1, 0) and Max (16, 30).
  float toUnits = size / static_cast<float>(pixelSize);
  g.Visible = true;
  g.Min = {static_cast<float>(b.OffsetX) * toUnits, -static_cast<float>(b.OffsetY + b.H) * toUnits};
  g.Max = {static_cast<float>(b.OffsetX + b.W) * toUnits, -static_cast<float>(b.OffsetY) * toUnits};
  g.Atlas = _impl->Pages[pixelSize].Sheets[static_cast<size_t>(b.Sheet)].Picture;
  // Sheets are square but differ in side, so the glyph's own sheet sets the divisor for both axes.
  float inv = 1.0f / static_cast<float>(g.Atlas->Width());
  g.UvMin = {static_cast<float>(b.X) * inv, static_cast<float>(b.Y) * inv};
  g.UvMax = {static_cast<float>(b.X + b.W) * inv, static_cast<float>(b.Y + b.H) * inv};
  return g;
}

std::shared_ptr<Image> Font::Atlas(int pixelSize) {
  // Asking for a size not used before creates its page and first sheet.
  return Impl::CurrentSheet(_impl->Pages[pixelSize]).Picture;
}

}  // namespace engine
