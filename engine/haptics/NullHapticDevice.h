#pragma once

#include "engine/haptics/HapticDevice.h"

namespace engine {

// The device of headless runs and of machines without a vibration motor: every rumble is
// dropped. The first one says so in the log, once for the life of the device, so a game
// that vibrates on every collection does not fill the log.
class NullHapticDevice : public HapticDevice {
 public:
  Status Open() override { return {}; }
  void Close() override {}
  Status Rumble(float strength, int milliseconds) override;
  const char* Name() const override { return "none"; }

 private:
  bool _told = false;
};

}  // namespace engine
