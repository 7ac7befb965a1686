#pragma once

#include <memory>

#include "engine/haptics/HapticDevice.h"
#include "engine/scene/WorldSystem.h"

namespace engine {

class World;

// The world's vibration. Created on first use by World::System<HapticsSystem>() with the
// NullHapticDevice, so headless runs and tests vibrate nothing and need no platform
// library; the app switches to a real device with UseDevice() (SdlHapticDevice). Main
// thread; dies with the world, closing its device.
class HapticsSystem : public WorldSystem {
 public:
  // The engine's generic vibration (Vibrate() without arguments): a firm half-second buzz.
  static constexpr float GenericStrength = 1.0f;
  static constexpr int GenericMilliseconds = 400;

  explicit HapticsSystem(World& world);
  ~HapticsSystem() override;

  // Closes the current device and opens `device`; when it fails to open, logs why (once
  // per call) and goes on with the null device. Returns whether `device` opened.
  bool UseDevice(std::unique_ptr<HapticDevice> device);
  const HapticDevice& Device() const { return *_device; }

  // One rumble; `strength` is clamped to [0, 1], a duration of 0 or less does nothing.
  // A device that fails to play logs the first failure only.
  void Vibrate(float strength, int milliseconds);
  void Vibrate() { Vibrate(GenericStrength, GenericMilliseconds); }

 private:
  std::unique_ptr<HapticDevice> _device;
  bool _failureLogged = false;
};

}  // namespace engine
