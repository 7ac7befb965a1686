/*
 * Tests how text is wrapped, aligned, styled and fitted, and how it turns into vertices. Each test
 * makes a label with MakeText, lays out the canvas, then reads lines and glyphs from the text's
 * own Layout. Where the drawn result matters, a draw list is built for a 1080 x 1920 screen and
 * its vertices and commands are compared with that layout. Layout coordinates start at the rect's
 * corner with y going up, while draw list positions are in screen space.
 */
#include "engine/canvas/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/Camera.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/SpriteAsset.h"
#include "engine/core/Log.h"
#include "engine/gfx/UiDrawList.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace engine;

namespace {

class TextTest : public canvas_test::CanvasFixture {
 protected:
  // Glyph measurements need a font, so on a machine where the lookup finds none the tests are
  // skipped, not failed.
  void SetUp() override {
    if (!Font::Get(""))
      GTEST_SKIP() << "no font: neither assets/Fonts/Default.ttf nor " << Font::DefaultPath();
  }
  Text* MakeText(const std::string& s, Vector2 size) {
    auto* t = MakeBox("Label", nullptr, {0, 0}, size)->Object().AddComponent<Text>();
    t->SetText(s);
    return t;
  }
};

TEST_F(TextTest, WrappedTextStaysInsideItsRect) {
  struct Row {
    const char* name;
    TextAnchor alignment;
    float width;
  };
  const Row rows[] = {
      {"upper left, narrow", TextAnchor::UpperLeft, 300},
      {"middle centre, wide", TextAnchor::MiddleCenter, 700},
      {"lower right, narrow", TextAnchor::LowerRight, 320},
  };
  const std::string words = "Collect three equal objects to clear them from the bar";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Text* text = MakeText(words, {row.width, 600});
    text->FontSize = 40;
    text->Alignment = row.alignment;
    canvas->Layout();
    TextLayout layout = text->Layout();
    // Guards the break check below: with a single line that loop would compare nothing.
    EXPECT_GT(layout.LineCount, 1);
    EXPECT_LE(layout.Extent.x, row.width + 1e-3f);
    EXPECT_GE(layout.Min.x, -1e-3f);
    EXPECT_LE(layout.Max.x, row.width + 1e-3f);
    EXPECT_GE(layout.Min.y, -1e-3f);
    EXPECT_LE(layout.Max.y, 600 + 1e-3f);
    // Lines break between words: no word is split.
    for (size_t i = 1; i < layout.Glyphs.size(); ++i) {
      // A change of pen height marks a new line. The space at a break stays in the glyph list as
      // the last glyph of the old line, so it is what must precede the change.
      if (layout.Glyphs[i].Pen.y != layout.Glyphs[i - 1].Pen.y) {
        EXPECT_EQ(layout.Glyphs[i - 1].Codepoint, ' ') << "break before glyph " << i;
      }
    }
    Vector2 align = AnchorFraction(row.alignment);
    float slack = 600 - layout.Extent.y;
    // With an extent of 200 the slack is 400, so a vertical fraction of 1 puts the top at 600, 0.5
    // at 400 and 0 at 200. Half a font size, 20 units, is allowed either way.
    EXPECT_NEAR(layout.Max.y, 600 - slack * (1 - align.y), text->FontSize * 0.5f);

    UiDrawList list;
    canvas->BuildDrawList(list, 1080, 1920);
    ASSERT_FALSE(list.Vertices.empty());
    // The box is centred on x = 540, so a width of 300 allows 390 to 690, plus one unit each side.
    for (const auto& v : list.Vertices) {
      EXPECT_GE(v.Position.x, 540 - row.width / 2 - 1);
      EXPECT_LE(v.Position.x, 540 + row.width / 2 + 1);
    }
    // The next row draws on the same canvas. Left alive, the 700 wide label would put vertices
    // outside the 320 allowed in the last row.
    world.DestroyImmediate(&text->Object());
  }
}

// Under a camera a canvas's world units are not pixels; glyphs must still be baked at the
// size they cover on screen, or text comes out as a blur of magnified one-pixel glyphs.
TEST_F(TextTest, GlyphsAreBakedAtTheirScreenSizeUnderACamera) {
  Text* text = MakeText("Level 12", {600, 120});
  text->FontSize = 60;
  // Lays out again on every call, because the second call comes after the canvas has changed its
  // render mode.
  auto build = [&] {
    canvas->Layout();
    UiDrawList list;
    canvas->BuildDrawList(list, 1080, 1920);
    return list;
  };
  const UiDrawList overlay = build();
  ASSERT_FALSE(overlay.Commands.empty());

  SceneObject* cameraObject = world.CreateObject("UICamera");
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->Orthographic = true;
  camera->OrthographicSize = 5;
  canvas->Mode = Canvas::RenderMode::ScreenSpaceCamera;
  canvas->WorldCamera = cameraObject;
  canvas->PlaneDistance = 10;
  const UiDrawList underCamera = build();

  // The sizes are asserted, not just expected, since the loops index both lists by the same
  // counter.
  ASSERT_EQ(underCamera.Commands.size(), overlay.Commands.size());
  for (size_t i = 0; i < overlay.Commands.size(); ++i)
    EXPECT_EQ(underCamera.Commands[i].Texture, overlay.Commands[i].Texture) << "command " << i;
  ASSERT_EQ(underCamera.Vertices.size(), overlay.Vertices.size());
  for (size_t i = 0; i < overlay.Vertices.size(); ++i) {
    EXPECT_NEAR(underCamera.Vertices[i].Position.x, overlay.Vertices[i].Position.x, 0.5f);
    EXPECT_NEAR(underCamera.Vertices[i].Position.y, overlay.Vertices[i].Position.y, 0.5f);
  }
}

TEST_F(TextTest, RichTextColoursSizesAndInlineSprites) {
  // Two columns in a 64 x 32 image give 32 x 32 cells, so sprite 1 starts at 32 / 64 = 0.5 across
  // the texture.
  auto icons = SpriteAsset::FromGrid("Icons", Image::Create(64, 32, Color::White()), 2, 1);
  Text* text =
      MakeText("<sprite=1/> <color=#FF0000>x</color><size=80>y</size><b>z</b><i>", {900, 200});
  text->SetSpriteAsset(icons);
  text->SetColor({0, 0, 1, 0.5f});
  canvas->Layout();
  TextLayout layout = text->Layout();
  // sprite, space, x, y, z, and the unknown tag kept as its three characters
  ASSERT_EQ(layout.Glyphs.size(), 8u);
  EXPECT_EQ(layout.Glyphs[0].SpriteIndex, 1);
  EXPECT_FLOAT_EQ(layout.Glyphs[0].Width, 36);  // square icon at the font size
  EXPECT_TRUE(layout.Glyphs[2].HasColor);
  // The layout keeps the tag's own alpha of 1; the text's 0.5 is applied only when the vertices
  // are built.
  EXPECT_EQ(layout.Glyphs[2].Tint, (Color{1, 0, 0, 1}));
  EXPECT_FALSE(layout.Glyphs[3].HasColor);
  EXPECT_FLOAT_EQ(layout.Glyphs[3].Size, 80);
  EXPECT_TRUE(layout.Glyphs[4].Bold);
  EXPECT_EQ(layout.Glyphs[5].Codepoint, '<');

  UiDrawList list;
  canvas->BuildDrawList(list, 1080, 1920);
  ASSERT_GE(list.Commands.size(), 2u);
  EXPECT_EQ(list.Commands[0].Texture, icons->Sprites[1]->Texture);
  EXPECT_FLOAT_EQ(list.Vertices[0].UV.x, 0.5f);  // the second cell of the sheet
  // The space draws no quad, so at four vertices a glyph the sprite has 0 to 3, x has 4 to 7 and y
  // starts at 8.
  EXPECT_FLOAT_EQ(list.Vertices[4].Tint.r, 1);   // red x, alpha from the text
  EXPECT_FLOAT_EQ(list.Vertices[4].Tint.a, 0.5f);
  EXPECT_FLOAT_EQ(list.Vertices[8].Tint.b, 1);  // y in the text's own blue
}

TEST_F(TextTest, TruncateBestFitAndMissingFonts) {
  Text* text = MakeText("one two three four five six seven eight", {200, 100});
  text->FontSize = 40;
  canvas->Layout();
  int all = text->Layout().LineCount;
  text->Vertical = TextSettings::VerticalOverflow::Truncate;
  TextLayout cut = text->Layout();
  EXPECT_LT(cut.LineCount, all);
  // Lines that would fall below the rect are dropped, so the lowest one kept still ends inside it.
  EXPECT_GE(cut.Min.y, -1e-3f);

  // Truncation goes off again so that the fit must come from a smaller size and not from dropped
  // lines.
  text->Vertical = TextSettings::VerticalOverflow::Overflow;
  text->BestFit = true;
  text->MinSize = 8;
  text->MaxSize = 60;
  TextLayout fit = text->Layout();
  // Size 40 needed more lines than the rect holds, so the fitted size must be lower even though
  // MaxSize allows 60.
  EXPECT_LT(fit.FontSize, 40);
  EXPECT_LE(fit.Extent.y, 100 + 1e-3f);
  // One size up no longer fits.
  text->MinSize = text->MaxSize = fit.FontSize + 1;
  // Equal limits pin the size, so best fit cannot shrink it: a fit of 20 would be tried again at
  // exactly 21.
  EXPECT_GT(text->Layout().Extent.y, 100);

  LogCapture log;
  // Get answers an unknown name with a usable font and a log line, whereas Load below hands the
  // failure back to its caller.
  EXPECT_NE(Font::Get("NoSuchFont"), nullptr);
  EXPECT_TRUE(log.Contains("NoSuchFont"));
  auto bad = Font::Load(VELMOTH_SOURCE_DIR "/CMakeLists.txt");
  EXPECT_FALSE(bad.Ok());
  EXPECT_NE(bad.ErrorMessage().find("CMakeLists.txt"), std::string::npos);
}

}  // namespace
