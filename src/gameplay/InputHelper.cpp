#include "src/gameplay/InputHelper.h"

#include "engine/scene/SceneRef.h"
#include "engine/scene/World.h"

namespace Game {

namespace {
// By reference: an instance whose object is destroyed reads as none at once, and one that
// never got OnDestroy (never awake, torn down with its world) is not left dangling here.
engine::SceneRef<InputHelper> g_instance;
}  // namespace

InputHelper* InputHelper::Instance() {
  return g_instance.Get();
}

void InputHelper::Awake() {
  g_instance = this;
}

void InputHelper::OnDestroy() {
  if (g_instance == engine::SceneRef<InputHelper>(this)) g_instance.Reset();
}

engine::TouchPhase InputHelper::GetTouchPhase() const {
  auto& input = GetWorld().System<engine::Input>();
  if (input.TouchCount() == 0) return engine::TouchPhase::Canceled;
  return input.GetTouch(0).Phase;
}

engine::Vector2 InputHelper::GetTouchPosition() const {
  auto& input = GetWorld().System<engine::Input>();
  if (input.TouchCount() == 0) return engine::Vector2(0);
  return input.GetTouch(0).Position;
}

}  // namespace Game
