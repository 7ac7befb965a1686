/*
 * Owns the mixer and the device that drains it, passing on real time each frame. The mixer
 * outlives a change of device, so voices keep their clips and positions.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Log.h"

namespace engine {

AudioSystem::AudioSystem(World&) : _device(std::make_unique<HeadlessAudioDevice>()) {
  (void)_device->Open(_mixer);  // the headless device always opens
}

AudioSystem::~AudioSystem() {
  _device->Close();
}

bool AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
  // The old device stops pulling before the new one opens, so two never advance the same voices.
  _device->Close();
  Status opened = device->Open(_mixer);
  if (opened) {
    _device = std::move(device);
    return true;
  }
  Log::Warning("{}; sound goes on silently", opened.ErrorMessage());
  _device = std::make_unique<HeadlessAudioDevice>();
  (void)_device->Open(_mixer);  // the headless device always opens
  return false;
}

void AudioSystem::OnTweens(float, float unscaledDeltaTime) {
  _device->Pump(unscaledDeltaTime);
}

}  // namespace engine
