#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "src/audio/AudioConfig.h"
#include "src/core/ObjectPool.h"

namespace engine {
class AudioSource;
}  // namespace engine

namespace Game {

// The game's sound effects, the player's three sound switches and the phone's vibration.
//
// Every sound plays on a pooled AudioSource of its own (copies of the sample source, placed
// under the sample's parent), from its start until it has stopped and at least 0.1 s of real
// time has passed; then the source goes back to the pool. Effects play once at the effect
// volume, music loops at the music volume. At most MaxSources sounds play at once: one more
// cuts the oldest effect short and takes over its source, so a burst of sounds never grows
// the pool (or the mixer's voices) without end. The switches only steer volumes: an effect
// started with effects off still takes its source, at volume 0.
//
// Switches ("SFX", "BGM", "VIBRATE" in engine::Preferences::Instance(), int 1 on, 0 off,
// default 1) start on; LoadSoundSettings reads them (the game flow calls it once at start).
// A write that changes a switch saves the store at once; without a store the switches live
// in memory only.
//
// Life cycle: one per game, on an object of the first scene that survives scene loads (a
// root object is made persistent at Awake). Awake registers Instance, loads the clips named
// by its fields (resource paths of WAV files; the defaults are the shipped sounds), makes
// a sample source when the template names none, and installs the tap sound of the screen
// widgets (UITapSound); OnDestroy undoes Instance and the tap sound. The music operations
// are empty in this game: no music is ever started by them. Main thread only.
class SoundManager : public engine::Component {
  VELMOTH_COMPONENT(SoundManager)
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;

  static constexpr std::string_view KEY_SFX = "SFX";
  static constexpr std::string_view KEY_BGM = "BGM";
  static constexpr std::string_view KEY_VIBRATE = "VIBRATE";
  // The collection buzz: 10 ms at amplitude 30 of the vibrator's 255.
  static constexpr int VibrateMilliseconds = 10;
  static constexpr float VibrateStrength = 30.0f / 255.0f;
  // Sounds playing at once, at most.
  static constexpr size_t MaxSources = 16;
  // Real seconds a sound keeps its source at least, even when its clip is shorter.
  static constexpr float MinSourceSeconds = 0.1f;

  // The clips the effects and music use. A null clip plays nothing (its source still goes
  // through the pool).
  struct Sounds {
    Clip TapButton;
    Clip AddObject;
    Clip ThrowObject;
    Clip LevelComplete;
    std::vector<Clip> Combos;  // by combo level, from the first collection of a chain
    Clip BgmHome;
    std::vector<Clip> BgmGameplay;
  };

  ~SoundManager() override;
  // The manager of the running game, or null while there is none.
  static SoundManager* Instance();

  // "sampleSoundSource" (an AudioSource), "sfxTapButton", "sfxAddObject", "sfxThrowObject",
  // "sfxLevelComplete", "bgmHome" (resource paths), "sfxCombos", "bgmGameplay" (lists).
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // Replaces the clips; before Awake it also keeps Awake from loading the field paths.
  void SetSounds(Sounds sounds);
  const Sounds& GetSounds() const { return _sounds; }

  // Switches. Setting one that changes stores it and saves the store; every write of the
  // effect or music switch applies its volume (1 on, 0 off) to the playing sounds of its
  // kind, and the music switch also raises OnEnableMusic and, when off, stops the music.
  bool IsSfxOn() const { return _isSfxOn; }
  bool IsBgmOn() const { return _isBgmOn; }
  bool IsVibrateOn() const { return _isVibrate; }
  void SetSfxOn(bool on);
  void SetBgmOn(bool on);
  void SetVibrateOn(bool on);
  void ToggleSfx() { SetSfxOn(!_isSfxOn); }
  void ToggleBGM() { SetBgmOn(!_isBgmOn); }
  void ToggleVibrate() { SetVibrateOn(!_isVibrate); }
  // Writes each switch from its key: on when the value is above 0; a missing key reads 1.
  void LoadSoundSettings();
  // Raised with the music switch every time it is written.
  engine::Event<bool> OnEnableMusic;

  // Effects.
  void PlaySfxTapButton();
  void PlaySfxAddedObject();
  void PlaySfxThrowObject();
  // Combo sound `index` (0 for the first collection of a chain): the first for a negative
  // index, the last past the end; nothing without combo sounds.
  void PlaySfxCombo(int index);
  void PlaySfxLevelComplete();

  // Music: the three players do nothing in this game. Pause and resume set the volume of
  // the playing music to 0 and 1 without looking at the switch (callers only pause when
  // music is on).
  void PlayBgmHome() {}
  void PlayBgmGameplay() {}
  void RandomeBGMGameplay() {}
  void StopBGMs();
  void PauseBGMs();
  void ResumeBGMs();
  void StopSFXs();

  // Haptics: the collection buzz, unless vibration is switched off. TestVibration logs
  // "Play Vibrate" and runs the engine's generic vibration, switch or not.
  void PlayVibrate();
  void TestVibration();

  // Plays one sound on a source of its own. Music whose clip already loops on a playing
  // source is left alone; new music stops the other music first.
  void Play(const AudioConfig& config);

  // What plays now: the sources in start order, and the sources waiting in the pool.
  std::vector<engine::AudioSource*> ActiveSources() const;
  size_t PooledSourceCount() const { return _poolSounds ? _poolSounds->Count() : 0; }
  engine::AudioSource* SampleSoundSource() const { return _sampleSoundSource; }
  float SfxVolume() const { return _sfxVolume; }
  float BgmVolume() const { return _bgmVolume; }

 private:
  struct ActiveSound {
    engine::AudioSource* Source;
    engine::ObjectId Id;
    AudioConfig Config;
    engine::RoutineHandle Routine;
  };

  void LoadSoundsFromPaths();
  bool Alive(engine::ObjectId id) const;
  void ForgetDeadSources();
  engine::AudioSource* TakeSource();
  void ReturnSource(engine::ObjectId id);
  void ApplyVolume(bool looping, float volume);
  void StopPlaying(bool looping);
  engine::Routine RoutineReturnSource(engine::ObjectId id);
  void WriteSwitch(std::string_view key, bool on);

  engine::AudioSource* _sampleSoundSource = nullptr;
  std::string _sfxTapButtonPath = "Sounds/tap.wav";
  std::string _sfxAddObjectPath = "Sounds/object_added.wav";
  std::string _sfxThrowObjectPath = "Sounds/object_thrown.wav";
  std::string _sfxLevelCompletePath = "Sounds/level_complete.wav";
  std::vector<std::string> _sfxCombosPaths = {"Sounds/combo_1.wav", "Sounds/combo_2.wav",
                                              "Sounds/combo_3.wav", "Sounds/combo_4.wav",
                                              "Sounds/combo_5.wav"};
  std::string _bgmHomePath;
  std::vector<std::string> _bgmGameplayPaths;

  Sounds _sounds;
  bool _soundsSet = false;
  bool _awoken = false;
  bool _isSfxOn = true;
  bool _isBgmOn = true;
  bool _isVibrate = true;
  float _sfxVolume = 1;
  float _bgmVolume = 1;
  std::optional<ObjectPool<engine::AudioSource>> _poolSounds;
  std::vector<ActiveSound> _activeSources;  // in start order
};

}  // namespace Game
