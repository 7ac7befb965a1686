#include <gtest/gtest.h>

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
#include "src/screens/PauseUI.h"
#include "src/screens/PlayScreenComponents.h"
#include "src/screens/PlayUI.h"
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
  PlayWithAdPolicyTest()
      : CatalogueFixture(gameplay_test::FirstTwelve),
        rig(world),
        economy(*rig.profile),
        factory(catalogue, poolNode->GetTransform()),
        offer(rig.profile.get()) {
    Game::RegisterPlayScreenComponents();
    factory.SetupFactory();
    auto cam = engine::Resources::InstantiateTemplate("Gameplay/GameplayCamera", nullptr, &world);
    if (cam) camera = (*cam)->GetComponent<engine::Camera>();
    controller = world.CreateObject("GameplayController")->AddComponent<Game::GameplayController>();
    Game::GameplayServices services;
    services.Profile = rig.profile.get();
    services.Economy = &economy;
    services.Ads = rig.policy.get();
    services.Events = &events;
    services.BoosterOffer = &offer;
    controller->Setup(camera, &factory, Game::GameMode::SevenSlot, services);
    controller->OnHome = [this] { ++homes; };
  }
  ~PlayWithAdPolicyTest() override {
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
    level.Index = 6;
    for (int i = 0; i < 2; ++i) level.Board.push_back(catalogue.GetTemplateIDByIndex(i));
    level.Duration = 0;
    controller->LoadLevel(level, "home");
    RunSeconds(2.0f);
  }
  Game::PauseUI* Pause() const {
    engine::SceneObject* o = rig.manager->GetLoadedUI(Game::PauseUI::Name);
    return o && o->ActiveInHierarchy() ? o->GetComponent<Game::PauseUI>() : nullptr;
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

TEST_F(PlayWithAdPolicyTest,
       PauseHomeAtLevel5ShowsTheLoadingScreenThenTheAdAndGoesHomeOnceAfterIt) {
  rig.profile->SetCurrentLevel(Game::C::AdsConfig::AdsGameOverCondition);
  LoadLevel();
  rig.ads.LoadInterstitial();
  rig.TakeCalls();
  controller->OnPauseTouched();
  RunSeconds(0.5f);
  Game::PauseUI* pause = Pause();
  ASSERT_NE(pause, nullptr);
  pause->TouchedHome();
  RunSeconds(0.5f);  // the pause screen's hide, then its action

  ASSERT_NE(rig.LoadingScreen(), nullptr);
  EXPECT_TRUE(rig.TakeCalls().empty()) << "the ad waits for the loading screen";
  RunSeconds(Game::AdPlacementPolicy::PrepareAdDelay);
  EXPECT_EQ(rig.TakeCalls(), Strings{"ShowInterstitial(intersitial_pause, preload)"});
  EXPECT_EQ(homes, 0) << "home only once the ad has closed";
  rig.ads.Close(true);
  rig.ads.Close(true, -1, true);
  EXPECT_EQ(homes, 1);
}

TEST_F(PlayWithAdPolicyTest, TheBorderFollowsTheBannerInGameAreaUnitsOnlyWhilePlayIsEntered) {
  LoadLevel();
  // Half-size screen: 60 pixels of banner are 120 game-area units, and the border sits
  // PlayUI::AdBorderMargin above them.
  rig.ads.bannerPosition = {0, 60};
  rig.policy->EnterGameplayAdBorder(*controller);
  EXPECT_FLOAT_EQ(BorderY(), 120 + Game::PlayUI::AdBorderMargin);
  EXPECT_EQ(rig.ads.BannerConfigListeners(), 1u);

  rig.ads.bannerPosition = {0, 90};
  rig.ads.UpdateBannerConfigs();
  EXPECT_FLOAT_EQ(BorderY(), 180 + Game::PlayUI::AdBorderMargin);

  rig.ads.bannerPosition = {0, 0};
  rig.ads.UpdateBannerConfigs();
  EXPECT_FLOAT_EQ(BorderY(), 0) << "no banner: the border rests at the bottom";

  rig.policy->EnterGameplayAdBorder(*controller);
  EXPECT_EQ(rig.ads.BannerConfigListeners(), 1u) << "entering again does not subscribe twice";
  rig.policy->ExitGameplayAdBorder();
  EXPECT_EQ(rig.ads.BannerConfigListeners(), 0u);
  rig.ads.bannerPosition = {0, 60};
  rig.ads.UpdateBannerConfigs();
  EXPECT_FLOAT_EQ(BorderY(), 0);
}

}  // namespace
