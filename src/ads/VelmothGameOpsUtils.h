#pragma once

#include "src/ads/AdDisplayMetrics.h"

namespace Velmoth::GameOps {

// Small sizing rules of the app services.
class VelmothGameOpsUtils {
 public:
  // The standard banner height in density-independent units for `display`: 32 on screens
  // under 400 units high, 50 under 720, and on taller ones 90 when the diagonal is at least
  // 6.5 inches, else 50. `isIPad` is taken and not used.
  static int DefaultBannerHeight(bool isIPad, const AdDisplayMetrics& display);
};

}  // namespace Velmoth::GameOps
