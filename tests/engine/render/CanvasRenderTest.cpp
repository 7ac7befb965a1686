#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Layers.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// A real canvas (no scaler, so one canvas unit is one screen pixel) over the render
// fixture's scene, with rectangles placed by their bottom-left corner in screen pixels.
class CanvasRenderTest : public testing_support::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    _root = world.CreateObject("Canvas");
    _root->SetLayer(engine::Layers::UI);
    _root->AddComponent<engine::RectTransform>();
    _root->AddComponent<engine::Canvas>();
  }

  engine::RectTransform* AddRect(const std::string& name, Vector2 corner, Vector2 size) {
    engine::SceneObject* o = world.CreateObject(name, _root);
    o->SetLayer(engine::Layers::UI);
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0, 0};
    rt->AnchoredPosition = corner;
    rt->SizeDelta = size;
    return rt;
  }

  // How many of a grid of points (`step` pixels apart) inside [min, max] pass `test`, and
  // how many were looked at.
  template <class Test>
  static std::pair<int, int> CountIn(const engine::Image& image, Vector2 min, Vector2 max,
                                     Test test, float step = 4) {
    int hits = 0, total = 0;
    for (float y = min.y; y <= max.y; y += step)
      for (float x = min.x; x <= max.x; x += step) {
        ++total;
        hits += test(At(image, x, y)) ? 1 : 0;
      }
    return {hits, total};
  }

  // The screen-pixel box of every pixel that passes `test` (empty: Min > Max).
  template <class Test>
  static std::pair<Vector2, Vector2> BoundsOf(const engine::Image& image, Test test) {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (int row = 0; row < image.Height(); ++row)
      for (int x = 0; x < image.Width(); ++x) {
        if (!test(image.GetPixel(x, row))) continue;
        auto px = static_cast<float>(x);
        auto py = static_cast<float>(image.Height() - 1 - row);  // bottom-left origin
        lo = glm::min(lo, Vector2{px, py});
        hi = glm::max(hi, Vector2{px + 1, py + 1});
      }
    return {lo, hi};
  }

  engine::SceneObject* _root = nullptr;
};

// Left half red, right half green, sampled without filtering.
std::shared_ptr<engine::Sprite> RedGreenSprite() {
  auto image = engine::Image::Create(8, 8, Color{0, 1, 0, 1});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) image->SetPixel(x, y, Color{1, 0, 0, 1});
  image->LinearFilter = false;
  return engine::Sprite::FromImage(image, "red-green");
}

TEST_F(CanvasRenderTest, HalfFilledImageCoversOneHalfOfItsRectangle) {
  using Fill = engine::UiImage::FillMethod;
  struct Row {
    const char* name;
    Fill method;
    int origin;
    bool sprite;
    // Which half is covered, and the colour that leads there: the sprite's own left half
    // when it fills from the left, so it is cut, not squeezed.
    bool firstHalf;
    char colour;
  };
  const Row rows[] = {
      {"horizontal from the left", Fill::Horizontal, 0, false, true, 'g'},
      {"horizontal from the right", Fill::Horizontal, 1, false, false, 'g'},
      {"vertical from the bottom", Fill::Vertical, 0, false, true, 'g'},
      {"sprite from the left", Fill::Horizontal, 0, true, true, 'r'},
      {"sprite from the right", Fill::Horizontal, 1, true, false, 'g'},
  };
  const Vector2 corner{35, 140}, size{200, 160};
  auto* rt = AddRect("Bar", corner, size);
  auto* image = rt->Object().AddComponent<engine::UiImage>();
  image->Type = engine::UiImage::ImageType::Filled;
  image->SetFillAmount(0.5f);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    image->Method = row.method;
    image->FillOrigin = row.origin;
    image->SetSprite(row.sprite ? RedGreenSprite() : nullptr);
    image->SetColor(row.sprite ? Color::White() : Color{0, 1, 0, 1});
    auto frame = RenderFrame();
    ASSERT_TRUE(frame);

    // The two halves, each inset a few pixels from the edges and from the cut.
    const float inset = 5;
    bool horizontal = row.method == Fill::Horizontal;
    Vector2 half = horizontal ? Vector2{size.x / 2, size.y} : Vector2{size.x, size.y / 2};
    Vector2 secondCorner = corner + (horizontal ? Vector2{half.x, 0} : Vector2{0, half.y});
    Vector2 covered = row.firstHalf ? corner : secondCorner;
    Vector2 open = row.firstHalf ? secondCorner : corner;
    auto [filled, filledTotal] = CountIn(*frame, covered + inset, covered + half - inset,
                                         [&](Color c) { return IsMostly(c, row.colour); });
    EXPECT_EQ(filled, filledTotal) << "the covered half shows the image";
    auto [background, openTotal] = CountIn(*frame, open + inset, open + half - inset,
                                           [](Color c) { return IsMostly(c, 'b'); });
    EXPECT_EQ(background, openTotal) << "the other half shows the background";
  }
}

TEST_F(CanvasRenderTest, TextStaysInsideItsRectangleAndWrapsWhenItNarrows) {
  auto font =
      engine::Font::Get(std::string(VELMOTH_SOURCE_DIR) + "/assets/Fonts/Comfortaa-Bold.ttf");
  ASSERT_TRUE(font) << "no font to draw with";
  const Vector2 corner{25, 100};
  auto* rt = AddRect("Label", corner, {220, 300});
  auto* text = rt->Object().AddComponent<engine::Text>();
  text->SetFont(font);
  text->SetText("Three equal objects in the bar are collected at once");
  text->FontSize = 24;
  text->SetColor(Color::White());
  // The background is dark blue: bright red marks the glyphs (anti-aliased edges too).
  auto ink = [](Color c) { return c.r > 0.3f; };

  struct Measured {
    Vector2 Min, Max;
  };
  auto measure = [&](float width) {
    rt->SizeDelta = {width, 300};
    auto frame = RenderFrame();
    EXPECT_TRUE(frame);
    auto [lo, hi] = BoundsOf(*frame, ink);
    return Measured{lo, hi};
  };
  const float slack = 1.5f;  // anti-aliasing may touch the pixel next to the edge
  Measured wide = measure(220);
  ASSERT_LT(wide.Min.x, wide.Max.x) << "the text drew nothing";
  Measured narrow = measure(110);
  ASSERT_LT(narrow.Min.x, narrow.Max.x) << "the narrowed text drew nothing";

  for (auto [name, m, width] : {std::tuple{"wide", wide, 220.0f}, {"narrow", narrow, 110.0f}}) {
    SCOPED_TRACE(name);
    EXPECT_GE(m.Min.x, corner.x - slack);
    EXPECT_LE(m.Max.x, corner.x + width + slack);
    EXPECT_GE(m.Min.y, corner.y - slack);
    EXPECT_LE(m.Max.y, corner.y + 300 + slack);
    // Upper-left alignment: the first line starts near the top-left corner.
    EXPECT_LT(m.Min.x, corner.x + 12);
    EXPECT_GT(m.Max.y, corner.y + 300 - 40);
  }
  // More lines: the text reaches further down when its rectangle narrows.
  float wideHeight = wide.Max.y - wide.Min.y, narrowHeight = narrow.Max.y - narrow.Min.y;
  EXPECT_GT(narrowHeight, wideHeight * 1.5f) << wideHeight << " vs " << narrowHeight;
  EXPECT_GT(text->Layout().LineCount, 2);
}

TEST_F(CanvasRenderTest, CanvasIsDrawnAboveTheScene) {
  AddBox("Red", {0, 0.5f, 0}, {3, 1, 3}, Color{1, 0, 0, 1});
  Vector3 centre = camera->WorldToScreenPoint({0, 1, 0});
  Vector3 edge = camera->WorldToScreenPoint({1.5f, 1, 0});
  // A green square over the middle of the box, a third of the box's width across.
  float side = (edge.x - centre.x) * 2 / 3;
  auto* rt = AddRect("Square", {centre.x - side / 2, centre.y - side / 2}, {side, side});
  rt->Object().AddComponent<engine::UiImage>()->SetColor(Color{0, 1, 0, 1});
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);

  auto [green, total] = CountIn(*frame, {centre.x - side / 2 + 3, centre.y - side / 2 + 3},
                                {centre.x + side / 2 - 3, centre.y + side / 2 - 3},
                                [](Color c) { return IsMostly(c, 'g'); });
  EXPECT_EQ(green, total) << "the square covers the box";
  // The box around the square still shows.
  EXPECT_TRUE(IsMostly(
      At(*frame, centre.x + side / 2 + (edge.x - centre.x - side / 2) / 2, centre.y), 'r'));
  // Switched off, the canvas leaves the box alone.
  _root->SetActive(false);
  frame = RenderFrame();
  EXPECT_TRUE(IsMostly(At(*frame, centre.x, centre.y), 'r'));
}

}  // namespace
