/*
 * Picks a banner height from the screen's height in density-independent units and, on tall
 * screens, its diagonal in inches. At density 3, 2000 pixels give 667 and so 50; 2400 give 800,
 * where the diagonal decides.
 */
#include "src/ads/VelmothGameOpsUtils.h"

#include <cmath>

namespace Velmoth::GameOps {

int VelmothGameOpsUtils::DefaultBannerHeight(bool, const AdDisplayMetrics& display) {
  const double h = std::ceil(static_cast<double>(display.ScreenHeight) / display.Density);
  if (h < 720) return h < 400 ? 32 : 50;
  const double w = display.ScreenWidth, hp = display.ScreenHeight;
  const double inches = std::sqrt(w * w + hp * hp) / display.Dpi;
  return inches >= 6.5 ? 90 : 50;
}

}  // namespace Velmoth::GameOps
