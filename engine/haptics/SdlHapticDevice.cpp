/*
 * Drives one SDL device: Open keeps the first that can be set up for rumble, Rumble plays on it,
 * Close releases it. A held device also stands for one start of the haptic subsystem, so a null
 * _haptic means neither is held.
 */
#include "engine/haptics/SdlHapticDevice.h"

#include <SDL.h>
#include <fmt/format.h>

#include <string>

namespace engine {

Status SdlHapticDevice::Open() {
  // Reopening must first give back the earlier device and its subsystem start.
  Close();
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0)
    return Status::Fail(fmt::format("SDL haptics: cannot start ({})", SDL_GetError()));
  const int count = SDL_NumHaptics();
  std::string reasons;
  for (int i = 0; i < count; ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (haptic == nullptr) {
      reasons += fmt::format("; device {}: {}", i, SDL_GetError());
      continue;
    }
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
      _haptic = haptic;
      return {};
    }
    reasons += fmt::format("; device {} cannot rumble", i);
    SDL_HapticClose(haptic);
  }
  // Close does nothing while _haptic is null, so this start has to be balanced here.
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  return Status::Fail(
      fmt::format("SDL haptics: no device that can rumble ({} found{})", count, reasons));
}

void SdlHapticDevice::Close() {
  if (_haptic == nullptr) return;
  SDL_HapticClose(static_cast<SDL_Haptic*>(_haptic));
  _haptic = nullptr;
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

Status SdlHapticDevice::Rumble(float strength, int milliseconds) {
  if (_haptic == nullptr) return Status::Fail("SDL haptics: no device open");
  // The cast turns -1 into 4294967295, so the duration must not be negative.
  if (SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(_haptic), strength,
                           static_cast<Uint32>(milliseconds)) != 0)
    return Status::Fail(fmt::format("SDL haptics: rumble failed ({})", SDL_GetError()));
  return {};
}

}  // namespace engine
