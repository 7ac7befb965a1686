#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays one clip at a time through the world's AudioSystem. Volume and loop apply at once,
// also to a sound that is playing. Disabling or destroying the source stops its sound.
// Main thread. Fields: "loop", "volume" (0..1), "playOnAwake".
class AudioSource : public Component {
  VELMOTH_COMPONENT(AudioSource)
 public:
  ~AudioSource() override;

  void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }
  const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
  bool Loop() const { return _loop; }
  void SetLoop(bool loop);
  float Volume() const { return _volume; }
  void SetVolume(float volume);
  bool PlayOnAwake() const { return _playOnAwake; }
  void SetPlayOnAwake(bool value) { _playOnAwake = value; }

  // Starts the clip from its beginning; without a clip nothing plays.
  void Play();
  void Stop();
  // True from Play until the clip ends (never, when looping) or Stop.
  bool IsPlaying() const;
  // Seconds into the clip.
  float Time() const;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioMixer* EnsureVoice();

  std::shared_ptr<const AudioClip> _clip;
  bool _loop = false;
  float _volume = 1;
  bool _playOnAwake = false;
  AudioMixer* _mixer = nullptr;
  AudioMixer::VoiceId _voice = 0;
};

}  // namespace engine
