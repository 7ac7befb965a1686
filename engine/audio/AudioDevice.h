#pragma once

#include "engine/core/Result.h"

namespace engine {

class AudioMixer;

// Where the mixed sound goes. The audio system opens one device with its mixer, pumps it
// once a frame on the main thread and closes it before the mixer dies.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Starts pulling from `mixer`, which outlives the device until Close().
  virtual Status Open(AudioMixer& mixer) = 0;
  virtual void Close() = 0;
  // Main thread, once a frame, with the frame's unscaled (real) seconds.
  virtual void Pump(float /*unscaledDeltaTime*/) {}
  virtual const char* Name() const = 0;
};

// Silent device for headless runs: each frame it mixes as many samples as the frame's
// unscaled time holds and drops them, so sounds still end after their length of frame time.
class HeadlessAudioDevice : public AudioDevice {
 public:
  Status Open(AudioMixer& mixer) override;
  void Close() override { _mixer = nullptr; }
  void Pump(float unscaledDeltaTime) override;
  const char* Name() const override { return "headless"; }

 private:
  AudioMixer* _mixer = nullptr;
  double _owed = 0;  // frames of time not mixed yet
};

}  // namespace engine
