#pragma once

#include <vector>

#include "engine/canvas/UiRect.h"
#include "engine/core/Math.h"
#include "engine/gfx/GfxScene.h"
#include "engine/scene/Component.h"

namespace engine {

class Graphic;
class SceneObject;

// The root of a UI tree. A root canvas (one with no Canvas above it) fills the screen:
// its rectangle is the screen size divided by the scale factor of a CanvasScaler beside
// it (1 without one), so children lay out in canvas units. A nested canvas is an ordinary
// rectangle of its parent canvas, unless OverrideSorting makes it draw on its own.
//
// Life cycle: created by a template or by code on the UI root object; while enabled it is
// a UI layer of the world's GfxScene, which the renderer asks once per frame (render
// phase) for a draw list; it lays out its tree in LateUpdate, before drawing and before
// every hit test. It dies with its object.
//
// Coordinates: in both render modes world space is screen pixels (origin bottom-left,
// z ignored), so world corners are screen points. ScreenSpaceCamera keeps its camera and
// plane distance for the renderer but places the canvas like an overlay.
class Canvas : public Component, public IUiLayer {
  VELMOTH_COMPONENT(Canvas)
 public:
  enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

  RenderMode Mode = RenderMode::ScreenSpaceOverlay;
  SceneObject* WorldCamera = nullptr;
  float PlaneDistance = 100;
  bool OverrideSorting = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  int SortingOrder() const override;
  void SetSortingOrder(int order) { _sortingOrder = order; }
  void BuildDrawList(UiDrawList& out, int screenWidth, int screenHeight) override;

  bool IsRootCanvas() const;
  // Whether this canvas draws its tree itself (root, or nested with OverrideSorting).
  bool DrawsItself() const;
  // Screen pixels per canvas unit of the root canvas above (or of this one).
  float ScaleFactor() const;
  Vector2 PixelToCanvas(Vector2 pixels) const { return pixels / ScaleFactor(); }
  Vector2 CanvasToPixel(Vector2 units) const { return units * ScaleFactor(); }
  // The canvas size in canvas units (the root rectangle).
  Vector2 Size() const;

  bool ScreenToWorld(Vector2 screen, Vector3& world) const;
  Vector2 WorldToScreen(const Vector3& world) const;

  // Lays the whole tree out for a screen of that size: rectangles, then layout groups.
  void Layout();
  void Layout(int screenWidth, int screenHeight);
  // Called by the root RectTransform: sizes it to the screen and places the canvas.
  void FitRootRect(int screenWidth, int screenHeight);

  // Graphics under `screen` that take touches, in draw order (the front-most last).
  void Raycast(Vector2 screen, std::vector<Graphic*>& hits);

 private:
  struct Clip {
    bool Has = false;
    UiRect Rect;
  };
  void LayoutNode(SceneObject& object, const UiRect& parentRect);
  void DrawNode(SceneObject& object, float alpha, Clip clip, UiDrawList& out);
  void RaycastNode(SceneObject& object, Vector2 screen, std::vector<Graphic*>& hits);
  UiRect ScreenBounds(SceneObject& object) const;

  int _sortingOrder = 0;
  float _scaleFactor = 1;
  bool _registered = false;
};

}  // namespace engine
