/*
 * Steers one mixer voice, which is created when first needed and kept until the source is
 * destroyed. Until then the setters only store their values, and Play hands them over together
 * with the clip.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"

namespace engine {

AudioSource::~AudioSource() {
  if (_mixer) _mixer->ReleaseVoice(_voice);
}

AudioMixer* AudioSource::EnsureVoice() {
  if (!_mixer) {
    _mixer = &GetWorld().System<AudioSystem>().Mixer();
    _voice = _mixer->CreateVoice();
  }
  return _mixer;
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  if (_mixer) _mixer->SetLoop(_voice, loop);
}

void AudioSource::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  if (_mixer) _mixer->SetVolume(_voice, _volume);
}

void AudioSource::Play() {
  EnsureVoice()->Play(_voice, _clip, _loop, _volume);
}

void AudioSource::Stop() {
  if (_mixer) _mixer->Stop(_voice);
}

bool AudioSource::IsPlaying() const {
  return _mixer && _mixer->IsPlaying(_voice);
}

float AudioSource::Time() const {
  return _mixer ? static_cast<float>(_mixer->Time(_voice)) : 0.0f;
}

void AudioSource::Fields(FieldVisitor& v) {
  v.Field("loop", _loop);
  v.Field("volume", _volume);
  v.Field("playOnAwake", _playOnAwake);
}

void AudioSource::Awake() {
  // Fields exposes _volume directly, past the clamp in SetVolume, so the range is restored before
  // the first Play.
  _volume = std::clamp(_volume, 0.0f, 1.0f);
  EnsureVoice();
  if (_playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  if (_mixer) _mixer->ReleaseVoice(_voice);
  // A null mixer tells the destructor that the voice is already released.
  _mixer = nullptr;
}

}  // namespace engine
