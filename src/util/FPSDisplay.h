#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace Game {

// Frame-time readout: smooths the unscaled frame time every frame and offers the text and
// layout of a small red line at the top-left of the screen for the overlay to draw.
class FPSDisplay : public engine::Component {
  VELMOTH_COMPONENT(FPSDisplay)

 public:
  void Update() override;

  // "{ms with one decimal} ms ({fps rounded} fps)", e.g. "16.7 ms (60 fps)".
  std::string Text() const;
  // The line's rectangle: (0, 0, screen width, screen height × 2 / 100), in pixels.
  engine::ScreenRect OverlayRect() const;
  // Screen height × 2 / 80, in pixels.
  int FontSize() const;
  static constexpr engine::Color TextColor{1, 0, 0, 1};

  float deltaTime = 0;  // smoothed seconds per frame
};

}  // namespace Game
