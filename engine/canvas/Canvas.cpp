#include "engine/canvas/Canvas.h"

#include <algorithm>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/LayoutGroup.h"
#include "engine/canvas/Mask.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UiMeshBuilder.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

bool HasEnabled(const SceneObject& object, auto* tag) {
  using T = std::remove_pointer_t<decltype(tag)>;
  auto* c = object.GetComponent<T>();
  return c && c->Enabled();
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
  if (_registered) GetWorld().System<GfxScene>().RemoveUiLayer(this);
  _registered = false;
}

void Canvas::LateUpdate() {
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
  return GetTransform().Parent()->Object().GetComponentInParent<Canvas>()->SortingOrder();
}

float Canvas::ScaleFactor() const {
  if (IsRootCanvas()) return _scaleFactor;
  return GetTransform().Parent()->Object().GetComponentInParent<Canvas>()->ScaleFactor();
}

Vector2 Canvas::Size() const {
  auto* rt = GetComponent<RectTransform>();
  return rt ? rt->Size() : Vector2(0);
}

void Canvas::FitRootRect(int screenWidth, int screenHeight) {
  auto* scaler = GetComponent<CanvasScaler>();
  _scaleFactor = scaler ? scaler->ScaleFactor(screenWidth, screenHeight) : 1.0f;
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

bool Canvas::ScreenToWorld(Vector2 screen, Vector3& world) const {
  world = {screen.x, screen.y, 0};
  return true;
}

Vector2 Canvas::WorldToScreen(const Vector3& world) const {
  return {world.x, world.y};
}

void Canvas::Layout() {
  Layout(GetWorld().ScreenWidth(), GetWorld().ScreenHeight());
}

void Canvas::Layout(int screenWidth, int screenHeight) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  if (IsRootCanvas()) {
    FitRootRect(screenWidth, screenHeight);
    rt->ApplyRoot();
  } else {
    rt->Rect();
  }
  SceneObject& self = Object();
  if (auto* group = self.GetComponent<LayoutGroup>(); group && group->IsActiveAndEnabled())
    group->Arrange();
  for (Transform* child : GetTransform().Children()) LayoutNode(child->Object(), rt->LaidOutRect());
}

void Canvas::LayoutNode(SceneObject& object, const UiRect& parentRect) {
  if (!object.ActiveSelf()) return;
  auto* rt = object.GetComponent<RectTransform>();
  if (!rt) return;
  rt->ApplyLayout(parentRect);
  if (auto* group = object.GetComponent<LayoutGroup>(); group && group->Enabled()) group->Arrange();
  for (Transform* child : object.GetTransform().Children())
    LayoutNode(child->Object(), rt->LaidOutRect());
}

UiRect Canvas::ScreenBounds(SceneObject& object) const {
  auto* rt = object.GetComponent<RectTransform>();
  if (!rt) return {};
  const UiRect& r = rt->LaidOutRect();
  const Transform& t = object.GetTransform();
  Vector2 mn(1e30f), mx(-1e30f);
  for (Vector2 c : {r.Min(), Vector2(r.X + r.Width, r.Y), r.Max(), Vector2(r.X, r.Y + r.Height)}) {
    Vector2 s = WorldToScreen(t.TransformPoint({c.x, c.y, 0}));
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
  DrawNode(Object(), alpha, {}, out);
}

void Canvas::DrawNode(SceneObject& object, float alpha, Clip clip, UiDrawList& out) {
  if (!object.ActiveInHierarchy()) return;
  if (&object != &Object())
    if (auto* nested = object.GetComponent<Canvas>(); nested && nested->OverrideSorting) return;
  if (auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled())
    alpha = group->IgnoreParentGroups ? group->Alpha : alpha * group->Alpha;
  if (alpha <= 0) return;

  auto* mask = object.GetComponent<Mask>();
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
      tint = {tint.r * state.r, tint.g * state.g, tint.b * state.b, tint.a * state.a * alpha};
      mesh.Clear();
      graphic->Populate(mesh, tint);
      for (const UiQuad& q : mesh.Quads()) {
        Vector2 corners[4];
        for (int i = 0; i < 4; ++i)
          corners[i] = WorldToScreen(Vector3(toWorld * Vector4(q.Position[i], 0, 1)));
        out.AddQuad(q.Texture, corners, q.UV, q.Tint, &clipCommand);
      }
    }
  }

  if (maskOn || HasEnabled(object, static_cast<RectMask2D*>(nullptr))) {
    UiRect bounds = ScreenBounds(object);
    clip.Rect = clip.Has ? clip.Rect.Intersect(bounds) : bounds;
    clip.Has = true;
  }
  for (Transform* child : object.GetTransform().Children())
    DrawNode(child->Object(), alpha, clip, out);
}

void Canvas::Raycast(Vector2 screen, std::vector<Graphic*>& hits) {
  if (!IsActiveAndEnabled() || !DrawsItself()) return;
  Layout();
  bool blocked = false;
  if (!IsRootCanvas())
    if (Transform* parent = GetTransform().Parent()) {
      auto s = CanvasGroup::Effective(parent->Object());
      blocked = !s.BlocksRaycasts || s.Alpha <= 0;
    }
  if (blocked) return;
  RaycastNode(Object(), screen, hits);
}

void Canvas::RaycastNode(SceneObject& object, Vector2 screen, std::vector<Graphic*>& hits) {
  if (!object.ActiveInHierarchy()) return;
  if (&object != &Object())
    if (auto* nested = object.GetComponent<Canvas>(); nested && nested->OverrideSorting) return;
  if (auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled()) {
    // A group stops touches for its subtree; the effective value of nested groups is the
    // product, so one group that blocks nothing (or is invisible) is enough.
    if (!group->BlocksRaycasts) return;
    if (CanvasGroup::Effective(object).Alpha <= 0) return;
  }
  auto* rt = object.GetComponent<RectTransform>();
  bool inside = false;
  if (rt) {
    Vector3 world;
    if (ScreenToWorld(screen, world)) {
      Vector3 local = object.GetTransform().InverseTransformPoint(world);
      inside = rt->LaidOutRect().Contains({local.x, local.y});
    }
  }
  bool clips = HasEnabled(object, static_cast<Mask*>(nullptr)) ||
               HasEnabled(object, static_cast<RectMask2D*>(nullptr));
  if (clips && !inside) return;
  if (inside) {
    for (auto& component : object.Components()) {
      auto* graphic = dynamic_cast<Graphic*>(component.get());
      if (!graphic || !graphic->Enabled() || graphic->IsDestroyed() || !graphic->RaycastTarget)
        continue;
      if (graphic->IsRaycastLocationValid(screen)) hits.push_back(graphic);
    }
  }
  for (Transform* child : object.GetTransform().Children())
    RaycastNode(child->Object(), screen, hits);
}

}  // namespace engine
