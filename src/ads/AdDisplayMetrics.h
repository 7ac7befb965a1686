#pragma once

#include <functional>

#include "engine/scene/World.h"

namespace Velmoth::GameOps {

// The display facts the banner is laid out by: pixels per density-independent unit, the
// screen's size and safe area in pixels (origin bottom-left) and its dots per inch.
struct AdDisplayMetrics {
  float Density = 1;
  int ScreenWidth = 1080;
  int ScreenHeight = 1920;
  engine::ScreenRect SafeArea{0, 0, 1080, 1920};
  float Dpi = 160;

  // The current display: NativeHelper's density and the engine's screen. Main thread.
  static AdDisplayMetrics Current();
};

// Reads the display each time the banner needs it; tests hand in fixed ones.
using AdDisplay = std::function<AdDisplayMetrics()>;

}  // namespace Velmoth::GameOps
