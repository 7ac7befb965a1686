#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sdk/ads/AdTypes.h"

namespace sdk {

// A rectangle in screen pixels, origin at the screen's bottom-left.
struct AdRect {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

// What the network shows of a full-screen test ad: a labelled panel over the game with a
// countdown and a close button.
struct FullscreenAdPanel {
  AdFormat Format = AdFormat::Interstitial;
  std::string AdUnitId;
  std::string Network;
  // Seconds the countdown runs; a rewarded ad earns its reward when it ends.
  float CountdownSeconds = 5;
};

// Where the ad network draws its test ads, handed to it from above (the game's canvas);
// without one the network plays its ads headless, on its own timers. Every call comes on
// the main thread; the hooks are called back on the main thread too, each at most once.
class IAdSurface {
 public:
  struct PanelHooks {
    std::function<void()> CountdownEnded;
    // The close button (or the back key): the panel is gone.
    std::function<void()> Closed;
  };

  virtual ~IAdSurface() = default;

  virtual void ShowFullscreenPanel(const FullscreenAdPanel& panel, PanelHooks hooks) = 0;
  // Draws (or moves, or relabels) banner `bannerId` at `rect`; shown until hidden or removed.
  virtual void ShowBanner(uint64_t bannerId, const AdRect& rect, const std::string& label) = 0;
  virtual void HideBanner(uint64_t bannerId) = 0;
  virtual void RemoveBanner(uint64_t bannerId) = 0;
};

}  // namespace sdk
