#pragma once

#include "engine/core/Result.h"

namespace engine {

// Something that can shake the device in the player's hand. The haptics system opens one
// device, asks it for rumbles on the main thread and closes it when it is replaced or the
// world dies.
class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  virtual Status Open() = 0;
  virtual void Close() = 0;
  // One rumble of `strength` (0..1) lasting `milliseconds`; a rumble still going is cut
  // short. Fails when the device could not play it.
  virtual Status Rumble(float strength, int milliseconds) = 0;
  virtual const char* Name() const = 0;
};

}  // namespace engine
