#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"

namespace Game {

// Reads the first touch of the engine's input for the play. One instance lives on the board
// asset (or any scene object); it registers itself when it awakes and leaves when it is
// destroyed. Only touch 0 is looked at; further fingers are ignored. Main thread only.
class InputHelper : public engine::Component {
  VELMOTH_COMPONENT(InputHelper)

 public:
  // The live instance, or null.
  static InputHelper* Instance();

  void Awake() override;
  void OnDestroy() override;

  // Canceled when no finger touches the screen; otherwise the phase of touch 0.
  engine::TouchPhase GetTouchPhase() const;
  // Position of touch 0 in pixels (origin bottom-left); (0, 0) without a touch.
  engine::Vector2 GetTouchPosition() const;
};

}  // namespace Game
