#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/audio/AudioClip.h"

namespace engine {

// Mixes every playing voice into interleaved stereo float at OutputRate(): each voice is
// resampled (linear), scaled by its volume, summed, scaled by the master volume and clipped
// to [-1, 1]. Voices are made and steered from the main thread; Mix() runs on whatever
// thread the device pulls from. One mutex guards the voices; Mix holds it for one buffer.
class AudioMixer {
 public:
  using VoiceId = uint32_t;

  explicit AudioMixer(int outputRate = 44100);

  int OutputRate() const { return _outputRate; }

  VoiceId CreateVoice();
  void ReleaseVoice(VoiceId id);
  // Starts `clip` from its beginning (restarting a voice that plays). A null clip plays
  // nothing and leaves the voice stopped.
  void Play(VoiceId id, std::shared_ptr<const AudioClip> clip, bool loop, float volume);
  void Stop(VoiceId id);
  void SetVolume(VoiceId id, float volume);  // clamped to [0, 1]
  void SetLoop(VoiceId id, bool loop);
  bool IsPlaying(VoiceId id) const;
  // Playback position in seconds of clip time.
  double Time(VoiceId id) const;

  void SetMasterVolume(float volume);  // clamped to [0, 1]
  float MasterVolume() const;

  // Writes `frames` stereo frames (2 × frames floats) and advances every voice.
  void Mix(float* out, size_t frames);

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> Clip;
    double Position = 0;  // in clip frames
    float Volume = 1;
    bool Loop = false;
    bool Playing = false;
  };

  int _outputRate;
  mutable std::mutex _mutex;
  std::unordered_map<VoiceId, Voice> _voices;
  VoiceId _nextId = 1;
  float _master = 1;
};

}  // namespace engine
