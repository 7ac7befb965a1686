/*
 * Takes a fresh snapshot of the display at each call and caches nothing, so a changed size or safe
 * area shows next time.
 */
#include "src/ads/AdDisplayMetrics.h"

#include "src/services/NativeHelper.h"

namespace Velmoth::GameOps {

AdDisplayMetrics AdDisplayMetrics::Current() {
  AdDisplayMetrics m;
  m.Density = NativeHelper::GetDeviceNativeScale();
  m.ScreenWidth = engine::Screen::Width();
  m.ScreenHeight = engine::Screen::Height();
  m.SafeArea = engine::Screen::SafeArea();
  m.Dpi = engine::Screen::Dpi();
  return m;
}

}  // namespace Velmoth::GameOps
