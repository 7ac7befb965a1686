#include "src/gameplay/InputHelper.h"

#include "engine/scene/World.h"

namespace Game {

namespace {
InputHelper* g_instance = nullptr;
}

InputHelper* InputHelper::Instance() {
  return g_instance;
}

void InputHelper::Awake() {
  g_instance = this;
}

void InputHelper::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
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
