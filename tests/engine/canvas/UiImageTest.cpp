/*
 * Tests the geometry, colours and clipping that images add to a canvas's draw list. The fixture
 * makes images in centred boxes, and Draw collects what the whole canvas would show. Area and
 * Bounds then reduce the triangles to numbers that can be compared with the expected shape. Screen
 * y goes up, so the top of a rect has the larger y.
 */
#include "engine/canvas/UiImage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/UiDrawList.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace engine;

namespace {

class UiImageTest : public canvas_test::CanvasFixture {
 protected:
  UiImage* MakeImage(const std::string& name, Vector2 pos, Vector2 size,
                     SceneObject* parent = nullptr) {
    auto* rt = MakeBox(name, parent, pos, size);
    return rt->Object().AddComponent<UiImage>();
  }
  UiDrawList Draw() {
    UiDrawList list;
    canvas->BuildDrawList(list, world.ScreenWidth(), world.ScreenHeight());
    return list;
  }
  // Adds up half the cross product of each triangle's edges; taking the absolute value makes
  // winding irrelevant. The corners (0,0), (200,0), (200,100) give 20000 / 2 = 10000. Overlapping
  // triangles count twice, so a matching total also speaks against overlaps.
  static float Area(const UiDrawList& list) {
    float area = 0;
    for (size_t i = 0; i + 2 < list.Indices.size(); i += 3) {
      Vector2 a = list.Vertices[list.Indices[i]].Position;
      Vector2 b = list.Vertices[list.Indices[i + 1]].Position;
      Vector2 c = list.Vertices[list.Indices[i + 2]].Position;
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
  }
  // Starts from inverted extremes that the first vertex replaces. An empty list would leave them
  // inverted, so call it only when something was drawn.
  static UiRect Bounds(const UiDrawList& list) {
    Vector2 mn(1e30f), mx(-1e30f);
    for (const auto& v : list.Vertices) {
      mn = glm::min(mn, v.Position);
      mx = glm::max(mx, v.Position);
    }
    return UiRect::MinMax(mn, mx);
  }
};

TEST_F(UiImageTest, FilledImageCoversItsFillAmountOfTheRect) {
  struct Row {
    const char* name;
    UiImage::FillMethod method;
    int origin;
    float amount;
    UiRect bounds;  // expected screen bounds for the 200 x 100 rect at (440..640, 910..1010)
  };
  // A quarter from the top is 100 * 0.25 = 25 high and starts at 1010 - 25 = 985. The radial half
  // from the bottom covers the left side, 440 to 540, so the sweep runs clockwise.
  const Row rows[] = {
      {"horizontal from left", UiImage::FillMethod::Horizontal, 0, 0.5f, {440, 910, 100, 100}},
      {"horizontal from right", UiImage::FillMethod::Horizontal, 1, 0.5f, {540, 910, 100, 100}},
      {"vertical from top", UiImage::FillMethod::Vertical, 1, 0.25f, {440, 985, 200, 25}},
      {"radial from bottom", UiImage::FillMethod::Radial360, 0, 0.5f, {440, 910, 100, 100}},
      {"radial full", UiImage::FillMethod::Radial360, 2, 1.0f, {440, 910, 200, 100}},
  };
  UiImage* image = MakeImage("Fill", {0, 0}, {200, 100});
  image->Type = UiImage::ImageType::Filled;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    image->Method = row.method;
    image->FillOrigin = row.origin;
    image->SetFillAmount(row.amount);
    UiDrawList list = Draw();
    // Area checks how much is filled and the bounds check where; neither alone would pin down the
    // shape.
    EXPECT_NEAR(Area(list), 200 * 100 * row.amount, 0.5f);
    UiRect b = Bounds(list);
    EXPECT_NEAR(b.X, row.bounds.X, 0.01f);
    EXPECT_NEAR(b.Y, row.bounds.Y, 0.01f);
    EXPECT_NEAR(b.Width, row.bounds.Width, 0.01f);
    EXPECT_NEAR(b.Height, row.bounds.Height, 0.01f);
  }
  image->SetFillAmount(0);
  // A zero amount must leave no triangles at all, not ones without area.
  EXPECT_TRUE(Draw().Indices.empty());
}

TEST_F(UiImageTest, SlicedImageKeepsBordersAndNativeSizeUsesPixelsPerUnit) {
  auto texture = Image::Create(64, 32, Color::White());
  auto sprite = Sprite::FromImage(texture, "panel");
  sprite->Border = {8, 4, 8, 4};
  sprite->PixelsPerUnit = 50;  // one pixel is two canvas units
  UiImage* image = MakeImage("Panel", {0, 0}, {400, 200});
  image->SetSprite(sprite);
  image->Type = UiImage::ImageType::Sliced;
  UiDrawList list = Draw();
  // Nine cells with four vertices each: neighbours do not share vertices, because the first four
  // are read below as one complete cell.
  ASSERT_EQ(list.Vertices.size(), 9u * 4u);
  // The lower-left cell is the border size (16 x 8 units) and maps to the border pixels.
  const UiVertex* cell = &list.Vertices[0];
  // Vertices 0 and 2 are opposite corners. The borders of 8 and 4 pixels become 16 and 8 units at
  // two units a pixel.
  EXPECT_NEAR(cell[2].Position.x - cell[0].Position.x, 16, 0.01f);
  EXPECT_NEAR(cell[2].Position.y - cell[0].Position.y, 8, 0.01f);
  EXPECT_NEAR(cell[2].UV.x, 8.0f / 64, 1e-5f);
  EXPECT_NEAR(cell[0].UV.y, 1.0f, 1e-5f);  // the bottom row of the texture
  // The eight other cells must fill the rest of the rect without gaps or overlaps, whatever the
  // border size.
  EXPECT_NEAR(Area(list), 400 * 200, 0.5f);

  image->SetNativeSize();
  // The native size uses the same scale: 64 * 2 by 32 * 2.
  EXPECT_EQ(image->Rect()->Size(), Vector2(128, 64));
}

TEST_F(UiImageTest, GroupAlphaMultipliesDownTheTreeAndMasksClip) {
  auto* panel = MakeImage("Panel", {0, 0}, {400, 400});
  panel->Object().AddComponent<CanvasGroup>()->Alpha = 0.5f;
  panel->Object().AddComponent<RectMask2D>();
  auto* inner = MakeBox("Inner", &panel->Object(), {0, 0}, {100, 100});
  inner->Object().AddComponent<CanvasGroup>()->Alpha = 0.5f;
  auto* icon = MakeImage("Icon", {300, 0}, {100, 100}, &inner->Object());
  icon->SetColor({1, 0, 0, 0.8f});

  UiDrawList list = Draw();
  // The mask clips the panel's descendants but not the panel's own image, so the two quads need
  // separate commands.
  ASSERT_EQ(list.Commands.size(), 2u);
  EXPECT_FALSE(list.Commands[0].HasClip);
  EXPECT_FLOAT_EQ(list.Vertices[0].Tint.a, 0.5f);
  // Icon: 0.8 * 0.5 * 0.5, drawn after (above) its ancestors, clipped to the panel.
  EXPECT_FLOAT_EQ(list.Vertices[4].Tint.a, 0.2f);
  EXPECT_FLOAT_EQ(list.Vertices[4].Tint.r, 1.0f);
  const UiDrawCommand& clipped = list.Commands[1];
  EXPECT_TRUE(clipped.HasClip);
  // The 400 wide panel is centred on 540, so its left edge is 540 - 200 = 340.
  EXPECT_FLOAT_EQ(clipped.ClipX, 340);
  EXPECT_FLOAT_EQ(clipped.ClipWidth, 400);

  // An inactive subtree and a transparent group draw nothing.
  inner->Object().SetActive(false);
  EXPECT_EQ(Draw().Vertices.size(), 4u);
  // Inner is still inactive here, so the panel's own quad is the last one left to disappear.
  panel->Object().GetComponent<CanvasGroup>()->Alpha = 0;
  EXPECT_TRUE(Draw().Vertices.empty());
}

}  // namespace
