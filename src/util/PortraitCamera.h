#pragma once

#include "engine/scene/Component.h"

namespace Game {

// Keeps 7.2 world units visible across on screens narrower than 9:16: when created on an
// object with a camera whose aspect (width / height) is below 0.5625, it sets the camera's
// orthographic size to 720 / aspect × 0.5 / 100; otherwise it leaves it.
class PortraitCamera : public engine::Component {
  VELMOTH_COMPONENT(PortraitCamera)

 public:
  void Awake() override;
};

}  // namespace Game
