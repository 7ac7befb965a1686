#pragma once

#include <cstdint>

#include "engine/audio/AudioDevice.h"

namespace engine {

// The SDL2 audio backend: opens the default output as 32-bit float stereo at the mixer's
// rate (SDL converts if the hardware differs) and mixes in SDL's audio thread callback.
// SDL_AUDIODRIVER picks the driver; "disk" with SDL_DISKAUDIOFILE writes the output to a
// file, which tests read back.
class SdlAudioDevice : public AudioDevice {
 public:
  explicit SdlAudioDevice(int bufferFrames = 512) : _bufferFrames(bufferFrames) {}
  ~SdlAudioDevice() override { Close(); }
  Status Open(AudioMixer& mixer) override;
  void Close() override;
  const char* Name() const override { return "sdl"; }

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);

  int _bufferFrames;
  uint32_t _device = 0;
  AudioMixer* _mixer = nullptr;
};

}  // namespace engine
