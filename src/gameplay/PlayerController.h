#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"

namespace Game {

class GBoard;
class GObject;
class IGameController;

// Turns the first finger into picks. A touch that goes down on a board object highlights it;
// while the finger moves the highlight follows whatever object is under it; when the finger is
// lifted the highlighted object goes to the play controller (SelectObject3D). There is no
// dragging and no tap/slide distinction. Touches are ignored while the attempt is over or
// paused, or while the user interface is not interactable. Lives among the children of the
// board asset; the play controller calls Setup once and Reset at every level start. Reads
// InputHelper::Instance() once per frame. The highlighted object is held by reference: one
// destroyed while the finger is down (a scene unload, a tear-down) is simply no pick. Main
// thread only.
class PlayerController : public engine::Component {
  VELMOTH_COMPONENT(PlayerController)

 public:
  // Whether screens accept touches now (false while screens change); set by whoever owns the
  // screens. Empty: always interactable.
  std::function<bool()> IsUIInteractable;

  void Fields(engine::FieldVisitor& v) override;
  void Update() override;

  // Keeps both; they must outlive this component.
  void Setup(IGameController* gameController, GBoard* board);
  // No selected object.
  void Reset();
  // Finger down or moving at `pos` (pixels, origin bottom-left).
  void MoveTouch(const engine::Vector2& pos);
  // Finger lifted at `pos`; the pick is the object highlighted during the last down or move.
  void End(const engine::Vector2& pos);

  // The highlighted object, or null (none, or it was destroyed since).
  GObject* SelectedItem() const;
  // The touchable board object under a screen point, or null.
  GObject* ObjectUnder(const engine::Vector2& pos) const;

 private:
  bool Ignored() const;

  engine::SceneObject* TransformSelectTiles = nullptr;
  GBoard* _board = nullptr;
  IGameController* _gameController = nullptr;
  engine::SceneRef<GObject> _selectItem;
};

}  // namespace Game
