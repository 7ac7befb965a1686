/*
 * Turns the first touch into a pick, frame by frame. Update reads the touch phase and passes the
 * position to MoveTouch, which keeps the highlight on the object under the finger, or to End,
 * which hands that object to the game controller. Both share the selected reference, so a pick
 * needs an earlier down or move that hit something.
 */
#include "src/gameplay/PlayerController.h"

#include "engine/physics/Collider.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "src/core/C.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GroundCast.h"
#include "src/gameplay/IGameController.h"
#include "src/gameplay/InputHelper.h"

#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"

namespace Game {

void PlayerController::Fields(engine::FieldVisitor& v) {
  v.Ref("TransformSelectTiles", TransformSelectTiles);
}

void PlayerController::Setup(IGameController* gameController, GBoard* board) {
  _gameController = gameController;
  _board = board;
}

GObject* PlayerController::SelectedItem() const {
  return _selectItem.Get();
}

// Only the reference is dropped; the object's highlight is not switched off here.
void PlayerController::Reset() {
  _selectItem.Reset();
}

void PlayerController::Update() {
  InputHelper* input = InputHelper::Instance();
  if (!input) return;
  switch (input->GetTouchPhase()) {
    case engine::TouchPhase::Began:
    case engine::TouchPhase::Moved:
      MoveTouch(input->GetTouchPosition());
      break;
    case engine::TouchPhase::Ended:
      End(input->GetTouchPosition());
      break;
    // InputHelper also reports Canceled when no finger is down, so idle frames pass through here
    // and leave the selection alone.
    case engine::TouchPhase::Stationary:
    case engine::TouchPhase::Canceled:
      break;
  }
}

// Without a controller every touch is ignored. The callback is tested first because calling an
// empty std::function throws.
bool PlayerController::Ignored() const {
  if (!_gameController || _gameController->IsOver() || _gameController->IsPause()) return true;
  return IsUIInteractable && !IsUIInteractable();
}

GObject* PlayerController::ObjectUnder(const engine::Vector2& pos) const {
  engine::Camera* camera = _gameController ? _gameController->CameraGameplay() : nullptr;
  if (!camera) return nullptr;
  // Objects on other layers are not hit and do not block the ray either.
  uint32_t mask = engine::Layers::Mask(engine::Layers::NameToLayer(C::GameLayer::LayerIdleObject));
  auto hit = engine::Physics::Raycast(camera->ScreenPointToRay(pos), GroundCast::MaxDistance, mask);
  if (!hit || !hit->Collider) return nullptr;
  // The collider sits on the model child; the object's component is on the root above it.
  return hit->Collider->Object().GetComponentInParent<GObject>();
}

void PlayerController::MoveTouch(const engine::Vector2& pos) {
  if (Ignored()) return;
  GObject* obj = ObjectUnder(pos);
  GObject* selected = _selectItem.Get();
  // A finger resting on one object does not toggle its highlight again; this also covers empty
  // space with nothing selected.
  if (obj == selected) return;
  if (selected) selected->EnableHighlight(false);
  _selectItem = obj;
  if (obj) obj->EnableHighlight(true);
}

void PlayerController::End(const engine::Vector2& /*pos*/) {
  if (_gameController && (_gameController->IsOver() || _gameController->IsPause())) return;
  GObject* picked = _selectItem.Get();
  // Cleared before the checks and the hand-over, so one selection gives at most one pick.
  _selectItem.Reset();
  if (!picked) return;
  picked->EnableHighlight(false);
  // The highlighted object may have left the board since (a hint took it, the level ended).
  if (!picked->Object().ActiveInHierarchy() ||
      picked->Object().Layer() != engine::Layers::NameToLayer(C::GameLayer::LayerIdleObject))
    return;
  if (_gameController) _gameController->SelectObject3D(picked);
}

}  // namespace Game
