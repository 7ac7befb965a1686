/*
 * Keeps a table of voices by id and sums the playing ones into one stereo buffer. The control
 * calls and the mixing loop take the same mutex, so a change lands between two buffers and not
 * inside one. An id missing from the table is ignored by the setters and reads as stopped at time
 * 0.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixer::AudioMixer(int outputRate) : _outputRate(outputRate) {}

AudioMixer::VoiceId AudioMixer::CreateVoice() {
  std::lock_guard lock(_mutex);
  VoiceId id = _nextId++;
  _voices[id] = Voice{};
  return id;
}

void AudioMixer::ReleaseVoice(VoiceId id) {
  std::lock_guard lock(_mutex);
  _voices.erase(id);
}

void AudioMixer::Play(VoiceId id, std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
  std::lock_guard lock(_mutex);
  auto it = _voices.find(id);
  if (it == _voices.end()) return;
  Voice& v = it->second;
  // Decided before the move below empties `clip`. An empty clip must not play, since Mix would
  // read a sample that does not exist.
  v.Playing = clip != nullptr && clip->Frames() > 0;
  v.Clip = std::move(clip);
  v.Loop = loop;
  v.Volume = std::clamp(volume, 0.0f, 1.0f);
  v.Position = 0;
}

void AudioMixer::Stop(VoiceId id) {
  std::lock_guard lock(_mutex);
  if (auto it = _voices.find(id); it != _voices.end()) {
    it->second.Playing = false;
    it->second.Position = 0;
  }
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
  std::lock_guard lock(_mutex);
  if (auto it = _voices.find(id); it != _voices.end())
    it->second.Volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
  std::lock_guard lock(_mutex);
  if (auto it = _voices.find(id); it != _voices.end()) it->second.Loop = loop;
}

bool AudioMixer::IsPlaying(VoiceId id) const {
  std::lock_guard lock(_mutex);
  auto it = _voices.find(id);
  return it != _voices.end() && it->second.Playing;
}

double AudioMixer::Time(VoiceId id) const {
  std::lock_guard lock(_mutex);
  auto it = _voices.find(id);
  if (it == _voices.end() || !it->second.Clip) return 0;
  return it->second.Position / it->second.Clip->SampleRate();
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(_mutex);
  _master = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::MasterVolume() const {
  std::lock_guard lock(_mutex);
  return _master;
}

void AudioMixer::Mix(float* out, size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  std::lock_guard lock(_mutex);
  for (auto& [id, v] : _voices) {
    if (!v.Playing || !v.Clip) continue;
    const AudioClip& clip = *v.Clip;
    const double length = static_cast<double>(clip.Frames());
    // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output steps by 0.5, so every
    // second output frame is halfway between two samples.
    const double step = static_cast<double>(clip.SampleRate()) / _outputRate;
    for (size_t f = 0; f < frames; ++f) {
      const size_t i0 = static_cast<size_t>(v.Position);
      const float t = static_cast<float>(v.Position - static_cast<double>(i0));
      // The sample after the last one is the first again when looping, silence otherwise.
      size_t i1 = i0 + 1;
      bool hasNext = i1 < clip.Frames();
      if (!hasNext && v.Loop) i1 = 0, hasNext = true;
      for (int c = 0; c < 2; ++c) {
        float a = clip.Sample(i0, c);
        float b = hasNext ? clip.Sample(i1, c) : 0.0f;
        out[f * 2 + static_cast<size_t>(c)] += (a + (b - a) * t) * v.Volume;
      }
      v.Position += step;
      if (v.Position >= length) {
        if (v.Loop) {
          // Keeps the overshoot so the loop stays in time: in a 100-frame clip, position 100.5
          // becomes 0.5.
          v.Position = std::fmod(v.Position, length);
        } else {
          v.Playing = false;
          // After a natural end Time reports the full clip length, while Stop rewinds it to 0.
          v.Position = length;
          break;
        }
      }
    }
  }
  // Clipping waits until the master volume is applied: two voices at 0.8 sum to 1.6, which a
  // master of 0.5 brings to 0.8 undistorted.
  for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i] * _master, -1.0f, 1.0f);
}

}  // namespace engine
