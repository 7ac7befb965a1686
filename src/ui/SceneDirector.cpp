/*
 * Runs transition routines and keeps an overlay camera switched on while at least one is in
 * progress. Awake publishes the instance and prepares the camera, leaving it off. Transition
 * stores the newest delegate and starts Run, which counts itself in, awaits the delegate and
 * counts itself out, so overlapping transitions share the camera.
 */
#include "src/ui/SceneDirector.h"

#include <limits>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/gfx/GfxScene.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "src/ui/TransitionDelegate.h"

namespace Velmoth::Common {

namespace {

SceneDirector* gInstance = nullptr;

// Searches depth first, the object itself before its children; null when the subtree has no
// director.
SceneDirector* FindIn(engine::SceneObject& object) {
  if (auto* d = object.GetComponent<SceneDirector>()) return d;
  for (engine::Transform* child : object.GetTransform().Children())
    if (auto* d = FindIn(child->Object())) return d;
  return nullptr;
}

}  // namespace

SceneDirector::~SceneDirector() {
  // Only the registered director clears the pointer: an older one that dies after a newer one's
  // Awake must leave the newer one in place.
  if (gInstance == this) gInstance = nullptr;
}

SceneDirector* SceneDirector::Instance() {
  // Before Awake has registered a director, each call searches the world again; the result is not
  // stored.
  if (gInstance) return gInstance;
  if (engine::World* world = engine::World::Current())
    for (engine::SceneObject* root : world->Roots())
      if (auto* d = FindIn(*root); d && !d->IsDestroyed()) return d;
  return nullptr;
}

int SceneDirector::OverlayLayer() {
  int layer = engine::Layers::NameToLayer("ScreenOverlay");
  if (layer < 0) engine::Log::Error("ScreenOverlay layer not found! Please add in your editor!");
  return layer;
}

void SceneDirector::GetScreenshotTexture(std::function<void(std::shared_ptr<engine::Image>)> done) {
  engine::World* world = engine::World::Current();
  // Without a world the request is dropped and `done` is not called.
  if (!world || !done) return;
  world->System<engine::GfxScene>().RequestCapture(std::move(done), true);
}

void SceneDirector::Fields(engine::FieldVisitor& v) {
  v.Ref("overlayCamera", _overlayCamera);
}

void SceneDirector::Awake() {
  gInstance = this;
  const int layer = OverlayLayer();
  Object().SetLayer(layer);
  // The camera object may already have been set through Fields; one is made only when it was not.
  if (!_overlayCamera) {
    _overlayCamera = GetWorld().CreateObject("OverlayCamera", &Object());
    _overlayCamera->SetLayer(layer);
  }
  auto* camera = _overlayCamera->GetComponent<engine::Camera>();
  if (!camera) camera = _overlayCamera->AddComponent<engine::Camera>();
  camera->Orthographic = true;
  // The range -1 to 1 has the camera's own plane in its middle, so overlay objects at the camera's
  // depth are not clipped.
  camera->NearClipPlane = -1;
  camera->FarClipPlane = 1;
  camera->Depth = std::numeric_limits<float>::max();
  camera->CullingMask = engine::Layers::Mask(layer);
  // Clearing nothing keeps the picture already drawn below the overlay.
  camera->ClearFlags = engine::CameraClearFlags::Nothing;
  camera->SetEnabled(true);
  _overlayCamera->SetActive(false);
  if (!Object().GetTransform().Parent()) Object().SetPersistent(true);
}

void SceneDirector::Transition(std::shared_ptr<TransitionDelegate> transition) {
  if (!transition) return;
  _transition = transition;
  // The routine gets its own shared pointer, so replacing _transition does not end the life of one
  // still running.
  StartRoutine(Run(std::move(transition)));
}

// If B starts while A runs, the count is 2. When A ends it drops to 1, _transition stays B and the
// camera stays on; when B ends it reaches 0 and the camera goes off.
engine::Routine SceneDirector::Run(std::shared_ptr<TransitionDelegate> transition) {
  ++_running;
  if (_overlayCamera) _overlayCamera->SetActive(true);
  co_await transition->Execute();
  // A transition started meanwhile is still running: it stays stored and keeps the camera.
  if (_transition == transition) _transition = nullptr;
  if (--_running == 0 && _overlayCamera) _overlayCamera->SetActive(false);
}

}  // namespace Velmoth::Common
