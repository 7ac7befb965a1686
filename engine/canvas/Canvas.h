#pragma once

#include <span>
#include <vector>

#include "engine/canvas/UiRect.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"
#include "engine/gfx/GfxScene.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"

namespace engine {

class Camera;
class Graphic;
class SceneObject;
class Transform;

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
// Coordinates: a ScreenSpaceOverlay canvas (or a ScreenSpaceCamera one without a camera)
// uses screen pixels as world space (origin bottom-left, z ignored), so world corners are
// screen points. A root ScreenSpaceCamera canvas lies on the plane PlaneDistance world
// units in front of its camera, facing it and covering its viewport, so world positions
// of its rectangles are true world positions: the camera's WorldToScreenPoint gives the
// pixel where each is drawn. Nested canvases follow the root canvas above them (their
// own Mode, WorldCamera and PlaneDistance are not read). Draw lists and hit tests stay
// in screen pixels in both modes.
class Canvas : public Component, public IUiLayer {
  VELMOTH_COMPONENT(Canvas)
 public:
  enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

  RenderMode Mode = RenderMode::ScreenSpaceOverlay;
  // The object whose Camera places a ScreenSpaceCamera root canvas; a reference, so a camera
  // destroyed after it was set reads as none.
  SceneRef<SceneObject> WorldCamera;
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

  // The root canvas at or above this one (this one when it is a root).
  Canvas* RootCanvas() const;
  // The camera that places the tree: the root canvas's WorldCamera when that root is in
  // ScreenSpaceCamera mode and the object carries a Camera that can show the canvas plane
  // (a viewport with area, a view with extent); null for overlay placement. A camera object
  // destroyed since it was set counts as none, and WorldCamera is cleared.
  Camera* RenderCamera() const;

  // The point on the canvas plane under a screen point (pixels, origin bottom-left); false
  // when there is none (the view ray runs along the plane or meets it behind the camera).
  bool ScreenToWorld(Vector2 screen, Vector3& world) const;
  // Where a world point is drawn, in screen pixels.
  Vector2 WorldToScreen(const Vector3& world) const;
  // The world point under a screen point on the plane of `plane` (its local z = 0 plane),
  // for rectangles that do not lie in the canvas plane. Overlay placement ignores the
  // plane and gives (x, y, 0), as the rectangles' screen-pixel world space has no depth.
  bool ScreenToWorldOnPlane(Vector2 screen, const Transform& plane, Vector3& world) const;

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
  // `camera` is RenderCamera(), looked up once per pass; null for overlay placement.
  void DrawNode(SceneObject& object, float alpha, Clip clip, const Camera* camera, UiDrawList& out);
  void RaycastNode(SceneObject& object, Vector2 screen, const Camera* camera,
                   std::vector<Graphic*>& hits);
  UiRect ScreenBounds(SceneObject& object, const Camera* camera) const;
  void FitToCamera(const Camera& camera);

  int _sortingOrder = 0;
  float _scaleFactor = 1;
  bool _registered = false;
};

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr EnumName kRenderModeNames[] = {{"ScreenSpaceOverlay", 0},
                                                {"ScreenSpaceCamera", 1}};
constexpr std::span<const EnumName> EnumNames(Canvas::RenderMode) {
  return kRenderModeNames;
}

}  // namespace engine
