/*
 * Forwards vibrations to one device, with a null device standing in when none is open, so calls
 * need no null check.
 */
#include "engine/haptics/HapticsSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/haptics/NullHapticDevice.h"

namespace engine {

HapticsSystem::HapticsSystem(World&) : _device(std::make_unique<NullHapticDevice>()) {}

HapticsSystem::~HapticsSystem() {
  _device->Close();
}

// The new device must not be null. The old one is closed first, so the two are never open together
// through this system.
bool HapticsSystem::UseDevice(std::unique_ptr<HapticDevice> device) {
  _device->Close();
  // Lets the next device log its own first failure.
  _failureLogged = false;
  Status opened = device->Open();
  if (opened) {
    _device = std::move(device);
    return true;
  }
  Log::Info("{}; vibrations are left out", opened.ErrorMessage());
  _device = std::make_unique<NullHapticDevice>();
  return false;
}

void HapticsSystem::Vibrate(float strength, int milliseconds) {
  if (milliseconds <= 0) return;
  Status played = _device->Rumble(std::clamp(strength, 0.0f, 1.0f), milliseconds);
  if (!played && !_failureLogged) {
    _failureLogged = true;
    Log::Warning("{} (further failures of this device are not logged)", played.ErrorMessage());
  }
}

}  // namespace engine
