#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class CanvasScaler;
}

namespace Game {

// Chooses the canvas scaler's match against a design ratio once, when created: screens
// strictly wider than DesignRatio (width, height) match the height (1), others the width
// (0); then every direct child rectangle is stretched to fill the canvas.
class CanvasScalerLandscape : public engine::Component {
  VELMOTH_COMPONENT(CanvasScalerLandscape)
 public:
  engine::Vector2 DesignRatio{1920, 1080};

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  // 1 when screen w / h > design x / y (strictly), else 0.
  static float MatchFor(int screenWidth, int screenHeight, engine::Vector2 designRatio);

 private:
  engine::CanvasScaler* _scaler = nullptr;
};

}  // namespace Game
