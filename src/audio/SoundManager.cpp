#include "src/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/haptics/HapticsSystem.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/audio/SoundHooks.h"
#include "src/ui/widgets/UITapSound.h"

namespace Game {

namespace {

SoundManager* gInstance = nullptr;

// A WAV file under the assets by resource path; empty path or a file that fails to load
// (logged) gives no clip, which plays nothing.
SoundManager::Clip LoadClip(const std::string& path) {
  if (path.empty()) return nullptr;
  auto bytes = engine::Resources::LoadBytes(path);
  if (!bytes) {
    engine::Log::Error("SoundManager: {}", bytes.ErrorMessage());
    return nullptr;
  }
  auto clip = engine::AudioClip::FromWav(*bytes, path);
  if (!clip) {
    engine::Log::Error("SoundManager: {}", clip.ErrorMessage());
    return nullptr;
  }
  return *clip;
}

std::vector<SoundManager::Clip> LoadClips(const std::vector<std::string>& paths) {
  std::vector<SoundManager::Clip> clips;
  for (const auto& path : paths) clips.push_back(LoadClip(path));
  return clips;
}

}  // namespace

SoundManager::~SoundManager() {
  if (gInstance == this) gInstance = nullptr;
}

SoundManager* SoundManager::Instance() {
  return gInstance;
}

void SoundManager::Fields(engine::FieldVisitor& v) {
  v.Ref("sampleSoundSource", _sampleSoundSource);
  v.Field("sfxTapButton", _sfxTapButtonPath);
  v.Field("sfxAddObject", _sfxAddObjectPath);
  v.Field("sfxThrowObject", _sfxThrowObjectPath);
  v.Field("sfxLevelComplete", _sfxLevelCompletePath);
  v.Field("sfxCombos", _sfxCombosPaths);
  v.Field("bgmHome", _bgmHomePath);
  v.Field("bgmGameplay", _bgmGameplayPaths);
}

void SoundManager::Awake() {
  if (_awoken) return;
  _awoken = true;
  if (!Object().GetTransform().Parent()) Object().SetPersistent(true);
  gInstance = this;
  if (!_soundsSet) LoadSoundsFromPaths();
  if (_sampleSoundSource == nullptr) {
    // The sample is only ever copied: it stays inactive, so it never plays itself.
    engine::SceneObject* sample = GetWorld().CreateObject("SoundSource", &Object());
    _sampleSoundSource = sample->AddComponent<engine::AudioSource>();
    sample->SetActive(false);
  }
  // The pool copies the sample through the component registry, which must know it even
  // when no template has been read yet.
  engine::RegisterAudioComponents();
  _poolSounds.emplace(_sampleSoundSource);
  UITapSound::Set(SoundHooks::TapButton());
}

void SoundManager::OnDestroy() {
  if (gInstance != this) return;
  gInstance = nullptr;
  UITapSound::Set({});
}

void SoundManager::LoadSoundsFromPaths() {
  _sounds.TapButton = LoadClip(_sfxTapButtonPath);
  _sounds.AddObject = LoadClip(_sfxAddObjectPath);
  _sounds.ThrowObject = LoadClip(_sfxThrowObjectPath);
  _sounds.LevelComplete = LoadClip(_sfxLevelCompletePath);
  _sounds.Combos = LoadClips(_sfxCombosPaths);
  _sounds.BgmHome = LoadClip(_bgmHomePath);
  _sounds.BgmGameplay = LoadClips(_bgmGameplayPaths);
}

void SoundManager::SetSounds(Sounds sounds) {
  _sounds = std::move(sounds);
  _soundsSet = true;
}

// --- switches ---

void SoundManager::WriteSwitch(std::string_view key, bool on) {
  engine::Preferences* prefs = engine::Preferences::Instance();
  if (prefs == nullptr) return;
  prefs->SetInt(key, on ? 1 : 0);
  prefs->SaveOrKeepPending();
}

void SoundManager::SetSfxOn(bool on) {
  if (on != _isSfxOn) {
    _isSfxOn = on;
    WriteSwitch(KEY_SFX, on);
  }
  _sfxVolume = on ? 1.0f : 0.0f;
  ApplyVolume(false, _sfxVolume);
}

void SoundManager::SetBgmOn(bool on) {
  if (on != _isBgmOn) {
    _isBgmOn = on;
    WriteSwitch(KEY_BGM, on);
  }
  _bgmVolume = on ? 1.0f : 0.0f;
  ApplyVolume(true, _bgmVolume);
  OnEnableMusic.Invoke(on);
  if (!on) StopPlaying(true);
}

void SoundManager::SetVibrateOn(bool on) {
  if (on == _isVibrate) return;
  _isVibrate = on;
  WriteSwitch(KEY_VIBRATE, on);
}

void SoundManager::LoadSoundSettings() {
  engine::Preferences* prefs = engine::Preferences::Instance();
  auto read = [prefs](std::string_view key) { return prefs ? prefs->GetInt(key, 1) > 0 : true; };
  SetSfxOn(read(KEY_SFX));
  SetBgmOn(read(KEY_BGM));
  SetVibrateOn(read(KEY_VIBRATE));
}

// --- effects and music ---

void SoundManager::PlaySfxTapButton() {
  Play({AudioConfig::AudioType::SFX, _sounds.TapButton});
}

void SoundManager::PlaySfxAddedObject() {
  Play({AudioConfig::AudioType::SFX, _sounds.AddObject});
}

void SoundManager::PlaySfxThrowObject() {
  Play({AudioConfig::AudioType::SFX, _sounds.ThrowObject});
}

void SoundManager::PlaySfxCombo(int index) {
  if (_sounds.Combos.empty()) return;
  const size_t last = _sounds.Combos.size() - 1;
  const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), last);
  Play({AudioConfig::AudioType::SFX, _sounds.Combos[at]});
}

void SoundManager::PlaySfxLevelComplete() {
  Play({AudioConfig::AudioType::SFX, _sounds.LevelComplete});
}

void SoundManager::StopBGMs() {
  StopPlaying(true);
}

void SoundManager::StopSFXs() {
  StopPlaying(false);
}

void SoundManager::PauseBGMs() {
  ApplyVolume(true, 0);
}

void SoundManager::ResumeBGMs() {
  ApplyVolume(true, 1);
}

void SoundManager::PlayVibrate() {
  if (!_isVibrate) return;
  GetWorld().System<engine::HapticsSystem>().Vibrate(VibrateStrength, VibrateMilliseconds);
}

void SoundManager::TestVibration() {
  engine::Log::Info("Play Vibrate");
  GetWorld().System<engine::HapticsSystem>().Vibrate();
}

// --- sources ---

bool SoundManager::Alive(engine::ObjectId id) const {
  engine::SceneObject* object = GetWorld().FindById(id);
  return object != nullptr && !object->IsDestroyed();
}

// A source whose object went with its parent (a scene unload) is no longer ours to touch.
void SoundManager::ForgetDeadSources() {
  std::erase_if(_activeSources, [this](const ActiveSound& s) {
    if (Alive(s.Id)) return false;
    StopRoutine(s.Routine);
    return true;
  });
}

std::vector<engine::AudioSource*> SoundManager::ActiveSources() const {
  std::vector<engine::AudioSource*> sources;
  for (const auto& s : _activeSources)
    if (Alive(s.Id)) sources.push_back(s.Source);
  return sources;
}

void SoundManager::ApplyVolume(bool looping, float volume) {
  for (const auto& s : ActiveSources())
    if (s->Loop() == looping) s->SetVolume(volume);
}

void SoundManager::StopPlaying(bool looping) {
  for (const auto& s : ActiveSources())
    if (s->Loop() == looping && s->IsPlaying()) s->Stop();
}

engine::AudioSource* SoundManager::TakeSource() {
  ForgetDeadSources();
  if (_activeSources.size() >= MaxSources) {
    // Cut the oldest effect short; music only when nothing but music plays.
    auto victim = std::find_if(_activeSources.begin(), _activeSources.end(),
                               [](const ActiveSound& s) { return !s.Source->Loop(); });
    if (victim == _activeSources.end()) victim = _activeSources.begin();
    engine::AudioSource* source = victim->Source;
    StopRoutine(victim->Routine);
    source->Stop();
    _activeSources.erase(victim);
    return source;
  }
  if (!_poolSounds) {
    engine::Log::Error("SoundManager: a sound before Awake is left out");
    return nullptr;
  }
  engine::AudioSource* source = _poolSounds->Get();
  if (source == nullptr) return nullptr;  // logged by the pool
  // A stored source comes back under the sample's parent (the sample itself may be gone,
  // with a scene: then the source stays where it is).
  if (engine::AudioSource* sample = _poolSounds->Sample()) {
    engine::Transform* parent = sample->GetTransform().Parent();
    if (source->GetTransform().Parent() != parent) (void)source->GetTransform().SetParent(parent);
  }
  return source;
}

void SoundManager::Play(const AudioConfig& config) {
  const bool music = config.Type == AudioConfig::AudioType::BGM;
  if (music) {
    for (const auto& s : ActiveSources())
      if (s->Loop() && s->IsPlaying() && s->Clip() == config.Clip) return;
  }
  engine::AudioSource* source = TakeSource();
  if (source == nullptr) return;
  source->SetClip(config.Clip);
  source->SetLoop(music);
  source->SetVolume(music ? _bgmVolume : _sfxVolume);
  if (music) StopPlaying(true);
  const engine::ObjectId id = source->Object().Id();
  _activeSources.push_back({source, id, config, {}});
  source->Play();
  engine::RoutineHandle routine = StartRoutine(RoutineReturnSource(id));
  if (!routine.IsValid()) {
    // An inactive manager cannot wait for the end: the sound is not played at all.
    ReturnSource(id);
    return;
  }
  for (auto& s : _activeSources)
    if (s.Id == id) s.Routine = routine;
}

engine::Routine SoundManager::RoutineReturnSource(engine::ObjectId id) {
  // Real time: the pause menu stops game time while its buttons still tap.
  co_await engine::RealtimeSeconds(MinSourceSeconds);
  co_await engine::Until([this, id] {
    if (!Alive(id)) return true;
    auto it = std::find_if(_activeSources.begin(), _activeSources.end(),
                           [id](const ActiveSound& s) { return s.Id == id; });
    return it == _activeSources.end() || !it->Source->IsPlaying();
  });
  ReturnSource(id);
}

void SoundManager::ReturnSource(engine::ObjectId id) {
  auto it = std::find_if(_activeSources.begin(), _activeSources.end(),
                         [id](const ActiveSound& s) { return s.Id == id; });
  if (it == _activeSources.end()) return;
  engine::AudioSource* source = it->Source;
  _activeSources.erase(it);
  if (!Alive(id)) return;
  source->Stop();
  source->SetClip(nullptr);
  _poolSounds->Store(source);
}

}  // namespace Game
