#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

// A directional light shining along its object's +Z. The renderer uses the first one
// enabled (a default sun when there is none) and casts soft shadows from it. Registers
// with the world's Renderer while active and enabled.
class Light : public Component {
  VELMOTH_COMPONENT(Light)

 public:
  Color LightColor = Color::White();
  float Intensity = 1;
  bool Shadows = true;
  // 0: shadows invisible .. 1: shadowed parts get only ambient light.
  float ShadowStrength = 0.7f;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
