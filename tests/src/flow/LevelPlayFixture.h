#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/Camera.h"
#include "engine/canvas/RectTransform.h"
#include "engine/haptics/HapticDevice.h"
#include "engine/haptics/HapticsSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "src/audio/SoundManager.h"
#include "src/flow/FirstScene.h"
#include "src/flow/FlowComponents.h"
#include "src/flow/LevelPlayFlow.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/PlayerController.h"
#include "src/ui/UIManager.h"
#include "tests/support/ScriptedAdPlacements.h"
#include "tests/support/ScriptedBoosterOffer.h"
#include "tests/support/ScriptedGameplayEvents.h"
#include "tests/support/WorldFixture.h"

namespace flow_test {

// An audio device that listens instead of playing: each frame it mixes the frame's samples
// and notes which sounds were in them. The sounds it can tell apart are the fixture's own
// clips (SoundBits): each holds one level, a different power of two over 64, so whatever
// plays together sums to a number whose bits name the clips. The clips are made at the
// mixer's rate, so no resampling blurs a level.
class RecordingAudioDevice : public engine::AudioDevice {
 public:
  engine::Status Open(engine::AudioMixer& mixer) override {
    _mixer = &mixer;
    return {};
  }
  void Close() override { _mixer = nullptr; }
  void Pump(float unscaledDeltaTime) override {
    if (!_mixer) return;
    _owed += static_cast<double>(unscaledDeltaTime) * _mixer->OutputRate();
    const auto frames = static_cast<size_t>(_owed);
    _owed -= static_cast<double>(frames);
    std::vector<float> out(frames * 2);
    _mixer->Mix(out.data(), frames);
    for (size_t i = 0; i < frames; ++i) _heard |= static_cast<int>(std::lround(out[2 * i] * 64));
  }
  const char* Name() const override { return "recording"; }

  // The bits of every sound heard since the last Take, and forgets them.
  int Take() {
    const int heard = _heard;
    _heard = 0;
    return heard;
  }

 private:
  engine::AudioMixer* _mixer = nullptr;
  double _owed = 0;
  int _heard = 0;
};

// A haptic device that counts the rumbles asked of it.
class RecordingHapticDevice : public engine::HapticDevice {
 public:
  engine::Status Open() override { return {}; }
  void Close() override {}
  engine::Status Rumble(float, int milliseconds) override {
    rumbles.push_back(milliseconds);
    return {};
  }
  const char* Name() const override { return "recording"; }
  std::vector<int> rumbles;
};

// The sounds the recording device tells apart.
enum SoundBits { Tap = 1, Added = 2, Throw = 4, Combo = 8, LevelComplete = 16 };

// The first scene (FirstScene) in a headless world of the game's screen size, with the
// level play flow over it (a preferences file of the test's own, scripted ads, events and
// booster offer) and, when asked, the recording devices and clips on the sound manager.
class LevelPlayFixture : public testing_support::WorldFixture {
 protected:
  LevelPlayFixture() {
    Game::RegisterFlowComponents();
    world.SetScreenSize(1080, 1920);
    std::string pattern = (std::filesystem::temp_directory_path() / "velmoth-flow-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
    auto loaded = Game::FirstScene::Load(world);
    if (loaded)
      scene = *loaded;
    else
      ADD_FAILURE() << loaded.ErrorMessage();
    ads.interstitialLoaded = false;
    ads.rewardedLoaded = false;
  }
  ~LevelPlayFixture() override {
    flow.reset();
    RunFrame();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path PrefsFile() const { return folder / "prefs.sqlite"; }

  // Makes and starts the flow.
  void StartFlow() {
    ASSERT_NE(scene.Manager, nullptr);
    Game::LevelPlayFlow::Options options;
    options.PrefsFile = PrefsFile();
    flow = std::make_unique<Game::LevelPlayFlow>(
        world, scene, Game::LevelPlayFlow::Services{&ads, &events, &offer}, options);
    auto started = flow->Start();
    ASSERT_TRUE(started) << started.ErrorMessage();
  }
  // Plays level `n` and lets its pile fall for `settle` seconds.
  void Play(int n, float settle = 3.0f) {
    auto played = flow->Play(n);
    ASSERT_TRUE(played) << played.ErrorMessage();
    RunSeconds(settle);
  }

  // Recording devices on the world's sound and haptics, and the fixture's clips on the
  // sound manager.
  void ListenToTheScene() {
    auto owned = std::make_unique<RecordingAudioDevice>();
    audio = owned.get();
    ASSERT_TRUE(world.System<engine::AudioSystem>().UseDevice(std::move(owned)));
    auto ownedHaptic = std::make_unique<RecordingHapticDevice>();
    haptic = ownedHaptic.get();
    ASSERT_TRUE(world.System<engine::HapticsSystem>().UseDevice(std::move(ownedHaptic)));
    const int rate = world.System<engine::AudioSystem>().Mixer().OutputRate();
    auto clip = [rate](int bit) {
      return std::make_shared<const engine::AudioClip>(
          std::vector<float>(static_cast<size_t>(rate / 20), static_cast<float>(bit) / 64.0f), rate,
          1);
    };
    Game::SoundManager::Sounds sounds;
    sounds.TapButton = clip(Tap);
    sounds.AddObject = clip(Added);
    sounds.ThrowObject = clip(Throw);
    sounds.LevelComplete = clip(LevelComplete);
    sounds.Combos = {clip(Combo), clip(Combo), clip(Combo)};
    scene.Sound->SetSounds(std::move(sounds));
  }

  Game::GameplayController* Controller() const { return flow->Controller(); }

  // A screen point where `obj` is the first touchable thing under the finger.
  std::optional<engine::Vector2> VisiblePoint(Game::GObject* obj) const {
    const engine::Aabb b = obj->Bounds();
    if (b.IsEmpty()) return std::nullopt;
    const engine::Vector3 c = b.Center();
    const engine::Vector3 h = b.Size() * 0.3f;
    const engine::Vector3 samples[] = {c,
                                       {c.x - h.x, c.y, c.z},
                                       {c.x + h.x, c.y, c.z},
                                       {c.x, c.y, c.z - h.z},
                                       {c.x, c.y, c.z + h.z}};
    for (const engine::Vector3& s : samples) {
      engine::Vector2 p(scene.GameplayCamera->WorldToScreenPoint(s));
      if (Controller()->Player()->ObjectUnder(p) == obj) return p;
    }
    return std::nullopt;
  }
  // A visible board object of `id` (any identifier when empty), or null.
  Game::GObject* Visible(const std::string& id = {}) const {
    for (Game::GObject* o : Controller()->Board()->Objects())
      if ((id.empty() || o->ID == id) && VisiblePoint(o)) return o;
    return nullptr;
  }
  // Touches the object and lifts the finger, as a player picks it.
  void Touch(engine::Vector2 p) {
    input.Down(p);
    RunFrame();
    input.Up(p);
    RunFrame();
  }
  // Nothing flying to the holder, no collection running.
  bool Idle() const {
    if (Controller()->PicksUnderWay() > 0) return false;
    for (Game::GObject* o : Controller()->Holder()->GetHolderObjects())
      if (o->IsAnimation) return false;
    return true;
  }
  bool StepUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      RunFrame();
    }
    return done();
  }
  // The screen-pixel centre of the UI element at `path` under the screen `name`.
  std::optional<engine::Vector2> ButtonPoint(const char* name, const std::string& path) const {
    engine::SceneObject* root = scene.Manager->GetLoadedUI(name);
    if (!root) return std::nullopt;
    engine::Transform* t = root->GetTransform().Find(path);
    if (!t) return std::nullopt;
    engine::ScreenRect r =
        scene.Manager->GetScreenRect(t->Object().GetComponent<engine::RectTransform>());
    return engine::Vector2{r.X + r.Width / 2, r.Y + r.Height / 2};
  }

  std::filesystem::path folder;
  Game::FirstScene scene;
  testing_support::ScriptedAdPlacements ads;
  testing_support::ScriptedGameplayEvents events;
  testing_support::ScriptedBoosterOffer offer;
  std::unique_ptr<Game::LevelPlayFlow> flow;
  engine::InputSimulator input{world};
  RecordingAudioDevice* audio = nullptr;
  RecordingHapticDevice* haptic = nullptr;
};

}  // namespace flow_test
