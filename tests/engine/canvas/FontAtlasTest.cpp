#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/Font.h"

using namespace engine;

namespace {

// Glyph sheets of one pixel size: where each baked glyph sits, and whether its picture
// really holds it. Each pixel size is used by one test only (fonts live for the process).
class FontAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = Font::Get("");
    if (!font) GTEST_SKIP() << "no font: neither assets/Fonts/Default.ttf nor a system one";
  }
  struct Baked {
    uint32_t Codepoint;
    Font::Glyph Glyph;
  };
  std::vector<Baked> BakeAll(int pixelSize) {
    std::vector<Baked> out;
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
      out.push_back(
          {static_cast<uint32_t>(c), font->GetGlyph(static_cast<uint32_t>(c), 10.0f, pixelSize)});
    return out;
  }
  // Alpha somewhere inside the glyph's rectangle of its picture: the glyph is drawn there.
  static bool Inked(const Font::Glyph& g) {
    const Image& p = *g.Atlas;
    const int x0 = static_cast<int>(g.UvMin.x * static_cast<float>(p.Width()) + 0.5f);
    const int y0 = static_cast<int>(g.UvMin.y * static_cast<float>(p.Height()) + 0.5f);
    const int x1 = static_cast<int>(g.UvMax.x * static_cast<float>(p.Width()) + 0.5f);
    const int y1 = static_cast<int>(g.UvMax.y * static_cast<float>(p.Height()) + 0.5f);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (p.GetPixel(x, y).a > 0.5f) return true;
    return false;
  }
  std::shared_ptr<Font> font;
};

TEST_F(FontAtlasTest, GlyphsOfOneSizeFillSheetsOfGrowingSizeAndNeverMove) {
  struct Row {
    const char* name;
    int pixelSize;
    int firstSide, lastSide;
  };
  const Row rows[] = {
      {"small text fits the first small sheet", 14, 256, 256},
      {"large text goes on to larger sheets", 130, 256, 1024},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Baked> first = BakeAll(row.pixelSize);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().Glyph.Atlas->Width(), row.firstSide);
    EXPECT_EQ(first.back().Glyph.Atlas->Width(), row.lastSide);
    EXPECT_EQ(font->Atlas(row.pixelSize), first.back().Glyph.Atlas);
    // Baked again (and after every other glyph), each glyph is where it was, drawn there,
    // and shares no pixel with another glyph of its picture.
    const std::vector<Baked> again = BakeAll(row.pixelSize);
    std::map<const Image*, std::vector<const Font::Glyph*>> bySheet;
    for (size_t i = 0; i < first.size(); ++i) {
      SCOPED_TRACE(std::string(1, static_cast<char>(first[i].Codepoint)));
      const Font::Glyph& a = first[i].Glyph;
      const Font::Glyph& b = again[i].Glyph;
      ASSERT_TRUE(a.Visible && b.Visible);
      EXPECT_EQ(a.Atlas, b.Atlas);
      EXPECT_EQ(a.UvMin, b.UvMin);
      EXPECT_EQ(a.UvMax, b.UvMax);
      EXPECT_EQ(a.Atlas->Width(), a.Atlas->Height());
      EXPECT_TRUE(Inked(a));
      for (const Font::Glyph* other : bySheet[a.Atlas.get()]) {
        const bool apart = a.UvMax.x <= other->UvMin.x || other->UvMax.x <= a.UvMin.x ||
                           a.UvMax.y <= other->UvMin.y || other->UvMax.y <= a.UvMin.y;
        EXPECT_TRUE(apart) << "two glyphs share pixels";
      }
      bySheet[a.Atlas.get()].push_back(&a);
    }
  }
}

TEST_F(FontAtlasTest, WhenTheLargestSheetIsFullFurtherGlyphsAreBlank) {
  // At 400 pixels only a few glyphs fit a sheet of the largest size.
  const std::vector<Baked> glyphs = BakeAll(400);
  size_t visible = 0;
  while (visible < glyphs.size() && glyphs[visible].Glyph.Visible) ++visible;
  ASSERT_GT(visible, 0u);
  ASSERT_LT(visible, glyphs.size());
  for (size_t i = visible; i < glyphs.size(); ++i) EXPECT_FALSE(glyphs[i].Glyph.Visible);
  EXPECT_EQ(glyphs[visible - 1].Glyph.Atlas->Width(), 1024);
  // A glyph wider than the largest sheet is blank too.
  EXPECT_FALSE(font->GetGlyph('W', 10.0f, 3000).Visible);
}

}  // namespace
