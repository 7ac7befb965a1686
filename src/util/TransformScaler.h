#pragma once

#include "engine/scene/Component.h"

namespace Game {

// Shrinks its object a little on tall screens: at start, when screen height / width is
// above 1.9, the local scale is multiplied by 0.93.
class TransformScaler : public engine::Component {
  VELMOTH_COMPONENT(TransformScaler)

 public:
  void Start() override;
};

}  // namespace Game
