/*
 * Drives the game's screens through the UI manager and checks what they show, which callbacks they
 * run and when they go away. A test shows a screen, gives it numbers and callbacks through Setup,
 * then lets frames or seconds pass between touches. Most callbacks write a word into the fixture's
 * journal, where an accepted touch appears as "tap", so one comparison covers both the order and
 * the number of actions. TakeJournal also empties the journal, so tests call it before the step
 * they examine to drop earlier entries. Screens that follow the profile are also released and then
 * broadcast to, to show that they have stopped listening.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/UiImage.h"
#include "engine/routine/Routine.h"
#include "src/audio/SoundManager.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/CheatField.h"
#include "src/screens/CheatNumber.h"
#include "src/screens/CheatUI.h"
#include "src/screens/HomeUI.h"
#include "src/screens/LevelCompleteUI.h"
#include "src/screens/LoadingUI.h"
#include "src/screens/MessageUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PiggyCollectUI.h"
#include "src/screens/PurchaseItemUI.h"
#include "src/screens/SettingUI.h"
#include "src/ui/widgets/UIBarRandom.h"
#include "tests/src/screens/ScreensFixture.h"

using Game::ResourceID;
using Velmoth::Common::UI::UIController;

namespace {

class FlowScreensTest : public screens_test::ScreensFixture {
 protected:
  // The callback keeps its own copy of the name but only a pointer to the fixture, so it must not
  // run after the fixture is gone.
  std::function<void()> Note(std::string name) {
    return [this, name] { journal.push_back(name); };
  }
  // A failed show is reported here but still returns null, so callers assert on the result before
  // using it. The ad callback records the multiplier it was paid with, for example "ad x3".
  Game::LevelCompleteUI* ShowLevelComplete(int star = 7) {
    auto* s = manager->ShowUIOnTop<Game::LevelCompleteUI>(Game::LevelCompleteUI::Name);
    EXPECT_NE(s, nullptr);
    if (s)
      s->Setup(star, Note("continue"), Note("home"),
               [this](int multi) { journal.push_back("ad x" + std::to_string(multi)); });
    return s;
  }
  // The shop action is left to the caller because one test needs it to open a real screen; the
  // other actions only leave a note.
  Game::HomeUI* ShowHome(std::function<void()> onShop) {
    auto* s = manager->ShowUIOnTop<Game::HomeUI>(Game::HomeUI::Name);
    EXPECT_NE(s, nullptr);
    if (s) s->Setup(1250, 36, 12, Note("play"), std::move(onShop), Note("piggy"), Note("setting"));
    return s;
  }
  // Gives null when the box or its component is not found.
  Game::CheatField* Field(UIController* screen, const std::string& name) {
    engine::SceneObject* o = Find(screen, "Panel/Fields/" + name + "/Box");
    return o ? o->GetComponent<Game::CheatField>() : nullptr;
  }
};

// Next or Home during the star count-up after the multiplier ad: the screen goes at once and
// only the touched action runs; the count-up ends unfinished and never continues a second
// time (a level would reload under the player, or load on a gone controller).
TEST_F(FlowScreensTest, LevelCompleteRunsOneActionWhenTouchedDuringTheStarCountUp) {
  struct Row {
    const char* name;
    const char* touch;  // a button during the count-up, or none
    std::vector<std::string> journal;
  };
  const Row rows[] = {
      {"the count-up runs out", nullptr, {"continue"}},
      {"Next during the count-up", "Panel/BtnNext", {"tap", "continue"}},
      {"Home during the count-up", "Panel/BtnHome", {"tap", "home"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Game::LevelCompleteUI* screen = ShowLevelComplete(7);
    ASSERT_NE(screen, nullptr);
    // The identifier is kept because the screen object is destroyed before the last checks, when
    // the pointer could no longer be used to ask whether it is alive.
    const engine::ObjectId id = screen->Object().Id();
    RunFrames(20);
    TakeJournal();
    screen->IncreaseStars(3);
    // Half way through a one-second count from 7 to 10 the label must show 8 or 9, which proves
    // that the touch below lands during the count and not before or after it.
    RunSeconds(0.5f);
    const int shown = std::stoi(TextAt(screen, "Panel/StarCount/Amount"));
    EXPECT_GT(shown, 7);
    EXPECT_LT(shown, 10);
    if (row.touch) Tap(screen, row.touch);
    // Long enough for the rest of the count to have run out, so a count-up that outlived the touch
    // would show as a second "continue".
    RunSeconds(1.5f);
    EXPECT_EQ(TakeJournal(), row.journal);
    EXPECT_FALSE(world.IsAlive(id));
    EXPECT_FALSE(manager->IsUILoaded(Game::LevelCompleteUI::Name));
  }
}

TEST_F(FlowScreensTest, LevelCompleteCountsUpOverASecondEvenForNoStarsAndNotAfterAnAction) {
  Game::LevelCompleteUI* screen = ShowLevelComplete(7);
  ASSERT_NE(screen, nullptr);
  RunFrames(20);
  TakeJournal();
  // Adding no stars still takes the full second: nothing has run at 0.9 s, the label stays at 7,
  // and "continue" has come by 1.1 s.
  screen->IncreaseStars(0);
  RunSeconds(0.9f);
  EXPECT_TRUE(TakeJournal().empty()) << "still counting";
  EXPECT_EQ(TextAt(screen, "Panel/StarCount/Amount"), "7");
  RunSeconds(0.2f);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"continue"}));

  // A count-up asked for after Home (the ad paid late) runs nothing more.
  screen = ShowLevelComplete(7);
  ASSERT_NE(screen, nullptr);
  RunFrames(20);
  TakeJournal();
  screen->TouchedHome();
  // Asked for with no frame in between, while the screen is already leaving. Home has used up the
  // one action, so no "continue" may follow.
  screen->IncreaseStars(3);
  RunSeconds(1.5f);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap", "home"}));
}

TEST_F(FlowScreensTest, LevelCompleteAdStopsTheBarAndPaysItsMultiplierOnceAfterAMoment) {
  Game::LevelCompleteUI* screen = ShowLevelComplete();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(TextAt(screen, "Panel/BtnWatchAd/Coins"), "<sprite=0/> +1");
  EXPECT_EQ(TextAt(screen, "Panel/BtnWatchAd/Badge/Remaining"), "2");
  RunSeconds(0.7f);
  Game::UIBarRandom* bar = screen->Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsMoving());
  TakeJournal();
  // The touch freezes the bar at once, and the multiplier read below is the one that must be paid
  // later. The payment waits 0.4 s: only the tap is there after 0.3 s, and the ad entry has
  // arrived by 0.5 s.
  screen->WatchAdButton()->TouchedWatchAd();
  const float stoppedAt = bar->PointerX();
  const int multi = bar->CurrentMulti();
  EXPECT_FALSE(bar->IsMoving());
  EXPECT_EQ(TextAt(screen, "Panel/BtnWatchAd/Multi"), "x" + std::to_string(multi));
  RunSeconds(0.3f);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap"})) << "0.4 s before the ad";
  RunSeconds(0.2f);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"ad x" + std::to_string(multi)}));
  EXPECT_FLOAT_EQ(bar->PointerX(), stoppedAt);
  // A second touch leaves no trace at all, not even a tap.
  screen->WatchAdButton()->TouchedWatchAd();
  RunSeconds(0.5f);
  EXPECT_TRUE(TakeJournal().empty()) << "one advertisement per screen";
}

TEST_F(FlowScreensTest, LevelCompleteNextBeforeTheAdStepRunsOnlyNext) {
  Game::LevelCompleteUI* screen = ShowLevelComplete();
  ASSERT_NE(screen, nullptr);
  RunFrames(20);
  TakeJournal();
  screen->WatchAdButton()->TouchedWatchAd();
  // Next comes 0.2 s into the 0.4 s wait. The full second after it passes the moment the ad would
  // have started, so a wait that was not cancelled would add an "ad x" entry. The two taps are the
  // ad button's and Next's.
  RunSeconds(0.2f);
  Tap(screen, "Panel/BtnNext");
  RunSeconds(1.0f);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap", "tap", "continue"}));
}

TEST_F(FlowScreensTest, MultiplierBarBouncesBetweenOneAndItsWidthLessOne) {
  Game::LevelCompleteUI* screen = ShowLevelComplete();
  ASSERT_NE(screen, nullptr);
  Game::UIBarRandom* bar = screen->Bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_GT(bar->WidthBar(), 100.0f);
  // Both start at the opposite extreme, so the first frame replaces them and only positions the
  // pointer really had are compared.
  float low = bar->WidthBar(), high = 0;
  for (int frame = 0; frame < 60 * 8; ++frame) {
    RunFrame();
    low = std::min(low, bar->PointerX());
    high = std::max(high, bar->PointerX());
  }
  // The tolerance is a thousandth, so the pointer has to land on its limits; turning a step short
  // of them or running past them would fail.
  EXPECT_NEAR(low, 1.0f, 1e-3f);
  EXPECT_NEAR(high, bar->WidthBar() - 1.0f, 1e-3f);
}

TEST_F(FlowScreensTest, MultiplierIsTheFirstZoneWhoseMarkerLiesPastThePointer) {
  Game::LevelCompleteUI* screen = ShowLevelComplete();
  ASSERT_NE(screen, nullptr);
  Game::UIBarRandom* bar = screen->Bar();
  ASSERT_NE(bar, nullptr);
  bar->GetMulti();
  // The template's markers sit at 130, 260, 390, 520 and 650 with x2, x3, x5, x3, x2.
  struct Row {
    float x;
    int multi;
  };
  // A marker counts only when it lies strictly past the pointer. At 129.9 the marker at 130 is
  // still ahead and gives 2; at 130 it no longer is, so the next zone gives 3. From 650 on no
  // marker is left and the result falls back to 1.
  const Row rows[] = {{1, 2},   {129.9f, 2}, {130, 3}, {259, 3}, {300, 5},
                      {400, 3}, {649, 2},    {650, 1}, {700, 1}};
  auto* pointer = Find(screen, "Panel/Bar/Pointer")->GetComponent<engine::RectTransform>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    // The position is written straight into the pointer and read back with no frame in between, so
    // the bar's own movement cannot change it.
    pointer->AnchoredPosition.x = row.x;
    EXPECT_EQ(bar->CurrentMulti(), row.multi);
  }
}

TEST_F(FlowScreensTest, HomeShowsItsNumbersAndTheBannerBorder) {
  Game::HomeUI* home = ShowHome(Note("shop"));
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(TextAt(home, "TopBar/Coins/Amount"), "1,250");
  EXPECT_EQ(TextAt(home, "TopBar/Stars/Amount"), "36");
  profile->SetCoin(20500);
  profile->BoardcastCoinChanged();
  EXPECT_EQ(TextAt(home, "TopBar/Coins/Amount"), "20,500");
  home->OnStarChanged(1234);
  EXPECT_EQ(TextAt(home, "TopBar/Stars/Amount"), "1,234");

  auto* border = Find(home, "AdBorder");
  ASSERT_NE(border, nullptr);
  EXPECT_FALSE(border->ActiveSelf());
  struct Row {
    float offsetY, y;
  };
  // An offset of 168 puts the border at 183, which is 15 higher, yet an offset of 0 gives exactly
  // 0, so the 15 is not added there. The last row repeats 0 to show that the border comes back
  // down. It stays active in each case.
  for (const Row& row : {Row{0, 0}, Row{168, 183}, Row{0, 0}}) {
    SCOPED_TRACE(row.offsetY);
    home->SetAdBorderPosition(row.offsetY);
    EXPECT_TRUE(border->ActiveSelf());
    EXPECT_FLOAT_EQ(border->GetComponent<engine::RectTransform>()->AnchoredPosition.y, row.y);
  }
  // Released (the game flow leaves home): the profile no longer reaches it.
  manager->ReleaseUI(home, true);
  // If home were still registered, this broadcast would call into a screen that has been released.
  profile->BoardcastCoinChanged();
  RunFrame();
}

// A second tap on a home button before its screen is up must not open it twice: the
// button holds until the screen it opened has come over home and gone again.
TEST_F(FlowScreensTest, HomeButtonReportsOnceUntilTheScreenItOpenedHasComeAndGone) {
  // Written by the routine below once the screen is up, so it stays null until then and is
  // asserted before use.
  Game::MessageUI* opened = nullptr;
  // The shop comes up a few frames after the touch, as a screen behind a captured
  // background does.
  auto openLater = [this, &opened]() -> engine::Routine {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    opened = manager->ShowUIOnTop<Game::MessageUI>(Game::MessageUI::Name);
    if (opened) opened->Setup("Shop", "OK");
  };
  Game::HomeUI* home = ShowHome([this, &openLater] {
    journal.push_back("shop");
    // The routine reads its captures through the lambda object, not from copies of its own.
    // openLater is a named local for that reason: a temporary lambda would be gone by the time the
    // routine resumes after its first wait.
    manager->StartRoutine(openLater());
  });
  ASSERT_NE(home, nullptr);
  RunFrames(20);
  TakeJournal();

  home->TouchedShop();
  home->TouchedShop();  // same frame
  RunFrame();
  home->TouchedSetting();  // the shop is not up yet
  // Of three touches only the first counts. Those refused during the hold do not even record a
  // tap.
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap", "shop"}));
  RunFrames(5);
  ASSERT_NE(opened, nullptr);
  // The opened screen is now over home, and the hold must last as long as it stays there.
  EXPECT_TRUE(home->IsHolding());
  Tap(opened, "Panel/BtnClose");
  RunSeconds(0.5f);
  EXPECT_FALSE(manager->IsUILoaded(Game::MessageUI::Name));
  EXPECT_FALSE(home->IsHolding());
  TakeJournal();
  home->TouchedSetting();
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap", "setting"}));

  // An action that opens nothing holds the buttons for a moment only.
  RunSeconds(Game::HomeUI::OpenHoldSeconds + 0.1f);
  home->TouchedPiggy();
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap", "piggy"}));
}

TEST_F(FlowScreensTest, HomePlayHidesRunsOnPlayOnceAndLeavesTheReleaseToTheFlow) {
  Game::HomeUI* home = ShowHome(Note("shop"));
  ASSERT_NE(home, nullptr);
  RunFrames(20);
  TakeJournal();
  // Play starts the hide, and the touches that follow in the same frame are ignored. Its action
  // has run once by the time half a second has passed, but home is still loaded, because releasing
  // it is not the screen's job.
  home->TouchedPlay();
  home->TouchedShop();
  home->TouchedPlay();
  RunSeconds(0.5f);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap", "play"}));
  EXPECT_TRUE(manager->IsUILoaded(Game::HomeUI::Name));
  home->OnClosed();  // the clip's end event again
  EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(FlowScreensTest, HomePlayButtonPulsesAfterThreeSecondsAndRestsWhenReleased) {
  Game::HomeUI* home = ShowHome(Note("shop"));
  ASSERT_NE(home, nullptr);
  engine::Transform& play = Find(home, "BtnPlay")->GetTransform();
  // Stops 0.1 s short of the delay, where the scale must still be untouched. The next 0.6 s
  // therefore end 0.5 s into the pulse, at its peak of 1.1.
  RunSeconds(Game::HomeUI::PlayPulseDelay - 0.1f);
  EXPECT_FLOAT_EQ(play.LocalScale().x, 1.0f);
  RunSeconds(0.6f);  // half a second into the pulse: at its top
  EXPECT_NEAR(play.LocalScale().x, 1.1f, 0.02f);
  RunSeconds(0.3f);  // on the way back
  EXPECT_LT(play.LocalScale().x, 1.1f);
  EXPECT_GT(play.LocalScale().x, 1.0f);
  // Released in the middle of a pulse. The extra frame would let a pulse that is still running
  // reach for a button that is gone.
  manager->ReleaseUI(home, true);
  RunFrame();
}

TEST_F(FlowScreensTest, SettingsCheatSpotCountsItsTouchesThenOpensTheCheatScreenOnce) {
  struct Row {
    const char* name;
    bool cheats;
    std::vector<std::string> journal;
  };
  const Row rows[] = {{"cheats enabled", true, {"cheat"}}, {"cheats disabled", false, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* settings = manager->ShowUIOnTop<Game::SettingUI>(Game::SettingUI::Name);
    ASSERT_NE(settings, nullptr);
    settings->Setup(Note("tutorial"));
    if (row.cheats) settings->OnCheat = Note("cheat");
    RunFrames(20);
    TakeJournal();
    // The threshold is the number of touches that do nothing; it takes one more to close the
    // screen. The touch after that one must not open the cheat screen a second time.
    for (int i = 0; i < Game::SettingUI::CheatTapThreshold; ++i) settings->ClickedCheat();
    EXPECT_FALSE(settings->IsClosing());
    EXPECT_TRUE(TakeJournal().empty()) << "the spot is silent";
    settings->ClickedCheat();
    settings->ClickedCheat();
    // The settings close in both rows. Without an OnCheat callback nothing is opened afterwards,
    // so the journal stays empty.
    EXPECT_TRUE(settings->IsClosing());
    RunSeconds(0.5f);
    EXPECT_EQ(TakeJournal(), row.journal);
    EXPECT_FALSE(manager->IsUILoaded(Game::SettingUI::Name));
  }
}

// The switches are the sound manager's: one turned off on the pause screen shows off on
// the settings screen opened later, and turning it back on there reaches the manager.
TEST_F(FlowScreensTest, SettingsSwitchesShowAndFlipTheSoundManagersSettings) {
  auto* sound = world.CreateObject("SoundManager")->AddComponent<Game::SoundManager>();
  sound->SetSounds({});
  struct Row {
    const char* name;
    // A pointer to the getter lets one loop read all three switches, as in (sound->*row.get)().
    bool (Game::SoundManager::*get)() const;
  };
  const Row rows[] = {{"Sound", &Game::SoundManager::IsSfxOn},
                      {"Music", &Game::SoundManager::IsBgmOn},
                      {"Vibration", &Game::SoundManager::IsVibrateOn}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = std::string("Panel/Switches/") + row.name;
    // Each row starts with its switch on, turns it off on the pause screen and on again in the
    // settings, so the two taps have to act on one shared value.
    ASSERT_TRUE((sound->*row.get)());
    auto* pause = manager->ShowUIOnTop<Game::PauseUI>(Game::PauseUI::Name);
    ASSERT_NE(pause, nullptr);
    // The screens are given only empty callbacks here, never the sound manager, so they have to
    // find it themselves.
    pause->Setup({}, {}, {}, {});
    RunFrames(20);
    Tap(pause, path);
    EXPECT_FALSE((sound->*row.get)());
    pause->TouchedResume();
    RunSeconds(0.5f);

    auto* settings = manager->ShowUIOnTop<Game::SettingUI>(Game::SettingUI::Name);
    ASSERT_NE(settings, nullptr);
    settings->Setup({});
    EXPECT_FALSE(Find(settings, path + "/On")->ActiveSelf());
    EXPECT_TRUE(Find(settings, path + "/Off")->ActiveSelf());
    RunFrames(20);
    Tap(settings, path);
    EXPECT_TRUE((sound->*row.get)());
    EXPECT_TRUE(Find(settings, path + "/On")->ActiveSelf());
    settings->TouchedClose();
    RunSeconds(0.5f);
    EXPECT_FALSE(manager->IsUILoaded(Game::SettingUI::Name));
  }
}

TEST_F(FlowScreensTest, PurchaseShowsTheBoosterItsPriceAndFollowsTheCoins) {
  auto* screen = manager->ShowUIOnTop<Game::PurchaseItemUI>(Game::PurchaseItemUI::Name);
  ASSERT_NE(screen, nullptr);
  // The numbers can be followed into the labels: 1250 coins held, 3 Undo boosters, a price of 400,
  // 50 coins for an ad and 2 ads remaining. Unlike on the home screen, the coins are shown without
  // a thousands separator.
  screen->Setup(1250, ResourceID::Undo, 3, 400, 50, 2, {}, {}, {});
  EXPECT_EQ(TextAt(screen, "CoinBar/Coins"), "1250");
  EXPECT_EQ(TextAt(screen, "Panel/Item/Count"), "x3");
  EXPECT_EQ(TextAt(screen, "Panel/BtnBuy/Price"), "<sprite=0/> 400");
  EXPECT_EQ(TextAt(screen, "Panel/BtnWatchAd/Coins"), "<sprite=0/> +50");
  EXPECT_EQ(TextAt(screen, "Panel/BtnWatchAd/Badge/Remaining"), "2");
  auto* icon = Find(screen, "Panel/Item/Icon")->GetComponent<engine::UiImage>();
  EXPECT_EQ(icon->GetSprite(), engine::SpriteCatalog::Find("Sprites/booster_undo"));
  EXPECT_EQ(screen->Type(), ResourceID::Undo);
  profile->SetCoin(900);
  profile->BoardcastCoinChanged();
  EXPECT_EQ(TextAt(screen, "CoinBar/Coins"), "900");
  manager->ReleaseUI(screen, true);
  profile->BoardcastCoinChanged();  // no longer listening
  RunFrame();
}

TEST_F(FlowScreensTest, PiggyCollectCountsTheBankUpDropsThreeCoinsAndFinishesOnce) {
  struct Row {
    int inBank, collect;
    float fillAtEnd;
  };
  // The expected fill follows from the new total: 1000 + 500 = 1500 fills a quarter, which fits a
  // bar that is full at 6000. The totals of 6500 and 7200 lie beyond that and must stop at 1.0.
  for (const Row& row : {Row{1000, 500, 0.25f}, Row{5500, 1000, 1.0f}, Row{7000, 200, 1.0f}}) {
    SCOPED_TRACE(row.inBank);
    auto* screen = manager->ShowUIOnTop<Game::PiggyCollectUI>(Game::PiggyCollectUI::Name);
    ASSERT_NE(screen, nullptr);
    int finished = 0;
    screen->Setup(row.inBank, row.collect, [&] {
      ++finished;
      EXPECT_TRUE(manager->IsUILoaded(Game::PiggyCollectUI::Name)) << "runs before the release";
    });
    EXPECT_EQ(TextAt(screen, "Panel/Fill/Amount"), "<sprite=0> " + std::to_string(row.inBank));
    // The stored total is final as soon as Setup returns, while the label still shows the old
    // amount and counts up to it.
    EXPECT_EQ(screen->CoinInBank(), row.inBank + row.collect);
    auto* fill = Find(screen, "Panel/Fill/Bar")->GetComponent<engine::UiImage>();
    RunSeconds(1.1f);
    EXPECT_EQ(TextAt(screen, "Panel/Fill/Amount"),
              "<sprite=0> " + std::to_string(row.inBank + row.collect));
    EXPECT_FLOAT_EQ(fill->FillAmount(), row.fillAtEnd);
    EXPECT_EQ(screen->CoinsLanded(), Game::PiggyCollectUI::CoinCount);
    // Only the hidden sample is left of the coins.
    EXPECT_EQ(Find(screen, "Panel/Bank")->GetTransform().ChildCount(), 2u);
    // The last coin lands at 0.8 s; two seconds later the screen hides.
    RunSeconds(1.5f);
    // 2.6 s have passed here, just before the hide is due at 2.8 s. At 2.9 s the screen is closing
    // but still loaded, and half a second later it has gone after calling back once.
    EXPECT_FALSE(screen->IsClosing());
    RunSeconds(0.3f);
    ASSERT_TRUE(manager->IsUILoaded(Game::PiggyCollectUI::Name));
    EXPECT_TRUE(screen->IsClosing());
    RunSeconds(0.5f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(manager->IsUILoaded(Game::PiggyCollectUI::Name));
  }
}

TEST_F(FlowScreensTest, CheatNumberTakesWholeThirtyTwoBitNumbersAndRefusesTheRest) {
  struct Row {
    const char* text;
    bool ok;
    int value;
    const char* refusal;
  };
  // Length is judged before range: twelve digits are too long, while eleven digits that exceed 32
  // bits are out of range. The limit of eleven characters is just what -2147483648 needs. That
  // smallest value is written as -2147483647 - 1 because 2147483648 does not fit an int, so
  // negating it would not give an int constant.
  const Row rows[] = {
      {"0", true, 0, ""},
      {"42", true, 42, ""},
      {"-5", true, -5, ""},
      {"007", true, 7, ""},
      {"2147483647", true, 2147483647, ""},
      {"-2147483648", true, -2147483647 - 1, ""},
      {"2147483648", false, 0, Game::CheatNumber::OutOfRange},
      {"99999999999", false, 0, Game::CheatNumber::OutOfRange},
      {"123456789012", false, 0, Game::CheatNumber::TooLong},
      {"", false, 0, Game::CheatNumber::NotANumber},
      {"-", false, 0, Game::CheatNumber::NotANumber},
      {"abc", false, 0, Game::CheatNumber::NotANumber},
      {"12a", false, 0, Game::CheatNumber::NotANumber},
      {" 5", false, 0, Game::CheatNumber::NotANumber},
      {"+5", false, 0, Game::CheatNumber::NotANumber},
      {"1.5", false, 0, Game::CheatNumber::NotANumber},
      {"--5", false, 0, Game::CheatNumber::NotANumber},
      {"\xd9\xa3", false, 0, Game::CheatNumber::NotANumber},  // an Arabic-Indic three
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto parsed = Game::CheatNumber::Parse(row.text);
    // Must stop the test on a mismatch, since the branch below picks the value or the error
    // message by what the row expects and not by what the parser returned.
    ASSERT_EQ(parsed.Ok(), row.ok);
    if (row.ok)
      EXPECT_EQ(parsed.Value(), row.value);
    else
      EXPECT_EQ(parsed.ErrorMessage(), row.refusal);
  }
}

// Turns each notification into a line of text such as "Time 9", so a whole row can be compared at
// once. In the rows below a stored level produces no entry.
class BoosterJournal : public Game::IProfileListener {
 public:
  void OnCoinChanged(int newCoin) override { calls.push_back("coin " + std::to_string(newCoin)); }
  void OnBoosterChanged(ResourceID type, int newCount) override {
    calls.push_back(std::string(ToString(type)) + " " + std::to_string(newCount));
  }
  std::vector<std::string> calls;
};

TEST_F(FlowScreensTest, CheatFieldsStoreWhatParsesAndShowTheStoredValueEitherWay) {
  profile->SetCurrentLevel(12);
  profile->SetCoin(300);
  profile->SetCountBooster(ResourceID::Time, 4);
  auto* screen = manager->ShowUIOnTop<Game::CheatUI>(Game::CheatUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup();
  EXPECT_EQ(Field(screen, "Level")->GetText(), "12");
  EXPECT_EQ(Field(screen, "Coin")->GetText(), "300");
  EXPECT_EQ(Field(screen, "Time")->GetText(), "4");
  BoosterJournal listener;
  // Registered only after the profile is filled and the screen set up, so that those changes are
  // not recorded. The listener is a local object and must be removed before the test returns; the
  // loop below uses only EXPECT checks, which do not return early.
  profile->RegisterProfileListener(&listener);

  struct Row {
    const char* field;
    const char* typed;
    std::string shown;  // the field afterwards
    std::string refusal;
    std::vector<std::string> broadcast;
  };
  // The rows build on one another. Once -50 is stored, the refused twelve-digit entry falls back
  // to -50 and not to 300, and the refused level falls back to 12 until 31 is stored. Hint is not
  // set in this test, so its 2 is the count the profile began with.
  const Row rows[] = {
      {"Coin", "abc", "300", Game::CheatNumber::NotANumber, {}},
      {"Coin", "-50", "-50", "", {"coin -50"}},
      {"Coin", "123456789012", "-50", Game::CheatNumber::TooLong, {}},
      {"Level", "0", "12", Game::CheatUI::LevelTooLow, {}},
      {"Level", "x", "12", Game::CheatNumber::NotANumber, {}},
      {"Level", "31", "31", "", {}},
      {"Time", "9", "9", "", {"Time 9"}},
      {"Hint", "2147483648", "2", Game::CheatNumber::OutOfRange, {}},
      {"Undo", "0", "0", "", {"Undo 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.field) + " " + row.typed);
    listener.calls.clear();
    // Hands over the finished text directly, without keys being typed, so letters and overlong
    // numbers reach the screen's own check at the end of the edit.
    Field(screen, row.field)->EndEdit(row.typed);
    EXPECT_EQ(Field(screen, row.field)->GetText(), row.shown);
    EXPECT_EQ(TextAt(screen, std::string("Panel/Fields/") + row.field + "/Box/Value"), row.shown);
    EXPECT_EQ(screen->Refusal(), row.refusal);
    EXPECT_EQ(TextAt(screen, "Panel/Refusal"), row.refusal);
    EXPECT_EQ(listener.calls, row.broadcast);
  }
  EXPECT_EQ(profile->Coin(), -50);
  EXPECT_EQ(profile->CurrentLevel(), 31);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Time), 9);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Undo), 0);
  profile->RemoveProfileListener(&listener);
}

TEST_F(FlowScreensTest, LoadingScreenIsShownOnItsLayerAndOnlyDeactivatedWhenHidden) {
  // The loading screen is instantiated by the test and passed to the manager as an existing
  // object, not loaded by name, so the same instance can be shown again in the second round.
  auto made = engine::Resources::InstantiateTemplate(manager->GetUIPath(Game::LoadingUI::Name),
                                                     nullptr, &world);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  engine::SceneObject* object = made.Value();
  auto* loading = object->GetComponent<Game::LoadingUI>();
  ASSERT_NE(loading, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    manager->ShowUIOnTop(loading, Game::LoadingUI::Layer);
    EXPECT_EQ(loading->UILayer(), Game::LoadingUI::Layer);
    EXPECT_TRUE(manager->IsActiveOnTop(loading));
    EXPECT_EQ(TextAt(loading, "Label"), "Loading...");
    RunFrame();
    // Passing false only deactivates the object, whereas the tests above that pass true are
    // finished with their screen. The second round shows that a deactivated screen can come back
    // on top.
    manager->ReleaseUI(loading, false);
    RunFrame();
    EXPECT_TRUE(world.IsAlive(object->Id()));
    EXPECT_FALSE(object->ActiveSelf());
  }
}

}  // namespace
