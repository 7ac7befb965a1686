#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

namespace engine {

// What a camera clears before it draws (numbers as templates write them).
enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A view of the world: perspective or orthographic, looking along its transform's +Z with
// +Y up (left-handed). Screen points are pixels of the world's screen, origin bottom-left;
// a screen point's z is a distance in world units in front of the camera. The transform's
// scale is ignored.
//
// Cameras are plain components: the renderer draws every enabled camera in rising Depth,
// each into its PixelRect(), showing the layers in CullingMask. Main thread only.
class Camera : public Component {
  VELMOTH_COMPONENT(Camera)

 public:
  bool Orthographic = false;
  float FieldOfView = 60;      // vertical, degrees (perspective)
  float OrthographicSize = 5;  // half the visible height, world units (orthographic)
  float NearClipPlane = 0.3f;  // world units in front of the camera; may be negative
  float FarClipPlane = 1000;   // when orthographic
  CameraClearFlags ClearFlags = CameraClearFlags::SolidColor;
  Color BackgroundColor{0.19f, 0.30f, 0.47f, 1};
  float Depth = 0;                     // draw order: lower draws first
  uint32_t CullingMask = Layers::All;  // layers this camera shows
  Vector4 Rect{0, 0, 1, 1};            // viewport x, y, width, height in [0, 1]

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The first enabled camera tagged "MainCamera" of the current world, or null.
  static Camera* Main();
  // Every enabled camera of the current world, in the order they were enabled.
  static std::vector<Camera*> AllCameras();

  // The viewport in screen pixels, origin bottom-left.
  ScreenRect PixelRect() const;
  // Width over height of the viewport (1 when it has no area).
  float Aspect() const;

  // World to view space: the camera at the origin looking along +Z, +Y up.
  Matrix4 ViewMatrix() const;
  // View to OpenGL clip space (z in [-1, 1] from near to far).
  Matrix4 ProjectionMatrix() const;
  Matrix4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  // x, y: pixels (origin bottom-left); z: distance in world units along the view direction,
  // negative behind the camera.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  // Inverse of WorldToScreenPoint: the world point at screen (x, y) `screen.z` units in
  // front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // The ray from the near plane through a screen point; its direction is unit length.
  Ray ScreenPointToRay(const Vector2& screen) const;
  Ray ScreenPointToRay(const Vector3& screen) const { return ScreenPointToRay(Vector2(screen)); }
  // Viewport points: (0, 0) bottom-left to (1, 1) top-right of the viewport, z as above.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;

 private:
  // Half extents of the view at distance `depth` in front of the camera.
  Vector2 HalfExtentsAt(float depth) const;
  Vector3 ViewportToWorld(const Vector2& viewport, float depth) const;
};

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr EnumName kCameraClearFlagsNames[] = {
    {"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}};
constexpr std::span<const EnumName> EnumNames(CameraClearFlags) {
  return kCameraClearFlagsNames;
}

}  // namespace engine
