/*
 * Tracks enabled cameras and converts points between world, viewport and screen. Screen
 * conversions go through PixelRect, and both directions scale by the same half extents, which
 * keeps them inverse to each other for points in front of the camera. View-space z serves as the
 * depth throughout.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {
// Enabled cameras of every world, in enable order; each removes itself in OnDisable, which
// also runs when its object is destroyed.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

void Camera::Fields(FieldVisitor& v) {
  v.Field("orthographic", Orthographic);
  v.Field("fieldOfView", FieldOfView);
  v.Field("orthographicSize", OrthographicSize);
  v.Field("nearClipPlane", NearClipPlane);
  v.Field("farClipPlane", FarClipPlane);
  v.Enum("clearFlags", ClearFlags);
  v.Field("backgroundColor", BackgroundColor);
  v.Field("depth", Depth);
  // The mask travels through the visitor as a signed number and is stored back afterwards, whether
  // the visitor read or wrote it. The bits survive both casts: a mask with all 32 bits set passes
  // as -1.
  auto mask = static_cast<int32_t>(CullingMask);
  v.Field("cullingMask", mask);
  CullingMask = static_cast<uint32_t>(mask);
  v.Field("rect", Rect);
}

void Camera::OnEnable() {
  auto& all = EnabledCameras();
  // A camera is listed once at most, so AllCameras cannot return it twice.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Camera::OnDisable() {
  std::erase(EnabledCameras(), this);
}

Camera* Camera::Main() {
  World* world = World::Current();
  // The list spans all worlds, so cameras of other worlds are skipped here.
  for (Camera* c : EnabledCameras())
    if (&c->GetWorld() == world && c->Object().Tag() == "MainCamera") return c;
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
  World* world = World::Current();
  std::vector<Camera*> out;
  for (Camera* c : EnabledCameras())
    if (&c->GetWorld() == world) out.push_back(c);
  return out;
}

ScreenRect Camera::PixelRect() const {
  auto w = static_cast<float>(GetWorld().ScreenWidth());
  auto h = static_cast<float>(GetWorld().ScreenHeight());
  float x0 = std::clamp(Rect.x, 0.0f, 1.0f);
  float y0 = std::clamp(Rect.y, 0.0f, 1.0f);
  // Edges are clamped rather than the size, so a viewport partly off screen loses only its hidden
  // part: x -0.25 with width 0.5 gives edges 0 and 0.25, or 200 pixels of an 800-pixel screen.
  float x1 = std::clamp(Rect.x + Rect.z, 0.0f, 1.0f);
  float y1 = std::clamp(Rect.y + Rect.w, 0.0f, 1.0f);
  return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::Aspect() const {
  ScreenRect r = PixelRect();
  return r.Width > 0 && r.Height > 0 ? r.Width / r.Height : 1.0f;
}

Matrix4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  // Built from position and rotation alone, so scale on the transform cannot distort the view.
  Matrix4 pose = glm::translate(Matrix4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::inverse(pose);
}

Matrix4 Camera::ProjectionMatrix() const {
  float aspect = Aspect();
  if (Orthographic) {
    float h = OrthographicSize;
    float w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, NearClipPlane, FarClipPlane);
  }
  // A perspective near plane must lie in front of the camera.
  float nearPlane = std::max(NearClipPlane, 1e-4f);
  // Keeps far beyond near, because an empty depth range would divide by zero in the projection.
  float farPlane = std::max(FarClipPlane, nearPlane * 1.001f);
  return glm::perspectiveLH_NO(FieldOfView * math::Deg2Rad, aspect, nearPlane, farPlane);
}

Vector2 Camera::HalfExtentsAt(float depth) const {
  // Orthographic size is the same at every depth; in perspective, 60 degrees at depth 10 gives 10
  // * tan(30°), about 5.77 units.
  float h = Orthographic ? OrthographicSize : depth * std::tan(FieldOfView * 0.5f * math::Deg2Rad);
  return {h * Aspect(), h};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector3 view = Vector3(ViewMatrix() * Vector4(world, 1.0f));
  float depth = view.z;
  // The absolute depth keeps x and y on their own side for points behind the camera, where a
  // negative extent would mirror them. Callers tell such points by the negative z.
  Vector2 half = HalfExtentsAt(Orthographic ? 1.0f : std::fabs(depth));
  // A point in the camera's plane has no perspective projection; keep it finite.
  if (half.x == 0 || half.y == 0) return {0.5f, 0.5f, depth};
  // Maps -half..half to 0..1: a point at view.x = half.x lands on 1, the right edge.
  return {view.x / half.x * 0.5f + 0.5f, view.y / half.y * 0.5f + 0.5f, depth};
}

Vector3 Camera::ViewportToWorld(const Vector2& viewport, float depth) const {
  Vector2 half = HalfExtentsAt(depth);
  // Undoes that mapping: viewport x 0.75 becomes half of half.x to the right of centre.
  Vector3 view{(viewport.x * 2 - 1) * half.x, (viewport.y * 2 - 1) * half.y, depth};
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * view;
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  return ViewportToWorld(Vector2(viewport), viewport.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 v = WorldToViewportPoint(world);
  ScreenRect r = PixelRect();
  return {r.X + v.x * r.Width, r.Y + v.y * r.Height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  ScreenRect r = PixelRect();
  // A viewport without area has no position to divide by, so the point falls back to its centre.
  Vector2 viewport{r.Width > 0 ? (screen.x - r.X) / r.Width : 0.5f,
                   r.Height > 0 ? (screen.y - r.Y) / r.Height : 0.5f};
  return ViewportToWorld(viewport, screen.z);
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
  ScreenRect r = PixelRect();
  Vector2 viewport{r.Width > 0 ? (screen.x - r.X) / r.Width : 0.5f,
                   r.Height > 0 ? (screen.y - r.Y) / r.Height : 0.5f};
  const Transform& t = GetTransform();
  // Orthographic rays are parallel: the screen point moves the origin and leaves the direction
  // alone.
  if (Orthographic) return Ray(ViewportToWorld(viewport, NearClipPlane), t.Forward());
  float nearPlane = std::max(NearClipPlane, 1e-4f);
  Vector3 onNear = ViewportToWorld(viewport, nearPlane);
  // The ray continues the line from the eye through the near plane. The minimum near distance
  // keeps the two points apart, so the direction is not zero.
  return Ray(onNear, onNear - t.Position());
}

}  // namespace engine
