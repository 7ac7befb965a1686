#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {
class Image;
}

namespace Velmoth::Common {

// A full-screen quad drawn above everything else (the world's screen overlay): a colour,
// optionally a picture tinted by it. Transitions put one on an effect object; while the
// object is active and Visible it draws, written into the overlay each LateUpdate. The
// renderer has one overlay, so the newest quad wins; a quad that stops drawing clears it.
class ScreenOverlayQuad : public engine::Component {
  VELMOTH_COMPONENT(ScreenOverlayQuad)
 public:
  engine::Color Tint = engine::Color::Black();
  std::shared_ptr<engine::Image> Texture;
  bool Visible = true;

  void SetAlpha(float alpha) { Tint.a = alpha; }
  void LateUpdate() override;
  void OnDisable() override;
  // Writes the overlay now (also called by LateUpdate).
  void Apply();
};

}  // namespace Velmoth::Common
