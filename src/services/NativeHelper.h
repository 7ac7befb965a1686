#pragma once

namespace Velmoth::GameOps {

// Calls into the platform for the app services. Display metrics come from the engine's
// screen (the window's display DPI; a headless world's own Dpi), read afresh on every call.
class NativeHelper {
 public:
  // Density-independent units are 1/160 inch, as on Android.
  static constexpr float kDpiPerDensityUnit = 160.0f;

  // Pixels per density-independent unit of the current display: its DPI / 160 (1 on a
  // 160-DPI screen, 0.6 at the desktop's usual 96). For banner sizing; not per frame.
  // Main thread.
  static float GetDeviceNativeScale();
  // Whether the platform closed a full-screen ad by itself; never on this platform.
  static bool IsFullScreenAdNativeClosed() { return false; }
};

}  // namespace Velmoth::GameOps
