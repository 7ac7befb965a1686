/*
 * Shows the game's popup screens through the fixture's manager, touches their buttons and checks
 * what runs, in which order, and whether the screen then goes away. Touches come in two ways: Tap
 * sends a finger through the input system and runs two frames, while CallHandler and the screens'
 * Touched methods go past the controls. Callbacks and the tap sound write into one shared journal,
 * so its content proves both order and count, and TakeJournal empties it between steps. Animations
 * and delays move on as frames run, so a check that depends on one has to run frames first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/PagedScrollView.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/UiImage.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/MessageUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/QuitUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/TutorialUI.h"
#include "src/screens/UnlockItemUI.h"
#include "tests/src/screens/ScreensFixture.h"

using Game::ResourceID;
using Game::TypeLose;
using Velmoth::Common::UI::UIController;

namespace {

// Gives screens of different types one common way in, with callbacks that leave a trace in the
// journal, so that a single table-driven test can cover them.
class ScreensTest : public screens_test::ScreensFixture {
 protected:
  // An action that writes `name` into the journal.
  std::function<void()> Note(std::string name) {
    // The name is captured by copy because the parameter is gone by the time a button calls this.
    return [this, name] { journal.push_back(name); };
  }

  // Shows the named screen and sets it up; null (with a failure) when it cannot be shown.
  UIController* Show(const std::string& name) {
    // A branch per screen is needed because the Setup signatures differ; what comes back is the
    // common base. The strings and numbers passed here reappear as expected texts in Cases(), so
    // change both together.
    if (name == "PauseUI") {
      auto* s = manager->ShowUIOnTop<Game::PauseUI>(name);
      if (s) s->Setup(Note("resume"), Note("restart"), Note("home"), Note("tutorial"));
      return s;
    }
    if (name == "QuitUI") {
      auto* s = manager->ShowUIOnTop<Game::QuitUI>(name);
      if (s) s->Setup(Note("yes"), Note("no"));
      return s;
    }
    if (name == "MessageUI") {
      auto* s = manager->ShowUIOnTop<Game::MessageUI>(name);
      if (s) {
        s->Setup("Not enough coin!", "OK");
        // This screen takes its action through a field, not as a Setup argument.
        s->OnClose = Note("close");
      }
      return s;
    }
    if (name == "GameOverUI") {
      auto* s = manager->ShowUIOnTop<Game::GameOverUI>(name);
      if (s)
        s->Setup(
            TypeLose::TimerUp, 120, 900, 50, 3, Note("close"),
            [this](TypeLose t) {
              // Writes down the type the screen hands back, so the test sees that the TimerUp
              // given to Setup survives until the continue touch.
              journal.push_back(t == TypeLose::TimerUp ? "continue:TimerUp"
                                                       : "continue:FullHolder");
            },
            Note("watchAd"));
      return s;
    }
    if (name == "UnlockItemUI") {
      auto* s = manager->ShowUIOnTop<Game::UnlockItemUI>(name);
      if (s) s->Setup(ResourceID::Time, Note("ok"));
      return s;
    }
    if (name == "RewardUI") {
      auto* s = manager->ShowUIOnTop<Game::RewardUI>(name);
      if (s) s->Setup({{ResourceID::Coin, 50}, {ResourceID::Hint, 2}}, Note("claim"));
      return s;
    }
    // No callbacks are set here, which is why the expected journal for closing the guide is the
    // tap sound alone.
    if (name == "TutorialUI") return manager->ShowUIOnTop<Game::TutorialUI>(name);
    // ADD_FAILURE does not leave the function, so null is still returned and the caller's
    // ASSERT_NE ends the test.
    ADD_FAILURE() << "no such screen in the test: " << name;
    return nullptr;
  }

  // The game-over offer comes after the first close touch (which runs nothing), the
  // unlock screen's OK after a while; the other screens show their buttons at once.
  void BringButtonsIntoView(UIController* screen) {
    const std::string name = screen->Object().Name();
    // The path under TimeUp holds because Show sets this screen up with TimerUp; FullHolder would
    // show the other panel. The journal must be exactly "tap": a "close" in it would mean that the
    // first touch already ran the action.
    if (dynamic_cast<Game::GameOverUI*>(screen)) {
      Tap(screen, "TimeUp/BtnNext");
      RunSeconds(Game::GameOverUI::StepInterval);
      EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap"}));
    } else if (dynamic_cast<Game::UnlockItemUI*>(screen)) {
      // The extra 0.1 s puts the wait clearly past the delay, so the OK button is there to be
      // tapped.
      RunSeconds(Game::UnlockItemUI::ShowOkDelay + 0.1f);
    }
  }
};

// One button to touch; the path is relative to the screen's root.
struct ButtonCase {
  const char* path;
  // What the journal holds once the screen is gone: the tap sound, then the action.
  std::vector<std::string> journal;
};

// One screen of the table. The name both shows the screen and asks the manager afterwards whether
// it is still loaded.
struct ScreenCase {
  const char* name;
  // Texts the set-up wrote (path under the root → text).
  std::vector<std::pair<const char*, const char*>> texts;
  // The buttons, in the order of the set-up's actions.
  std::vector<ButtonCase> buttons;
};

// The expected texts follow from the values in Show: game over gets 120 coins, price 900, reward
// 50 and 3 ads, which read "120", "<sprite=0> 900", "<sprite=0/> +50" and "3". BtnWatchAd is not
// among the buttons because it leaves its screen open; it has a test of its own.
std::vector<ScreenCase> Cases() {
  return {
      {"PauseUI",
       {},
       {{"Panel/BtnResume", {"tap", "resume"}},
        {"Panel/BtnRestart", {"tap", "restart"}},
        {"Panel/BtnHome", {"tap", "home"}},
        {"Panel/BtnHowtoplay", {"tap", "tutorial"}}}},
      {"QuitUI", {}, {{"Panel/BtnYes", {"tap", "yes"}}, {"Panel/BtnNo", {"tap", "no"}}}},
      {"MessageUI",
       {{"Panel/Message", "Not enough coin!"}, {"Panel/BtnClose/Label", "OK"}},
       {{"Panel/BtnClose", {"tap", "close"}}}},
      {"GameOverUI",
       {{"CoinBar/Coins", "120"},
        {"Offer/BtnContinue/Price", "<sprite=0> 900"},
        {"Offer/BtnWatchAd/Coins", "<sprite=0/> +50"},
        {"Offer/BtnWatchAd/Badge/Remaining", "3"}},
       {{"Offer/BtnClose", {"tap", "close"}}, {"Offer/BtnContinue", {"tap", "continue:TimerUp"}}}},
      {"UnlockItemUI",
       {{"Panel/Name", "Time"}, {"Panel/Description", "Adds 60 seconds to the clock."}},
       {{"Panel/BtnOK", {"tap", "ok"}}}},
      {"RewardUI", {}, {{"Panel/BtnClaim", {"tap", "claim"}}}},
      {"TutorialUI", {}, {{"Panel/BtnClose", {"tap"}}}},
  };
}

// Shows the screen anew for each of its buttons, since a touch on one of them closes it.
TEST_F(ScreensTest, EachButtonClosesItsScreenAndRunsItsOwnActionOnceEvenWhenTappedAgain) {
  for (const ScreenCase& row : Cases()) {
    for (const ButtonCase& button : row.buttons) {
      SCOPED_TRACE(std::string(row.name) + " " + button.path);
      UIController* screen = Show(row.name);
      ASSERT_NE(screen, nullptr);
      // The id is kept because the screen pointer must not be used once the object is destroyed;
      // the world can still be asked about the id.
      const engine::ObjectId id = screen->Object().Id();
      RunFrames(20);  // past the show animation
      BringButtonsIntoView(screen);
      TakeJournal();
      for (const auto& [path, text] : row.texts) EXPECT_EQ(TextAt(screen, path), text) << path;

      Tap(screen, button.path);
      EXPECT_TRUE(screen->IsClosing());
      // With the group not interactable, a finger no longer reaches the buttons while the screen
      // hides.
      EXPECT_FALSE(screen->GetComponent<engine::CanvasGroup>()->Interactable);
      // A second tap while the hide animation runs, and the handler reached directly.
      Tap(screen, button.path);
      // This call does not pass the canvas group, so here the screen itself has to ignore the
      // repeat.
      CallHandler(screen, button.path);
      // If the screen were already gone, the two repeats above would not have tested the time
      // during the hide.
      ASSERT_TRUE(world.IsAlive(id)) << "still hiding";
      RunFrames(20);
      // The whole journal is compared, so a second sound or a second action fails too: Resume must
      // give exactly "tap", "resume".
      EXPECT_EQ(TakeJournal(), button.journal);
      EXPECT_FALSE(world.IsAlive(id));
      EXPECT_FALSE(manager->IsUILoaded(row.name));
      // How to play opens the guide itself; close it for the next row.
      if (auto* guide = manager->GetLoadedUI(Game::TutorialUI::Name)) {
        EXPECT_STREQ(row.name, "PauseUI");
        // Left open, the guide would still be among the active controllers and fail the check that
        // ends this round.
        manager->ReleaseUI(guide->GetComponent<UIController>(), true);
        RunFrame();
      }
      EXPECT_TRUE(manager->VisibleUI(0)->ActiveControllers.empty());
    }
  }
}

TEST_F(ScreensTest, HowToPlayOnThePauseScreenShowsTheGuideBeforeItsAction) {
  auto* pause = manager->ShowUIOnTop<Game::PauseUI>(Game::PauseUI::Name);
  ASSERT_NE(pause, nullptr);
  bool guideShown = false;
  // The guide is looked up inside the callback because the order matters. The flag starts false,
  // so an action that never runs fails the test as well.
  pause->Setup({}, {}, {}, [&] { guideShown = manager->IsUILoaded(Game::TutorialUI::Name); });
  RunFrames(20);
  pause->TouchedHowtoplay();
  RunFrames(20);
  EXPECT_TRUE(guideShown);
}

TEST_F(ScreensTest, GameOverShowsTheReasonFirstAndTheOfferAfterTheFirstCloseTouch) {
  // The reason is the name of the panel that has to be visible first for this type.
  struct Row {
    const char* name;
    TypeLose type;
    const char* reason;
  };
  for (const Row& row : {Row{"holder full", TypeLose::FullHolder, "FullHolder"},
                         Row{"time up", TypeLose::TimerUp, "TimeUp"}}) {
    SCOPED_TRACE(row.name);
    auto* screen = manager->ShowUIOnTop<Game::GameOverUI>(Game::GameOverUI::Name);
    ASSERT_NE(screen, nullptr);
    int closes = 0;
    // The callback refers to a counter local to this round, so the screen is released below before
    // the round ends.
    screen->Setup(row.type, 10, 900, 50, 0, [&] { ++closes; }, {}, {});
    RunFrames(20);
    auto active = [&](const char* panel) { return Find(screen, panel)->ActiveSelf(); };
    EXPECT_TRUE(active(row.reason));
    EXPECT_FALSE(active("Offer"));
    EXPECT_FALSE(active(row.type == TypeLose::TimerUp ? "FullHolder" : "TimeUp"));
    // The first close touch just moves on from the reason: no close action runs and the screen
    // stays.
    Tap(screen, std::string(row.reason) + "/BtnNext");
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(screen->IsClosing());
    RunSeconds(Game::GameOverUI::StepInterval);
    EXPECT_TRUE(active("Offer"));
    EXPECT_FALSE(active(row.reason));
    manager->ReleaseUI(screen, true);
    RunFrame();
  }
}

TEST_F(ScreensTest, GameOverLeavesAffordabilityToTheCallerAndFollowsTheProfilesCoins) {
  profile->SetCoin(10);
  auto* screen = manager->ShowUIOnTop<Game::GameOverUI>(Game::GameOverUI::Name);
  ASSERT_NE(screen, nullptr);
  std::vector<TypeLose> continued;
  screen->Setup(TypeLose::FullHolder, profile->Coin(), 900, 50, 2, {},
                [&](TypeLose t) { continued.push_back(t); }, {});
  EXPECT_EQ(TextAt(screen, "CoinBar/Coins"), "10");
  // The amount is set before the broadcast, so a listener that reads the profile finds 60.
  profile->SetCoin(60);
  profile->BoardcastCoinChanged();
  EXPECT_EQ(TextAt(screen, "CoinBar/Coins"), "60");
  RunFrames(20);
  // Stands for the first close touch; after the wait the offer is up and its continue button can
  // be tapped.
  screen->TouchedClose();
  RunSeconds(1);
  // 60 coins do not pay 900: the screen still reports the choice; the caller says no.
  Tap(screen, "Offer/BtnContinue");
  EXPECT_EQ(continued, (std::vector<TypeLose>{TypeLose::FullHolder}));
  RunFrames(20);
  // Released: it no longer listens.
  profile->SetCoin(70);
  // The broadcast is itself a check: a listener left behind would now reach for a destroyed
  // screen.
  profile->BoardcastCoinChanged();
  EXPECT_FALSE(manager->IsUILoaded(Game::GameOverUI::Name));
}

// The journal of a row is what one touch of the ad button must leave.
TEST_F(ScreensTest, WatchAdRunsItsActionAndKeepsTheScreenOpenUnlessNoAdIsLeft) {
  struct Row {
    const char* name;
    int remaining;
    bool interactable;
    std::vector<std::string> journal;
  };
  for (const Row& row :
       {Row{"ads left", 2, true, {"tap", "watchAd"}}, Row{"no ad left", 0, false, {}}}) {
    SCOPED_TRACE(row.name);
    auto* screen = manager->ShowUIOnTop<Game::GameOverUI>(Game::GameOverUI::Name);
    ASSERT_NE(screen, nullptr);
    screen->Setup(TypeLose::FullHolder, 0, 900, 50, row.remaining, {}, {}, Note("watchAd"));
    RunFrames(20);
    screen->TouchedClose();
    RunSeconds(1);
    // Drops the sound of the close touch that brought up the offer.
    TakeJournal();
    auto* button = Find(screen, "Offer/BtnWatchAd")->GetComponent<engine::Button>();
    EXPECT_EQ(button->IsInteractable(), row.interactable);
    EXPECT_EQ(TextAt(screen, "Offer/BtnWatchAd/Badge/Remaining"), std::to_string(row.remaining));
    Tap(screen, "Offer/BtnWatchAd");
    screen->WatchAdButton()->TouchedWatchAd();  // also when reached without the button
    std::vector<std::string> expected = row.journal;
    // Two touches follow, one by finger and one direct. With 2 ads left the journal is "tap",
    // "watchAd", "tap", "watchAd"; with none it stays empty, sound included.
    if (row.interactable) expected.insert(expected.end(), row.journal.begin(), row.journal.end());
    EXPECT_EQ(TakeJournal(), expected);
    EXPECT_FALSE(screen->IsClosing());
    // An ad watched elsewhere used the last one up.
    screen->WatchAdButton()->UpdateAdsRemaining(0);
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(TextAt(screen, "Offer/BtnWatchAd/Badge/Remaining"), "0");
    // During the hide nothing runs.
    screen->TouchedContinue();
    // An ad is made available again during the hide, so it is the closing, not the count, that
    // must stop the touch. The one "tap" expected below belongs to TouchedContinue.
    screen->WatchAdButton()->UpdateAdsRemaining(1);
    screen->WatchAdButton()->TouchedWatchAd();
    RunFrames(20);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap"}));
  }
}

TEST_F(ScreensTest, UnlockShowsTheBoosterFromItsRecordAndConfirmsOnceByTouchOrByItself) {
  struct Row {
    const char* name;
    float touchAfter;  // seconds after set-up; negative: no touch
  };
  // 4.79 s lies just before the moment the screen confirms itself, where a touch and the timer are
  // most likely to both count.
  for (const Row& row :
       {Row{"no touch", -1}, Row{"touch at 4 s", 4}, Row{"touch at 4.79 s", 4.79f}}) {
    SCOPED_TRACE(row.name);
    auto* screen = manager->ShowUIOnTop<Game::UnlockItemUI>(Game::UnlockItemUI::Name);
    ASSERT_NE(screen, nullptr);
    int oks = 0;
    screen->Setup(ResourceID::Undo, [&] { ++oks; });
    EXPECT_EQ(TextAt(screen, "Panel/Name"), "Undo");
    EXPECT_EQ(TextAt(screen, "Panel/Description"), "Takes back your latest pick.");
    EXPECT_EQ(screen->Icon->GetSprite(), engine::SpriteCatalog::Find("Sprites/booster_undo"));
    EXPECT_FALSE(screen->OkButton()->ActiveSelf());
    RunSeconds(Game::UnlockItemUI::ShowOkDelay + 0.05f);
    EXPECT_TRUE(screen->OkButton()->ActiveSelf());
    if (row.touchAfter >= 0) {
      // Takes off the time already run, so the touch comes at touchAfter seconds in total: for 4
      // that is the delay plus 0.05, then the rest up to 4.
      RunSeconds(row.touchAfter - Game::UnlockItemUI::ShowOkDelay - 0.05f);
      screen->TouchedOK();
      // The action is expected at the touch itself, with no frame in between, unlike the reward's
      // claim.
      EXPECT_EQ(oks, 1);
    }
    // After a touch at 4 s this runs on to 7.5 s, so a timer that the touch did not stop would
    // raise the count to 2.
    RunSeconds(3.5f);  // past the 4.8 s at which it confirms itself
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(manager->IsUILoaded(Game::UnlockItemUI::Name));
  }
}

TEST_F(ScreensTest, RewardListsItsRowsInOrderAndPaysTheClaimOnceWhenHidden) {
  auto* screen = manager->ShowUIOnTop<Game::RewardUI>(Game::RewardUI::Name);
  ASSERT_NE(screen, nullptr);
  int claims = 0;
  screen->Setup({{ResourceID::Coin, 50}, {ResourceID::Hint, 2}}, [&] { ++claims; });
  auto rows = screen->Rows();
  ASSERT_EQ(rows.size(), 2u);
  // Both arrays run parallel to the rewards passed to Setup, so index i also checks the order of
  // the rows.
  const char* sprites[] = {"Sprites/coin", "Sprites/booster_hint"};
  const char* amounts[] = {"x50", "x2"};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(amounts[i]);
    EXPECT_TRUE(rows[i]->ActiveSelf());
    EXPECT_EQ(
        rows[i]->GetTransform().Find("Icon")->Object().GetComponent<engine::UiImage>()->GetSprite(),
        engine::SpriteCatalog::Find(sprites[i]));
    EXPECT_EQ(
        rows[i]->GetTransform().Find("Amount")->Object().GetComponent<engine::Text>()->GetText(),
        amounts[i]);
  }
  RunFrames(20);
  screen->TouchedClaim();
  screen->TouchedClaim();
  // The 20 frames of the hide are split in two: halfway through, the claim must still be open, and
  // at the end it must have run once despite two touches.
  RunFrames(10);
  EXPECT_EQ(claims, 0);  // the claim waits for the hide animation
  RunFrames(10);
  EXPECT_EQ(claims, 1);
  EXPECT_FALSE(manager->IsUILoaded(Game::RewardUI::Name));
}

TEST_F(ScreensTest, TheGuidePagesWithArrowsAndIndicatorsAndPaintsThePageShown) {
  auto* screen = manager->ShowUIOnTop<Game::TutorialUI>(Game::TutorialUI::Name);
  ASSERT_NE(screen, nullptr);
  RunFrames(20);
  ASSERT_EQ(screen->PageCount(), 3);
  // Turns the dots' red channel into a string, bright as W and middle grey as g, so page 1 of
  // three reads "gWg". A colour outside both ranges gives "?" and fails the comparison.
  auto painted = [&] {
    std::string out;
    for (int i = 0; i < 3; ++i) {
      auto c = Find(screen, "Panel/Dots/Dot" + std::to_string(i))
                   ->GetComponent<engine::UiImage>()
                   ->GetColor();
      out += c.r > 0.9f ? "W" : c.r > 0.4f && c.r < 0.6f ? "g" : "?";
    }
    return out;
  };
  EXPECT_EQ(painted(), "Wgg");
  struct Step {
    const char* what;
    std::function<void()> act;
    int page;
    const char* dots;
  };
  // The steps share one screen and each starts on the page where the last one ended, so their
  // order matters. The ends do not wrap round: previous stays on 0 and next stays on 2.
  const Step steps[] = {
      {"previous on the first page", [&] { Tap(screen, "Panel/BtnPrevious"); }, 0, "Wgg"},
      {"next", [&] { Tap(screen, "Panel/BtnNext"); }, 1, "gWg"},
      {"next", [&] { Tap(screen, "Panel/BtnNext"); }, 2, "ggW"},
      {"next on the last page", [&] { Tap(screen, "Panel/BtnNext"); }, 2, "ggW"},
      {"indicator 0", [&] { screen->TouchIndicators(0); }, 0, "Wgg"},
      {"previous", [&] { Tap(screen, "Panel/BtnPrevious"); }, 0, "Wgg"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // Gives the scroll to the new page time to settle before the page and the dots are read.
    RunFrames(30);
    EXPECT_EQ(screen->CurrentPage(), step.page);
    EXPECT_EQ(painted(), step.dots);
  }
  // A swipe to the left shows the next page.
  engine::ScreenRect r =
      manager->GetScreenRect(Find(screen, "Panel/Pages")->GetComponent<engine::RectTransform>());
  engine::InputSimulator finger(world);
  // The finger starts at 80 % of the width and moves left by 10 % a frame, six times, ending at 20
  // %. The steps above left the guide on page 0, so one swipe must lead to page 1.
  engine::Vector2 from{r.X + r.Width * 0.8f, r.Y + r.Height / 2};
  finger.Down(from);
  RunFrame();
  for (int i = 1; i <= 6; ++i) {
    finger.Move({from.x - r.Width * 0.1f * static_cast<float>(i), from.y});
    RunFrame();
  }
  finger.Up({from.x - r.Width * 0.6f, from.y});
  RunFrames(30);
  EXPECT_EQ(screen->CurrentPage(), 1);
  EXPECT_EQ(painted(), "gWg");
}

}  // namespace
