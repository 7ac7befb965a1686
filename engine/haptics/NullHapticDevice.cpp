/*
 * Logs only the first rumble through a per-instance flag and reports success for every call.
 */
#include "engine/haptics/NullHapticDevice.h"

#include "engine/core/Log.h"

namespace engine {

Status NullHapticDevice::Rumble(float /*strength*/, int /*milliseconds*/) {
  if (!_told) {
    _told = true;
    Log::Info("Haptics: no vibration device; vibrations are left out");
  }
  return {};
}

}  // namespace engine
