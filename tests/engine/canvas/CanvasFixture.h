#pragma once

#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UiRect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/WorldFixture.h"

namespace canvas_test {

// A world with one root canvas designed at 1080 x 1920, and helpers to make rectangles.
class CanvasFixture : public testing_support::WorldFixture {
 protected:
  CanvasFixture() {
    root = world.CreateObject("Canvas");
    root->AddComponent<engine::RectTransform>();
    canvas = root->AddComponent<engine::Canvas>();
    scaler = root->AddComponent<engine::CanvasScaler>();
  }

  engine::RectTransform* MakeRect(const std::string& name, engine::SceneObject* parent,
                                  engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                  engine::Vector2 pivot, engine::Vector2 position,
                                  engine::Vector2 size) {
    engine::SceneObject* o = world.CreateObject(name, parent ? parent : root);
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->AnchorMin = anchorMin;
    rt->AnchorMax = anchorMax;
    rt->Pivot = pivot;
    rt->AnchoredPosition = position;
    rt->SizeDelta = size;
    return rt;
  }
  // A fixed-size rectangle centred on a point of its parent (anchors and pivot at 0.5).
  engine::RectTransform* MakeBox(const std::string& name, engine::SceneObject* parent,
                                 engine::Vector2 position, engine::Vector2 size) {
    return MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  }

  // The screen-pixel bounds of a rectangle, from its world corners.
  static engine::UiRect ScreenRect(engine::RectTransform& rt) {
    engine::Vector3 c[4];
    rt.GetWorldCorners(c);
    return engine::UiRect::MinMax({c[0].x, c[0].y}, {c[2].x, c[2].y});
  }

  engine::SceneObject* root = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::CanvasScaler* scaler = nullptr;
};

}  // namespace canvas_test
