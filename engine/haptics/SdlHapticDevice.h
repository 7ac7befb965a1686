#pragma once

#include "engine/haptics/HapticDevice.h"

namespace engine {

// The SDL2 haptics backend: the first haptic device SDL finds that can rumble (on Android
// the phone's vibrator, on a desktop a game pad with motors). Open fails, with SDL's
// reason, when the haptic subsystem cannot start or no such device is attached; it then
// leaves SDL as it found it, so headless runs and machines without devices go on
// unharmed with the null device.
class SdlHapticDevice : public HapticDevice {
 public:
  SdlHapticDevice() = default;
  ~SdlHapticDevice() override { Close(); }
  SdlHapticDevice(const SdlHapticDevice&) = delete;
  SdlHapticDevice& operator=(const SdlHapticDevice&) = delete;

  Status Open() override;
  void Close() override;
  Status Rumble(float strength, int milliseconds) override;
  const char* Name() const override { return "sdl"; }

 private:
  void* _haptic = nullptr;  // SDL_Haptic*, kept opaque so no SDL header leaks out
};

}  // namespace engine
