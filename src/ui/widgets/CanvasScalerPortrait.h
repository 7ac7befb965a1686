#pragma once

#include "engine/scene/Component.h"

namespace engine {
class CanvasScaler;
}

namespace Game {

// Chooses the canvas scaler's match for a portrait design once, when created: screens as
// wide as the reference aspect or wider match the height (1), narrower ones the width (0),
// so the design always fits.
class CanvasScalerPortrait : public engine::Component {
  VELMOTH_COMPONENT(CanvasScalerPortrait)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  // The match for a screen of that size against a design of that size: 1 when
  // screen w / h >= design w / h, else 0.
  static float MatchFor(int screenWidth, int screenHeight, float designWidth, float designHeight);

 private:
  engine::CanvasScaler* _scaler = nullptr;
};

}  // namespace Game
