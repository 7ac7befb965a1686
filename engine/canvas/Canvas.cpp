/*
 * Lays out a tree of UI objects, turns it into draw commands and finds the graphics under a screen
 * point. Layout fits the root rectangle to the screen or to a camera's view and then works down
 * through the children. BuildDrawList and Raycast both run it before their own walk, so they read
 * current rectangles. Both walks take a parent before its children and stop at a nested canvas
 * that overrides sorting, because that one draws and tests itself; any other nested canvas is
 * handled as part of the one above.
 */
#include "engine/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/LayoutGroup.h"
#include "engine/canvas/Mask.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/canvas/UiMeshBuilder.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// The pointer is only a tag that selects the component type and is not read, so callers pass a
// null pointer of that type.
bool HasEnabled(const SceneObject& object, auto* tag) {
  using T = std::remove_pointer_t<decltype(tag)>;
  auto* c = object.GetComponent<T>();
  return c && c->Enabled();
}

// How far in front of the camera a canvas at `planeDistance` lies. A perspective view
// has no extent at its eye, so a plane at or behind it moves to the near plane.
float PlaneDepth(const Camera& camera, float planeDistance) {
  // An orthographic camera keeps even a zero or negative distance. In perspective, 100 stays 100,
  // while 0 becomes the near plane, or 1e-4 if that is larger.
  if (camera.Orthographic || planeDistance > 0) return planeDistance;
  return std::max(camera.NearClipPlane, 1e-4f);
}

// World units per screen pixel on the plane `depth` in front of the camera; 0 when the
// camera shows nothing there (no viewport, no height, a flat field of view).
float WorldPerPixel(const Camera& camera, const ScreenRect& viewport, float depth) {
  if (viewport.Width <= 0 || viewport.Height <= 0) return 0;
  // Measures from the middle of the viewport to its top edge, which is half the height in pixels.
  // If the two points lie 5 units apart in a viewport 1000 pixels high, one pixel is 5 / 500 =
  // 0.01 units.
  Vector2 centre{viewport.X + viewport.Width * 0.5f, viewport.Y + viewport.Height * 0.5f};
  Vector3 middle = camera.ScreenToWorldPoint({centre.x, centre.y, depth});
  Vector3 top = camera.ScreenToWorldPoint({centre.x, viewport.Y + viewport.Height, depth});
  float perPixel = glm::length(top - middle) / (viewport.Height * 0.5f);
  return std::isfinite(perPixel) && perPixel > 1e-12f ? perPixel : 0.0f;
}

}  // namespace

void Canvas::Fields(FieldVisitor& v) {
  v.Enum("renderMode", Mode);
  v.Ref("worldCamera", WorldCamera);
  v.Field("planeDistance", PlaneDistance);
  v.Field("sortingOrder", _sortingOrder);
  v.Field("overrideSorting", OverrideSorting);
}

void Canvas::OnEnable() {
  GetWorld().System<GfxScene>().AddUiLayer(this);
  _registered = true;
}

void Canvas::OnDisable() {
  // The flag keeps a disable without a matching enable from removing a layer that was not added.
  if (_registered) GetWorld().System<GfxScene>().RemoveUiLayer(this);
  _registered = false;
}

void Canvas::LateUpdate() {
  // Other nested canvases are laid out by the walk of the canvas above them.
  if (DrawsItself()) Layout();
}

bool Canvas::IsRootCanvas() const {
  Transform* parent = GetTransform().Parent();
  return !parent || !parent->Object().GetComponentInParent<Canvas>();
}

bool Canvas::DrawsItself() const {
  return IsRootCanvas() || OverrideSorting;
}

int Canvas::SortingOrder() const {
  if (IsRootCanvas() || OverrideSorting) return _sortingOrder;
  // A canvas that is not a root has a parent with a canvas at or above it, so neither pointer is
  // null here. The call repeats upwards until it meets a root or an overriding canvas.
  return GetTransform().Parent()->Object().GetComponentInParent<Canvas>()->SortingOrder();
}

Canvas* Canvas::RootCanvas() const {
  // Each canvas found further up replaces the last, so the topmost one wins. The walk starts at
  // this object, so the result is not null.
  Canvas* root = nullptr;
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (auto* c = t->Object().GetComponent<Canvas>()) root = c;
  return root;
}

// Null means that the canvas works directly in screen pixels, and callers branch on that alone
// instead of testing the mode. Mode, camera and distance come from the root, so nested canvases
// share its view.
Camera* Canvas::RenderCamera() const {
  Canvas* root = RootCanvas();
  if (root->Mode != RenderMode::ScreenSpaceCamera || !root->WorldCamera.IsSet()) return nullptr;
  // A camera object that died, or one of another world, counts as none, and the reference
  // is dropped so WorldCamera reads as unset.
  SceneObject* cameraObject = root->WorldCamera.Get();
  if (!cameraObject || root->WorldCamera.GetWorld() != &GetWorld()) {
    root->WorldCamera.Reset();
    return nullptr;
  }
  auto* camera = cameraObject->GetComponent<Camera>();
  if (!camera) return nullptr;
  // A camera that shows nothing on the plane would give the canvas a scale of 0, so it counts as
  // none.
  if (WorldPerPixel(*camera, camera->PixelRect(), PlaneDepth(*camera, root->PlaneDistance)) <= 0)
    return nullptr;
  return camera;
}

float Canvas::ScaleFactor() const {
  // Only a root has its factor fitted, so a nested canvas asks upwards. The value is the one from
  // the latest layout.
  if (IsRootCanvas()) return _scaleFactor;
  return GetTransform().Parent()->Object().GetComponentInParent<Canvas>()->ScaleFactor();
}

Vector2 Canvas::Size() const {
  auto* rt = GetComponent<RectTransform>();
  return rt ? rt->Size() : Vector2(0);
}

// Without a camera, one world unit is one screen pixel. On a 1920 by 1080 screen with a factor of
// 2, the rectangle is 960 by 540 units, is scaled by 2 and is centred at (960, 540), so it fills
// the screen.
void Canvas::FitRootRect(int screenWidth, int screenHeight) {
  if (Camera* camera = RenderCamera()) {
    FitToCamera(*camera);
    return;
  }
  auto* scaler = GetComponent<CanvasScaler>();
  _scaleFactor = scaler ? scaler->ScaleFactor(screenWidth, screenHeight) : 1.0f;
  // The size is divided by the factor below, so zero or less falls back to 1.
  if (_scaleFactor <= 0) _scaleFactor = 1;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0.5f, 0.5f};
  rt->AnchoredPosition = {0, 0};
  rt->SizeDelta =
      Vector2(static_cast<float>(screenWidth), static_cast<float>(screenHeight)) / _scaleFactor;
  Transform& t = GetTransform();
  t.SetPosition({screenWidth * 0.5f, screenHeight * 0.5f, 0});
  t.SetLocalScale({_scaleFactor, _scaleFactor, _scaleFactor});
  t.SetLocalRotation({1, 0, 0, 0});
}

void Canvas::FitToCamera(const Camera& camera) {
  // The canvas covers the camera's viewport, which is what the camera's conversions use.
  ScreenRect viewport = camera.PixelRect();
  auto* scaler = GetComponent<CanvasScaler>();
  _scaleFactor = scaler ? scaler->ScaleFactor(static_cast<int>(std::lround(viewport.Width)),
                                              static_cast<int>(std::lround(viewport.Height)))
                        : 1.0f;
  if (_scaleFactor <= 0) _scaleFactor = 1;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0.5f, 0.5f};
  rt->AnchoredPosition = {0, 0};
  rt->SizeDelta = Vector2(viewport.Width, viewport.Height) / _scaleFactor;
  float depth = PlaneDepth(camera, PlaneDistance);
  // One canvas unit spans as many pixels as the scale factor: at 0.01 world units per pixel and a
  // factor of 2, the scale is 0.02.
  float scale = WorldPerPixel(camera, viewport, depth) * _scaleFactor;
  Transform& t = GetTransform();
  t.SetPosition(camera.ScreenToWorldPoint(
      {viewport.X + viewport.Width * 0.5f, viewport.Y + viewport.Height * 0.5f, depth}));
  t.SetRotation(camera.GetTransform().Rotation());
  // The world scale is what counts; a scaled parent (a layer root) is divided out.
  Vector3 parentScale{1, 1, 1};
  if (Transform* parent = t.Parent()) parentScale = parent->LossyScale();
  Vector3 local;
  // A world scale of 0.02 under a parent scaled by 2 needs a local 0.01. An axis on which the
  // parent's scale is 0 cannot be divided out and takes the scale unchanged.
  for (int i = 0; i < 3; ++i) local[i] = parentScale[i] != 0 ? scale / parentScale[i] : scale;
  t.SetLocalScale(local);
}

bool Canvas::ScreenToWorld(Vector2 screen, Vector3& world) const {
  return ScreenToWorldOnPlane(screen, RootCanvas()->GetTransform(), world);
}

Vector2 Canvas::WorldToScreen(const Vector3& world) const {
  return RectTransformUtility::WorldToScreenPoint(RenderCamera(), world);
}

bool Canvas::ScreenToWorldOnPlane(Vector2 screen, const Transform& plane, Vector3& world) const {
  const Camera* camera = RenderCamera();
  // Without a camera the pixel is already the world point, so this succeeds whatever the plane;
  // with one, the result depends on the view ray meeting the plane.
  if (!camera) {
    world = {screen.x, screen.y, 0};
    return true;
  }
  return RectTransformUtility::ScreenPointToWorldPointOnPlane(plane, screen, camera, world);
}

void Canvas::Layout() {
  Layout(GetWorld().ScreenWidth(), GetWorld().ScreenHeight());
}

void Canvas::Layout(int screenWidth, int screenHeight) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  // Only a root takes its size from the screen arguments.
  if (IsRootCanvas()) {
    FitRootRect(screenWidth, screenHeight);
    rt->ApplyRoot();
  } else {
    rt->Rect();
  }
  SceneObject& self = Object();
  // The group arranges before the walk goes down, so each child's ApplyLayout comes after it.
  if (auto* group = self.GetComponent<LayoutGroup>(); group && group->IsActiveAndEnabled())
    group->Arrange();
  for (Transform* child : GetTransform().Children()) LayoutNode(child->Object(), rt->LaidOutRect());
}

// An inactive object, or one without a RectTransform, ends the walk there and its subtree keeps
// its old rectangles. Unlike drawing and raycasting, this also goes into nested canvases that
// override sorting.
void Canvas::LayoutNode(SceneObject& object, const UiRect& parentRect) {
  if (!object.ActiveSelf()) return;
  auto* rt = object.GetComponent<RectTransform>();
  if (!rt) return;
  rt->ApplyLayout(parentRect);
  if (auto* group = object.GetComponent<LayoutGroup>(); group && group->Enabled()) group->Arrange();
  for (Transform* child : object.GetTransform().Children())
    LayoutNode(child->Object(), rt->LaidOutRect());
}

UiRect Canvas::ScreenBounds(SceneObject& object, const Camera* camera) const {
  auto* rt = object.GetComponent<RectTransform>();
  if (!rt) return {};
  const UiRect& r = rt->LaidOutRect();
  const Transform& t = object.GetTransform();
  // The limits start inverted so that the first corner sets both. All four corners are projected
  // because under rotation or perspective any of them can be the outermost; the result is the
  // upright box around them.
  Vector2 mn(1e30f), mx(-1e30f);
  for (Vector2 c : {r.Min(), Vector2(r.X + r.Width, r.Y), r.Max(), Vector2(r.X, r.Y + r.Height)}) {
    Vector2 s = RectTransformUtility::WorldToScreenPoint(camera, t.TransformPoint({c.x, c.y, 0}));
    mn = glm::min(mn, s);
    mx = glm::max(mx, s);
  }
  return UiRect::MinMax(mn, mx);
}

void Canvas::BuildDrawList(UiDrawList& out, int screenWidth, int screenHeight) {
  if (!IsActiveAndEnabled() || !DrawsItself()) return;
  Layout(screenWidth, screenHeight);
  float alpha = 1;
  // Groups above a nested canvas still fade it.
  if (!IsRootCanvas())
    if (Transform* parent = GetTransform().Parent())
      alpha = CanvasGroup::Effective(parent->Object()).Alpha;
  DrawNode(Object(), alpha, {}, RenderCamera(), out);
}

// `alpha` and `clip` are passed by value, so what a node changes holds for its own subtree and
// does not leak to its siblings.
void Canvas::DrawNode(SceneObject& object, float alpha, Clip clip, const Camera* camera,
                      UiDrawList& out) {
  if (!object.ActiveInHierarchy()) return;
  if (&object != &Object())
    if (auto* nested = object.GetComponent<Canvas>(); nested && nested->OverrideSorting) return;
  // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. A group that ignores its parents starts
  // again from its own alpha.
  if (auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled())
    alpha = group->IgnoreParentGroups ? group->Alpha : alpha * group->Alpha;
  // This skips the whole subtree, including descendants whose group ignores its parents.
  if (alpha <= 0) return;

  auto* mask = object.GetComponent<Mask>();
  // An enabled mask that does not show its graphic draws nothing itself, but its children are
  // still visited below.
  bool maskOn = mask && mask->Enabled();
  if (!maskOn || mask->ShowMaskGraphic) {
    UiMeshBuilder mesh;
    Matrix4 toWorld = object.GetTransform().LocalToWorldMatrix();
    UiDrawCommand clipCommand;
    clipCommand.HasClip = clip.Has;
    clipCommand.ClipX = clip.Rect.X;
    clipCommand.ClipY = clip.Rect.Y;
    clipCommand.ClipWidth = clip.Rect.Width;
    clipCommand.ClipHeight = clip.Rect.Height;
    for (auto& component : object.Components()) {
      auto* graphic = dynamic_cast<Graphic*>(component.get());
      if (!graphic || !graphic->Enabled() || graphic->IsDestroyed()) continue;
      Color tint = graphic->GetColor();
      const Color& state = graphic->StateTint();
      // The fade of the groups goes into the alpha only: a graphic alpha of 1, a state alpha of
      // 0.5 and a group alpha of 0.5 give 0.25.
      tint = {tint.r * state.r, tint.g * state.g, tint.b * state.b, tint.a * state.a * alpha};
      mesh.Clear();
      graphic->Populate(mesh, tint);
      for (const UiQuad& q : mesh.Quads()) {
        Vector2 corners[4];
        for (int i = 0; i < 4; ++i)
          corners[i] = RectTransformUtility::WorldToScreenPoint(
              camera, Vector3(toWorld * Vector4(q.Position[i], 0, 1)));
        out.AddQuad(q.Texture, corners, q.UV, q.Tint, &clipCommand);
      }
    }
  }

  // Set after the node's own quads, so a mask cuts its children and not itself. Nested clips
  // shrink to their overlap: 0 to 100 inside 50 to 200 leaves 50 to 100. The clip is an upright
  // screen box even when the mask is rotated.
  if (maskOn || HasEnabled(object, static_cast<RectMask2D*>(nullptr))) {
    UiRect bounds = ScreenBounds(object, camera);
    clip.Rect = clip.Has ? clip.Rect.Intersect(bounds) : bounds;
    clip.Has = true;
  }
  for (Transform* child : object.GetTransform().Children())
    DrawNode(child->Object(), alpha, clip, camera, out);
}

// Hits are appended in drawing order, so within this canvas a later entry lies on top of an
// earlier one. The list is not cleared first.
void Canvas::Raycast(Vector2 screen, std::vector<Graphic*>& hits) {
  if (!IsActiveAndEnabled() || !DrawsItself()) return;
  Layout();
  bool blocked = false;
  if (!IsRootCanvas())
    if (Transform* parent = GetTransform().Parent()) {
      // The walk starts at this canvas and does not see the groups above it, so they are checked
      // here.
      auto s = CanvasGroup::Effective(parent->Object());
      blocked = !s.BlocksRaycasts || s.Alpha <= 0;
    }
  if (blocked) return;
  RaycastNode(Object(), screen, RenderCamera(), hits);
}

void Canvas::RaycastNode(SceneObject& object, Vector2 screen, const Camera* camera,
                         std::vector<Graphic*>& hits) {
  if (!object.ActiveInHierarchy()) return;
  if (&object != &Object())
    if (auto* nested = object.GetComponent<Canvas>(); nested && nested->OverrideSorting) return;
  if (auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled()) {
    // A group stops touches for its subtree; the effective value of nested groups is the
    // product, so one group that blocks nothing (or is invisible) is enough.
    if (!group->BlocksRaycasts) return;
    if (CanvasGroup::Effective(object).Alpha <= 0) return;
  }
  bool clips = HasEnabled(object, static_cast<Mask*>(nullptr)) ||
               HasEnabled(object, static_cast<RectMask2D*>(nullptr));
  // Whether the point is inside the rectangle matters only to a clip and to touch targets;
  // most nodes of a screen are neither, and the test costs a ray, a plane and an inverse.
  auto isTarget = [](const std::unique_ptr<Component>& component) {
    auto* graphic = dynamic_cast<Graphic*>(component.get());
    return graphic && graphic->Enabled() && !graphic->IsDestroyed() && graphic->RaycastTarget;
  };
  auto* rt = object.GetComponent<RectTransform>();
  bool inside = false;
  if (rt &&
      (clips || std::any_of(object.Components().begin(), object.Components().end(), isTarget))) {
    // Under a camera the view ray meets each rectangle on its own plane, so rectangles
    // lifted off the canvas plane are hit where they are drawn.
    Vector3 world{screen.x, screen.y, 0};
    if (!camera || RectTransformUtility::ScreenPointToWorldPointOnPlane(object.GetTransform(),
                                                                        screen, camera, world)) {
      // The test is made in the object's own space, so a rotated rectangle is hit by its real
      // outline and not by its screen box.
      Vector3 local = object.GetTransform().InverseTransformPoint(world);
      inside = rt->LaidOutRect().Contains({local.x, local.y});
    }
  }
  // Outside a mask the whole subtree is skipped, even children that reach beyond it. Without a
  // clip the children are still tried after a miss, since they may lie outside their parent.
  if (clips && !inside) return;
  if (inside) {
    for (auto& component : object.Components())
      if (isTarget(component))
        if (auto* graphic = static_cast<Graphic*>(component.get());
            graphic->IsRaycastLocationValid(screen))
          hits.push_back(graphic);
  }
  for (Transform* child : object.GetTransform().Children())
    RaycastNode(child->Object(), screen, camera, hits);
}

}  // namespace engine
