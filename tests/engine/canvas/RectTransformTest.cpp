#include "engine/canvas/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/GridLayoutGroup.h"
#include "engine/canvas/HorizontalLayoutGroup.h"
#include "engine/canvas/VerticalLayoutGroup.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace engine;

namespace {

class RectTransformTest : public canvas_test::CanvasFixture {};

void ExpectRect(const UiRect& actual, const UiRect& expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Width, expected.Width, tolerance);
  EXPECT_NEAR(actual.Height, expected.Height, tolerance);
}

// Positions and sizes in screen pixels of a stretched and a corner-anchored rectangle,
// for the design aspect and a taller phone, matching the width, the height or half way.
TEST_F(RectTransformTest, StretchedAndCornerRectsFollowTheScaleFactor) {
  struct Row {
    const char* name;
    int width, height;
    float match;
  };
  const Row rows[] = {
      {"design screen, match width", 1080, 1920, 0},
      {"design screen, match height", 1080, 1920, 1},
      {"tall screen, match width", 1080, 2400, 0},
      {"tall screen, match height", 1080, 2400, 1},
      {"tall screen, match half", 1080, 2400, 0.5f},
      {"small tall screen, match half", 540, 1200, 0.5f},
  };
  auto* stretched = MakeRect("Stretched", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  stretched->SetOffsetMin({10, 20});
  stretched->SetOffsetMax({-30, -40});
  auto* corner = MakeRect("Corner", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
  auto* child = MakeRect("Child", &stretched->Object(), {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    world.SetScreenSize(row.width, row.height);
    scaler->MatchWidthOrHeight = row.match;
    float w = static_cast<float>(row.width), h = static_cast<float>(row.height);
    float sf =
        std::pow(2.0f, (1 - row.match) * std::log2(w / 1080) + row.match * std::log2(h / 1920));
    canvas->Layout();
    EXPECT_NEAR(canvas->ScaleFactor(), sf, 1e-4f);
    Vector2 size = canvas->Size();
    EXPECT_NEAR(size.x, w / sf, 0.01f);
    EXPECT_NEAR(size.y, h / sf, 0.01f);

    ExpectRect(ScreenRect(*stretched), {10 * sf, 20 * sf, w - 40 * sf, h - 60 * sf});
    ExpectRect(ScreenRect(*corner), {w - 220 * sf, h - 130 * sf, 200 * sf, 100 * sf});
    // A child anchored at its parent's lower-left corner moves with the parent.
    ExpectRect(ScreenRect(*child), {15 * sf, 25 * sf, 50 * sf, 50 * sf});
  }
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAndPivotPlacement) {
  auto* bar = MakeRect("Bar", nullptr, {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 0}, {0, 80});
  bar->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
  EXPECT_FLOAT_EQ(bar->SizeDelta.x, 500 - 1080);
  EXPECT_FLOAT_EQ(bar->Size().x, 500);
  // Pivot at the lower-left: the rectangle starts at its anchor point.
  UiRect r = ScreenRect(*bar);
  EXPECT_NEAR(r.X, 0, 0.01f);
  EXPECT_NEAR(r.Y, 960, 0.01f);
  EXPECT_NEAR(r.Width, 500, 0.01f);
}

// Scale on a parent's Transform scales the children's screen rectangles about its pivot.
TEST_F(RectTransformTest, ParentScaleAppliesToChildren) {
  auto* panel = MakeBox("Panel", nullptr, {0, 0}, {400, 400});
  auto* inner = MakeBox("Inner", &panel->Object(), {100, 0}, {100, 100});
  panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  ExpectRect(ScreenRect(*inner), {540 + 25, 960 - 25, 50, 50});
}

TEST_F(RectTransformTest, LayoutGroupsPlaceChildren) {
  auto* row = MakeRect("Row", nullptr, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {600, 100});
  auto* h = row->Object().AddComponent<HorizontalLayoutGroup>();
  h->Padding = {10, 10, 5, 5};
  h->Spacing = 20;
  h->ChildAlignment = TextAnchor::MiddleLeft;
  auto* a = MakeBox("A", &row->Object(), {0, 0}, {100, 50});
  auto* b = MakeBox("B", &row->Object(), {0, 0}, {150, 90});
  auto* hidden = MakeBox("Hidden", &row->Object(), {0, 0}, {999, 10});
  hidden->Object().SetActive(false);
  auto* c = MakeBox("C", &row->Object(), {0, 0}, {100, 50});

  auto* column = MakeRect("Column", nullptr, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 500});
  auto* v = column->Object().AddComponent<VerticalLayoutGroup>();
  v->Spacing = 10;
  v->ControlChildWidth = true;
  v->ChildForceExpandWidth = true;
  v->ChildAlignment = TextAnchor::LowerCenter;
  auto* d = MakeBox("D", &column->Object(), {0, 0}, {50, 100});
  auto* e = MakeBox("E", &column->Object(), {0, 0}, {50, 40});

  auto* grid = MakeBox("Grid", nullptr, {0, 0}, {330, 500});
  auto* g = grid->Object().AddComponent<GridLayoutGroup>();
  g->CellSize = {100, 100};
  g->Spacing = {10, 10};
  g->ChildAlignment = TextAnchor::UpperCenter;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(MakeBox("Cell", &grid->Object(), {0, 0}, {1, 1}));

  canvas->Layout();
  // Row at the top-left of the 1080 x 1920 screen: y from 1820 to 1920, middle at 1870.
  ExpectRect(ScreenRect(*a), {10, 1845, 100, 50});
  ExpectRect(ScreenRect(*b), {130, 1825, 150, 90});
  ExpectRect(ScreenRect(*c), {300, 1845, 100, 50});
  // Column at the lower-right, children stretched to its width, stacked at the bottom.
  ExpectRect(ScreenRect(*d), {880, 50, 200, 100});
  ExpectRect(ScreenRect(*e), {880, 0, 200, 40});
  // Grid: three columns (320 wide) fit in 330, centred horizontally, from the top.
  float left = 540 - 165 + 5, top = 960 + 250;
  ExpectRect(ScreenRect(*cells[0]), {left, top - 100, 100, 100});
  ExpectRect(ScreenRect(*cells[2]), {left + 220, top - 100, 100, 100});
  ExpectRect(ScreenRect(*cells[3]), {left, top - 210, 100, 100});
}

}  // namespace
