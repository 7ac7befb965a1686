#pragma once

#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/WorldSystem.h"

namespace engine {

class World;

// The world's sound: one mixer and the device it plays on. Created on first use by
// World::System<AudioSystem>() (the first AudioSource does so) with the silent headless
// device; the app switches to a real one with UseDevice(). Pumps the device once a frame at
// the tween step with the frame's unscaled time; dies with the world, after every source.
class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  AudioMixer& Mixer() { return _mixer; }
  // Closes the current device and opens `device`; when it fails to open, logs why and
  // goes on with the headless device. Returns whether `device` opened.
  bool UseDevice(std::unique_ptr<AudioDevice> device);
  const AudioDevice& Device() const { return *_device; }

  void OnTweens(float deltaTime, float unscaledDeltaTime) override;

 private:
  AudioMixer _mixer;
  std::unique_ptr<AudioDevice> _device;
};

}  // namespace engine
