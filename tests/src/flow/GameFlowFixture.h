#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "src/flow/FirstScene.h"
#include "src/flow/FlowComponents.h"
#include "src/flow/GameFlow.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GameplayController.h"
#include "src/ui/SceneDirector.h"
#include "tests/src/flow/ScriptedFlowScreens.h"
#include "tests/src/flow/ScriptedMainApp.h"
#include "tests/support/ScriptedAdManager.h"
#include "tests/support/ScriptedGameplayEvents.h"
#include "tests/support/WorldFixture.h"

namespace flow_test {

// A screen that shows coins and boosters: it hears the profile's broadcasts.
class RecordingProfileListener : public Game::IProfileListener {
 public:
  void OnCoinChanged(int newCoin) override { coins.push_back(newCoin); }
  void OnBoosterChanged(Game::ResourceID type, int newCount) override {
    boosters.emplace_back(type, newCount);
  }
  std::vector<int> coins;
  std::vector<std::pair<Game::ResourceID, int>> boosters;
};

// The first scene in a headless world of the game's screen size with the game flow over it:
// a preferences file of the test's own, the scripted host, ad manager (nothing loaded),
// events and screens. The app-open ad unit is "open-unit".
class GameFlowFixture : public testing_support::WorldFixture {
 protected:
  static constexpr const char* OpenUnit = "open-unit";

  GameFlowFixture() {
    Game::RegisterFlowComponents();
    world.SetScreenSize(1080, 1920);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-gameflow-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
    auto loaded = Game::FirstScene::Load(world);
    if (loaded)
      scene = *loaded;
    else
      ADD_FAILURE() << loaded.ErrorMessage();
  }
  ~GameFlowFixture() override {
    EndFlow();
    // The flow silences the process-wide log; later tests of this program expect it on.
    engine::Log::SetEnabled(true);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path PrefsFile() const { return folder / "prefs.sqlite"; }

  Game::GameFlow::Setup MakeSetup() {
    Game::GameFlow::Setup setup;
    setup.Scene = scene;
    setup.Screens = &screens;
    setup.App = &app;
    setup.Ads = withAds ? &ads : nullptr;
    setup.Events = &events;
    setup.PrefsFile = prefsFile.empty() ? PrefsFile() : prefsFile;
    setup.AppOpenAdUnitId = OpenUnit;
    setup.StartLevel = startLevel;
    setup.EnableCheat = enableCheat;
    setup.AppOpenAd = appOpenAd;
    setup.Now = [this] { return unixNow; };
    setup.RequestWebDate = [this] { ++webDateRequests; };
    return setup;
  }
  // Makes the flow; the engine starts it with the next frame.
  void MakeFlow() {
    auto made = Game::GameFlow::Create(world, MakeSetup());
    ASSERT_TRUE(made) << made.ErrorMessage();
    flow = made.Value();
  }
  void EndFlow() {
    if (!flow) return;
    world.DestroyImmediate(&flow->Object());
    flow = nullptr;
    RunFrame();
  }
  bool InState(Game::GameFlow::GameState state) const { return flow->CurrentState() == state; }
  bool StepUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      RunFrame();
    }
    return done();
  }
  // Makes the flow and runs it until the home state has been entered and its fade is over
  // (the screens take touches again).
  void BootHome() {
    MakeFlow();
    ASSERT_TRUE(StepUntil([&] { return InState(Game::GameFlow::GameState::Home); }, 2400));
    ASSERT_TRUE(StepUntil([&] { return !scene.Director->IsRunningTransition(); }));
  }
  // Boots home, then plays the current level: the gameplay state with its controller.
  void BootToGameplay() {
    BootHome();
    screens.Play();
    ASSERT_TRUE(StepUntil([&] { return InState(Game::GameFlow::GameState::Gameplay); }));
    ASSERT_NE(flow->Controller(), nullptr);
  }
  Game::PlayerProfile& Profile() { return *flow->Profile(); }
  // Play reports a won level, as the controller does after its bonus stars.
  void Win(int level, int stars) {
    Game::LevelData played;
    played.Index = level;
    flow->Controller()->OnLevelCompleted(played, stars);
  }
  int Calls(const std::vector<std::string>& calls, const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::filesystem::path folder;
  std::filesystem::path prefsFile;
  Game::FirstScene scene;
  ScriptedFlowScreens screens;
  ScriptedMainApp app;
  testing_support::ScriptedAdManager ads;
  testing_support::ScriptedGameplayEvents events;
  bool withAds = true;
  bool enableCheat = false;
  bool appOpenAd = true;
  std::optional<int> startLevel;
  int64_t unixNow = 100000;
  // Requests for the web date the flow made.
  int webDateRequests = 0;
  Game::GameFlow* flow = nullptr;
};

}  // namespace flow_test
