/*
 * Creates and removes the scene object a screen transition draws with. The two functions are a
 * pair: the create call fills the caller's object and quad pointers, and the destroy call clears
 * the object pointer only, so the caller must drop its quad pointer itself.
 */
#include "src/ui/transitions/TransitionEffects.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/transitions/ScreenOverlayQuad.h"

namespace Velmoth::Common {

engine::SceneObject* CreateOverlayEffect(const std::string& name, ScreenOverlayQuad*& quad) {
  // Cleared first, so the caller holds null for both pointers when there is no director.
  quad = nullptr;
  SceneDirector* director = SceneDirector::Instance();
  if (!director) {
    engine::Log::Error("{}: no SceneDirector to draw the transition", name);
    return nullptr;
  }
  engine::SceneObject* o = director->GetWorld().CreateObject(name, &director->Object());
  o->SetLayer(SceneDirector::OverlayLayer());
  quad = o->AddComponent<ScreenOverlayQuad>();
  return o;
}

void DestroyOverlayEffect(engine::SceneObject*& object) {
  if (!object) return;
  // Deactivated before Destroy, so it stops drawing whenever the world carries out the removal.
  object->SetActive(false);
  object->GetWorld().Destroy(object);
  object = nullptr;
}

}  // namespace Velmoth::Common
