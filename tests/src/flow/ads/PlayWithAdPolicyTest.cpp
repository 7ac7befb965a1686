/*
 * Runs the real play controller with the ad policy plugged in as its ads service, and checks how
 * ads interrupt play and how the banner moves the play screen's border. The fixture puts the rig,
 * the economy, the object factory and the controller into one world, and time passes there only as
 * frames are run. The first test goes from a pause or a loss through the loading screen and the ad
 * to the moment play goes on. The second moves a scripted banner and reads the border's height
 * back from the controller's screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/canvas/RectTransform.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "src/core/C.h"
#include "src/flow/ObjectFactory.h"
#include "src/flow/ads/AdPlacementPolicy.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/gameplay/GameplayController.h"
#include "src/levels/LevelData.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PlayScreenComponents.h"
#include "src/screens/PlayUI.h"
#include "src/screens/QuitUI.h"
#include "src/ui/UIManager.h"
#include "tests/src/flow/ads/AdsRig.h"
#include "tests/src/gameplay/CatalogueFixture.h"
#include "tests/support/ScriptedBoosterOffer.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace {

using Strings = std::vector<std::string>;

// The play controller as the game flow makes it, with the ad policy (over the scripted ad
// manager) as its ads.
class PlayWithAdPolicyTest : public gameplay_test::CatalogueFixture {
 protected:
  // Members are initialised in the order of their declaration, so `rig` must stay declared ahead
  // of `economy` and `offer`, which take its profile.
  PlayWithAdPolicyTest()
      : CatalogueFixture(gameplay_test::FirstTwelve),
        rig(world),
        economy(*rig.profile),
        factory(catalogue, poolNode->GetTransform()),
        offer(rig.profile.get()) {
    Game::RegisterPlayScreenComponents();
    factory.SetupFactory();
    auto cam = engine::Resources::InstantiateTemplate("Gameplay/GameplayCamera", nullptr, &world);
    // A template that fails to load leaves `camera` null; SetUp turns that into a fatal failure,
    // which a constructor cannot do.
    if (cam) camera = (*cam)->GetComponent<engine::Camera>();
    controller = world.CreateObject("GameplayController")->AddComponent<Game::GameplayController>();
    Game::GameplayServices services;
    services.Profile = rig.profile.get();
    services.Economy = &economy;
    services.Ads = rig.policy.get();
    services.Events = &events;
    services.BoosterOffer = &offer;
    controller->Setup(camera, &factory, Game::GameMode::SevenSlot, services);
    // Going home is only counted here, which lets a test tell one call from two.
    controller->OnHome = [this] { ++homes; };
  }
  ~PlayWithAdPolicyTest() override {
    // The border is left first, so that no banner listener still points at the controller's screen
    // when that goes. The final frame runs while the services are alive, since members are
    // destroyed only after this body.
    rig.policy->ExitGameplayAdBorder();
    if (controller->Screen()) controller->Exit();
    rig.manager->ReleaseAllUIInstances();
    RunFrame();
  }
  void SetUp() override {
    CatalogueFixture::SetUp();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(controller->Screen(), nullptr);
  }

  void LoadLevel() {
    Game::LevelData level;
    // The first test looks for this index in the recorded "TrackGameStart(6, ...)" lines, so the
    // two must change together.
    level.Index = 6;
    for (int i = 0; i < 2; ++i) level.Board.push_back(catalogue.GetTemplateIDByIndex(i));
    level.Duration = 0;
    controller->LoadLevel(level, "home");
    RunSeconds(2.0f);
  }
  template <class T>
  T* Shown(const char* name) const {
    engine::SceneObject* o = rig.manager->GetLoadedUI(name);
    // Null stands for a screen that is missing, hidden, of another type or already closing, so a
    // screen on its way out does not count as shown.
    T* screen = o && o->ActiveInHierarchy() ? o->GetComponent<T>() : nullptr;
    return screen && !screen->IsClosing() ? screen : nullptr;
  }
  float BorderY() const { return controller->Screen()->AdBorder()->AnchoredPosition.y; }

  ads_test::AdsRig rig;
  Game::EconomyRules economy;
  Game::ObjectFactory factory;
  testing_support::ScriptedGameplayEvents events;
  testing_support::ScriptedBoosterOffer offer;
  engine::Camera* camera = nullptr;
  Game::GameplayController* controller = nullptr;
  int homes = 0;
};

TEST_F(PlayWithAdPolicyTest, PlaysPointsAtLevel5ShowTheLoadingScreenThenTheAdAndGoOnOnceAfterIt) {
  // The level is set to the condition's own value, so the test covers the boundary itself.
  rig.profile->SetCurrentLevel(Game::C::AdsConfig::AdsGameOverCondition);
  LoadLevel();
  int homesBefore = 0;
  size_t callsBefore = 0;
  // How often the attempt was loaded again from `source` since the row began.
  auto starts = [&](const char* source) {
    // `source` is copied because the parameter is gone once `starts` returns; the rest refers to
    // locals of the test, which outlive the rows.
    return [&, source] {
      const std::string line = std::string("TrackGameStart(6, ") + source + ")";
      int n = 0;
      for (size_t i = callsBefore; i < events.calls.size(); ++i) n += events.calls[i] == line;
      return n;
    };
  };
  struct Row {
    const char* name;
    // An ASSERT in one of these lambdas leaves only the lambda; the loop below still runs on with
    // the row.
    std::function<void()> reach;  // from a running attempt to the point's action
    const char* placement;
    std::function<int()> wentOn;  // how often play went on
  };
  const std::vector<Row> rows = {
      {"pause, home",
       [&] {
         controller->OnPauseTouched();
         RunSeconds(0.5f);
         ASSERT_NE(Shown<Game::PauseUI>(Game::PauseUI::Name), nullptr);
         Shown<Game::PauseUI>(Game::PauseUI::Name)->TouchedHome();
       },
       "intersitial_pause", [&] { return homes - homesBefore; }},
      {"pause, restart confirmed",
       [&] {
         controller->OnPauseTouched();
         RunSeconds(0.5f);
         ASSERT_NE(Shown<Game::PauseUI>(Game::PauseUI::Name), nullptr);
         Shown<Game::PauseUI>(Game::PauseUI::Name)->TouchedRestart();
         RunSeconds(0.5f);
         ASSERT_NE(Shown<Game::QuitUI>(Game::QuitUI::Name), nullptr);
         Shown<Game::QuitUI>(Game::QuitUI::Name)->TouchedYes();
       },
       "intersitial_pause", starts("restart")},
      {"game over, close",
       [&] {
         controller->GameOver(Game::TypeLose::TimerUp);
         RunSeconds(0.5f);
         auto* over = Shown<Game::GameOverUI>(Game::GameOverUI::Name);
         ASSERT_NE(over, nullptr);
         over->TouchedClose();  // from the reason to the offer
         // Waits 0.1 s past the step interval, so the second close comes after the change of step.
         RunSeconds(Game::GameOverUI::StepInterval + 0.1f);
         over->TouchedClose();
       },
       "intersitial_game_over", starts("game_over")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Running frames does not move the policy's clock, so it is set forward by hand: the ad of one
    // row lies at least 1000 seconds before the next.
    rig.now += 1000;
    rig.ads.LoadInterstitial();
    // Drops what loading the interstitial recorded, so the emptiness check below sees this row's
    // calls only.
    rig.TakeCalls();
    homesBefore = homes;
    callsBefore = events.calls.size();
    row.reach();
    RunSeconds(0.5f);  // the screen's hide, then its action

    ASSERT_NE(rig.LoadingScreen(), nullptr);
    EXPECT_TRUE(rig.TakeCalls().empty()) << "the ad waits for the loading screen";
    // Part of the delay may have passed in the half second above, so a whole delay from here is
    // enough to reach the ad.
    RunSeconds(Game::AdPlacementPolicy::PrepareAdDelay);
    EXPECT_EQ(rig.TakeCalls(),
              Strings{"ShowInterstitial(" + std::string(row.placement) + ", preload)"});
    RunSeconds(1.0f);
    EXPECT_EQ(row.wentOn(), 0) << "play goes on only once the ad has closed";
    // The ad reports its close twice, the second time with other arguments, and play must still go
    // on just once.
    rig.ads.Close(true);
    rig.ads.Close(true, -1, true);
    RunSeconds(1.0f);
    EXPECT_EQ(row.wentOn(), 1);
    // Gives the reloaded attempt time to settle, since the next row starts from it.
    RunSeconds(2.0f);
  }
}

TEST_F(PlayWithAdPolicyTest, TheBorderFollowsTheBannerInGameAreaUnitsOnlyWhilePlayIsEntered) {
  LoadLevel();
  // Half-size screen: 60 pixels of banner are 120 game-area units, and the border sits
  // PlayUI::AdBorderMargin above them.
  rig.ads.bannerPosition = {0, 60};
  // The banner is placed before entering, so entering must itself apply the current position
  // rather than wait for an update.
  rig.policy->EnterGameplayAdBorder(*controller);
  EXPECT_FLOAT_EQ(BorderY(), 120 + Game::PlayUI::AdBorderMargin);
  EXPECT_EQ(rig.ads.BannerConfigListeners(), 1u);

  rig.ads.bannerPosition = {0, 90};
  // The border moves by the listener alone here, without entering again: 90 pixels become 180
  // units plus the margin.
  rig.ads.UpdateBannerConfigs();
  EXPECT_FLOAT_EQ(BorderY(), 180 + Game::PlayUI::AdBorderMargin);

  rig.ads.bannerPosition = {0, 0};
  rig.ads.UpdateBannerConfigs();
  EXPECT_FLOAT_EQ(BorderY(), 0) << "no banner: the border rests at the bottom";

  rig.policy->EnterGameplayAdBorder(*controller);
  EXPECT_EQ(rig.ads.BannerConfigListeners(), 1u) << "entering again does not subscribe twice";
  rig.policy->ExitGameplayAdBorder();
  EXPECT_EQ(rig.ads.BannerConfigListeners(), 0u);
  // The border already rests at 0, so a listener left behind would show up as 120 plus the margin.
  rig.ads.bannerPosition = {0, 60};
  rig.ads.UpdateBannerConfigs();
  EXPECT_FLOAT_EQ(BorderY(), 0);
}

}  // namespace
