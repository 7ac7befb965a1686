/*
 * Runs the game flow over UIFlowScreens instead of the scripted screens, so touches on actual
 * screen components drive it from loading to home, play and level end. The host, ad manager and
 * gameplay events stay scripted, and the fixture's preferences file carries saved values into a
 * boot. Tests boot first, then look up the screen now showing and call its touch methods. Frames
 * must be run wherever a state change or transition has to finish before the next check.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/canvas/UiImage.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneObject.h"
#include "src/flow/UIFlowScreens.h"
#include "src/screens/HomeUI.h"
#include "src/screens/LevelCompleteUI.h"
#include "src/screens/LoadingUI.h"
#include "src/screens/PiggyCollectUI.h"
#include "src/screens/PurchaseItemUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/SettingUI.h"
#include "src/ui/UIManager.h"
#include "tests/src/flow/GameFlowFixture.h"

namespace flow_test {
namespace {

using State = Game::GameFlow::GameState;
using Velmoth::Common::UI::UIManager;

// The game flow over the game's own screens (UIFlowScreens), as the program runs it.
class GameFlowScreensTest : public GameFlowFixture {
 protected:
  Game::GameFlow::Setup Real() {
    Game::GameFlow::Setup setup = MakeSetup();
    setup.Screens = &real;
    return setup;
  }
  // Repeats the fixture's BootHome because MakeFlow calls MakeSetup directly and would install the
  // scripted screens. Waiting for the transition to end matters, since screens ignore touches
  // during the fade.
  void Boot() {
    auto made = Game::GameFlow::Create(world, Real());
    ASSERT_TRUE(made) << made.ErrorMessage();
    flow = made.Value();
    ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }, 2400));
    ASSERT_TRUE(StepUntil([&] { return !scene.Director->IsRunningTransition(); }));
  }
  // Null when the screen is not loaded, is loaded but inactive, or lacks the component. A kept but
  // hidden screen therefore counts as absent here, while GetLoadedUI still finds it.
  template <class T>
  T* Screen(const char* name) const {
    engine::SceneObject* object = UIManager::Instance()->GetLoadedUI(name);
    if (!object || !object->ActiveInHierarchy()) return nullptr;
    return object->GetComponent<T>();
  }

  Game::UIFlowScreens real;
};

TEST_F(GameFlowScreensTest, TheLoadingScreenShowsOnItsLayerUntilTheServicesAreReady) {
  // Must be cleared before the flow starts, so that the loading screen is held until the test
  // releases it.
  app.firebaseReady = false;
  auto made = Game::GameFlow::Create(world, Real());
  ASSERT_TRUE(made);
  flow = made.Value();
  // The engine starts the flow with the next frame, so nothing is on screen right after Create.
  RunFrames(3);
  auto* loading = Screen<Game::LoadingUI>(Game::LoadingUI::Name);
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(real.IsShown(Game::IFlowScreens::Screen::Loading));
  app.firebaseReady = true;
  RunFrames(2);
  EXPECT_FALSE(real.IsShown(Game::IFlowScreens::Screen::Loading));
  EXPECT_NE(UIManager::Instance()->GetLoadedUI(Game::LoadingUI::Name), nullptr)
      << "kept, not destroyed";
}

TEST_F(GameFlowScreensTest, HomePlayAndALevelEndRunOnTheGameScreens) {
  {
    // Written and closed before Boot, as the flow reads this file when it starts. Level 2 is
    // chosen because its win pays the bank, whereas level 1 pays coins.
    engine::Preferences before(PrefsFile());
    before.SetInt("KEY_COIN", 75);
    before.SetInt("CURRENT_LEVEL", 2);
    before.SetInt("KEY_COIN_IN_BANK", 12000);
    ASSERT_TRUE(before.Save());
  }
  Boot();
  auto* home = Screen<Game::HomeUI>(Game::HomeUI::Name);
  ASSERT_NE(home, nullptr);
  home->TouchedSetting();
  EXPECT_NE(Screen<Game::SettingUI>(Game::SettingUI::Name), nullptr) << "settings over home";
  EXPECT_TRUE(real.IsShown(Game::IFlowScreens::Screen::Home));
  Screen<Game::SettingUI>(Game::SettingUI::Name)->TouchedClose();
  RunSeconds(1.0f);

  home->TouchedPlay();
  ASSERT_TRUE(StepUntil([&] { return InState(State::Gameplay); }));
  // From here on the home pointer is stale and must not be used.
  EXPECT_EQ(UIManager::Instance()->GetLoadedUI(Game::HomeUI::Name), nullptr)
      << "home is released with its state";
  RunSeconds(0.5f);
  ASSERT_EQ(flow->Controller()->CurrentLevelData().Index, 2);

  // Level 2 pays into the bank: a bank of 12000 fills the collect screen's bar.
  Win(2, 3);
  auto* collect = Screen<Game::PiggyCollectUI>(Game::PiggyCollectUI::Name);
  ASSERT_NE(collect, nullptr);
  // Waits just past the count-up so the bar has reached its final fill.
  RunSeconds(Game::PiggyCollectUI::CountSeconds + 0.1f);
  // Without this flag the loop would pass even if the screen had no filled image.
  bool sawFill = false;
  for (auto* image : collect->Object().GetComponentsInChildren<engine::UiImage>(true)) {
    if (image->Type != engine::UiImage::ImageType::Filled) continue;
    sawFill = true;
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
  }
  EXPECT_TRUE(sawFill);
  // 12000 + 500: the bar stops at full, but the bank keeps growing.
  EXPECT_EQ(Profile().CoinInBank(), 12500);

  // The collect screen closes itself; the level-complete screen follows with the stars.
  ASSERT_TRUE(StepUntil(
      [&] { return Screen<Game::LevelCompleteUI>(Game::LevelCompleteUI::Name) != nullptr; }, 600));
  EXPECT_EQ(Profile().Star(), 3);
  Screen<Game::LevelCompleteUI>(Game::LevelCompleteUI::Name)->TouchedNext();
  RunSeconds(0.5f);
  EXPECT_EQ(flow->Controller()->CurrentLevelData().Index, 3);
  EXPECT_EQ(events.calls.back(), "TrackGameStart(3, next_level)");
}

TEST_F(GameFlowScreensTest, ShowUIShowsAScreenOnTopOfTheScreenLayer) {
  Boot();
  auto* reward = flow->ShowUI<Game::RewardUI>(Game::RewardUI::Name, false);
  ASSERT_NE(reward, nullptr);
  EXPECT_TRUE(UIManager::Instance()->IsVisibleOnTop(reward));
  EXPECT_TRUE(real.IsShown(Game::IFlowScreens::Screen::Home)) << "without overlay home stays";
  // An unknown screen name yields null.
  EXPECT_EQ(flow->ShowUI<Game::RewardUI>("NoSuchScreen", false), nullptr);
}

TEST_F(GameFlowScreensTest, TheBoosterOfferBuysOnThePurchaseScreen) {
  Boot();
  Screen<Game::HomeUI>(Game::HomeUI::Name)->TouchedPlay();
  ASSERT_TRUE(StepUntil([&] { return InState(State::Gameplay); }));
  // Exactly the price of one purchase, so the buy succeeds and leaves 0 coins.
  Profile().SetCoin(Profile().GetBoosterPrice(Game::ResourceID::Hint));
  const int count = Profile().GetCountBooster(Game::ResourceID::Hint);
  int completed = 0;
  // The callback must run once, and by the time TouchedBuy returns, as no frame is run in between.
  flow->ShowNotEnoughBooster(Game::ResourceID::Hint, [&] { ++completed; });
  auto* purchase = Screen<Game::PurchaseItemUI>(Game::PurchaseItemUI::Name);
  ASSERT_NE(purchase, nullptr);
  purchase->TouchedBuy();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Profile().Coin(), 0);
  EXPECT_EQ(Profile().GetCountBooster(Game::ResourceID::Hint),
            count + Profile().GetRewardBuyBooster(Game::ResourceID::Hint));
}

}  // namespace
}  // namespace flow_test
