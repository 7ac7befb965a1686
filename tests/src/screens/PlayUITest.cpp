/*
 * Drives the play screen through its own calls, the player profile and simulated input, then
 * compares what it shows with expected texts, active flags, positions and scales. Each test gets a
 * fresh world, rig and screen from the fixture, already past the fade-in. Input goes from the
 * simulator through the event system to the screen, whose handlers write to the rig's journal, so
 * the journal tells which handlers ran and in what order. Several tests walk tables of rows on one
 * screen and profile, so state carries over from row to row unless the loop resets it.
 */
#include "src/screens/PlayUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "src/screens/UIBtnBooster.h"
#include "src/screens/UICombo.h"
#include "tests/src/screens/PlayScreenRig.h"
#include "tests/support/WorldFixture.h"

namespace screens_test {
namespace {

using Game::ResourceID;

class PlayUITest : public testing_support::WorldFixture {
 protected:
  // The size is set before the screen is shown, and it equals the canvas reference size, so layout
  // units and screen pixels match one to one in the tests below.
  PlayUITest() {
    world.SetScreenSize(1080, 1920);
    screen = rig.Show();
  }
  // The null check waits until here because ASSERT macros cannot be used in a constructor. A fatal
  // failure in SetUp also keeps the test body from running with a null screen.
  void SetUp() override {
    ASSERT_NE(screen, nullptr);
    RunFrames(20);  // past the screen's fade-in
  }

  // Searches the screen's list by type. A missing type is recorded as a failure that names it, and
  // the caller gets nullptr.
  Game::UIBtnBooster* Button(ResourceID type) {
    for (Game::UIBtnBooster* b : screen->Boosters())
      if (b->Type == type) return b;
    ADD_FAILURE() << "no button for " << ToString(type);
    return nullptr;
  }
  engine::Vector2 ScreenOf(engine::Component* c) {
    return screen->ScreenPointOf(c->Object().GetComponent<engine::RectTransform>());
  }
  // Press and release each get a frame of their own, so the input dispatcher meets them as two
  // separate changes. Tests read the journal right after this returns.
  void Tap(engine::Vector2 p) {
    sim.Down(p);
    RunFrame();
    sim.Up(p);
    RunFrame();
  }
  // Hands over the entries so far and empties the journal. Tests also call it for the clearing
  // alone, so that the next comparison sees just the calls caused by the step under test.
  std::vector<std::string> TakeJournal() {
    auto out = rig.journal;
    rig.journal.clear();
    return out;
  }

  // Members are built in this order before the constructor body runs, and the world in the base
  // class exists before them. On the way out the rig goes before the world, which lets its
  // destructor still find and destroy the screen.
  PlayScreenRig rig{world};
  Game::PlayUI* screen = nullptr;
  engine::InputSimulator sim{world};
};

TEST_F(PlayUITest, CountdownReadsMinutesAndSecondsOfTheRoundedTime) {
  struct Row {
    const char* name;
    int seconds;
    const char* text;
  };
  // The label takes whole seconds, so fractions are rounded first. 59.6 becomes 60 and then reads
  // 01:00, not 00:60. Minutes run past 59 without an hours field, and a negative time reads as
  // zero.
  const Row rows[] = {
      {"75 s", 75, "01:15"},
      {"an hour is not wrapped", 3600, "60:00"},
      {"nothing left", 0, "00:00"},
      {"0.4 s rounds to 0", Game::PlayUI::RoundSeconds(0.4f), "00:00"},
      {"59.6 s rounds up", Game::PlayUI::RoundSeconds(59.6f), "01:00"},
      {"2.5 s rounds to even 2", Game::PlayUI::RoundSeconds(2.5f), "00:02"},
      {"3.5 s rounds to even 4", Game::PlayUI::RoundSeconds(3.5f), "00:04"},
      {"a negative time", -5, "00:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    screen->UpdateDuration(row.seconds);
    EXPECT_EQ(screen->TextDuration->GetText(), row.text);
  }
}

TEST_F(PlayUITest, RoundSecondsTakesHalvesToEvenAndStaysInRange) {
  struct Row {
    const char* name;
    float seconds;
    int expected;
  };
  const Row rows[] = {
      {"0.5", 0.5f, 0},
      {"1.5", 1.5f, 2},
      {"0.49", 0.49f, 0},
      {"0.51", 0.51f, 1},
      {"-0.5", -0.5f, 0},
      {"-1.5", -1.5f, -2},
      {"nan", std::nanf(""), 0},
      {"huge", 1e20f, std::numeric_limits<int>::max()},
      {"infinite", -std::numeric_limits<float>::infinity(), std::numeric_limits<int>::min()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Game::PlayUI::RoundSeconds(row.seconds), row.expected);
  }
}

// LoadLevel builds the title from the number, while SetLevel shows its text as given. Reset is
// checked after a nonzero total, so the 0 must come from it.
TEST_F(PlayUITest, TitleAndStarsShowTheLevelAndTheAttemptsTotal) {
  screen->LoadLevel(12);
  EXPECT_EQ(screen->LevelText()->GetText(), "Level 12");
  screen->SetStars(7);
  EXPECT_EQ(screen->StarsText()->GetText(), "7");
  screen->Reset();
  EXPECT_EQ(screen->StarsText()->GetText(), "0");
  screen->SetLevel("Tutorial");
  EXPECT_EQ(screen->LevelText()->GetText(), "Tutorial");
}

// A booster unlocks when its level is reached and it has also been introduced; either one alone
// leaves it locked. The stock display is independent of the lock: a locked button still shows
// "x2", and an empty stock swaps the count for the plus badge.
TEST_F(PlayUITest, BoosterButtonsShowStockAndLockFromTheProfile) {
  struct Expect {
    ResourceID type;
    bool locked;
    const char* unlockText;
    bool countShown;
    const char* countText;
    bool plusShown;
  };
  struct Row {
    const char* name;
    int level;
    std::vector<ResourceID> introduced;
    std::vector<std::pair<ResourceID, int>> stock;
    std::vector<Expect> expect;
  };
  const Row rows[] = {
      {"a new player on level 1: all locked",
       1,
       {},
       {},
       {{ResourceID::Hint, true, "Level 3", true, "x2", false},
        {ResourceID::Time, true, "Level 5", true, "x1", false},
        {ResourceID::Undo, true, "Level 8", false, "+", true}}},
      {"level 5, hint and time introduced",
       5,
       {ResourceID::Hint, ResourceID::Time},
       {{ResourceID::Hint, 3}, {ResourceID::Time, 0}},
       {{ResourceID::Hint, false, "Level 3", true, "x3", false},
        {ResourceID::Time, false, "Level 5", false, "+", true},
        {ResourceID::Undo, true, "Level 8", false, "+", true}}},
      {"undo: level reached but not introduced stays locked",
       9,
       {},
       {{ResourceID::Undo, 4}},
       {{ResourceID::Hint, false, "Level 3", true, "x2", false},
        {ResourceID::Time, false, "Level 5", true, "x1", false},
        {ResourceID::Undo, true, "Level 8", true, "x4", false}}},
  };
  // Rows only add introductions, as a player's run does.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Puts each stock back to its configured default. Without this the zero that the second row
    // gives Time would last into the third, which expects "x1".
    for (ResourceID t : {ResourceID::Hint, ResourceID::Time, ResourceID::Undo})
      rig.profile->SetCountBooster(t, rig.configs.Get(t).DefaultValue);
    rig.profile->SetCurrentLevel(row.level);
    // Introductions stay in the profile, so the order of the rows matters. The third row lists
    // none, yet expects Hint and Time unlocked because the second row introduced them.
    for (ResourceID t : row.introduced) rig.profile->SetIntroduceBooster(t);
    for (auto [t, n] : row.stock) rig.profile->SetCountBooster(t, n);
    // Comes after the profile is filled, so the buttons are checked against the level,
    // introductions and stock just written.
    screen->LoadLevel(row.level);
    for (const Expect& e : row.expect) {
      SCOPED_TRACE(std::string(ToString(e.type)));
      Game::UIBtnBooster* b = Button(e.type);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->LockOverlay()->ActiveSelf(), e.locked);
      EXPECT_EQ(b->UnlockText()->GetText(), e.unlockText);
      // Interactable follows the lock and not the stock: in the second row Time has nothing left
      // and can still be pressed.
      EXPECT_EQ(b->GetButton()->Interactable, !e.locked);
      EXPECT_EQ(b->CountText()->Object().ActiveSelf(), e.countShown);
      EXPECT_EQ(b->CountText()->GetText(), e.countText);
      EXPECT_EQ(b->AddBadge()->ActiveSelf(), e.plusShown);
    }
  }
}

TEST_F(PlayUITest, TouchesOnBoosterButtonsReachTheHandlerOnlyWhenAllowed) {
  rig.profile->SetCurrentLevel(5);
  rig.profile->SetIntroduceBooster(ResourceID::Hint);
  rig.profile->SetIntroduceBooster(ResourceID::Time);
  rig.profile->SetCountBooster(ResourceID::Time, 0);
  screen->LoadLevel(5);
  RunFrame();
  struct Row {
    const char* name;
    ResourceID type;
    bool touchDisabled;
    std::vector<std::string> journal;
  };
  // The tap sound comes before the handler's entry. A refused touch leaves the journal empty, so
  // it makes no sound either. Undo is locked here because level 5 is below its level 8 and it was
  // not introduced.
  const Row rows[] = {
      {"an unlocked booster", ResourceID::Hint, false, {"tap", "booster Hint"}},
      {"an empty stock still asks (the offer opens)",
       ResourceID::Time,
       false,
       {"tap", "booster Time"}},
      {"a locked booster", ResourceID::Undo, false, {}},
      {"touches switched off", ResourceID::Hint, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    screen->EnableTouchBooster(row.type, !row.touchDisabled);
    TakeJournal();
    Tap(ScreenOf(Button(row.type)));
    EXPECT_EQ(TakeJournal(), row.journal);
    // Turns touches back on, so a row that switched them off does not silence the same button in a
    // later one.
    screen->EnableTouchBooster(row.type, true);
  }
}

TEST_F(PlayUITest, PauseButtonPlaysTheTapThenPauses) {
  engine::Transform* pause = screen->Object().GetTransform().Find("TopBar/BtnPause");
  ASSERT_NE(pause, nullptr);
  TakeJournal();
  auto* rect = pause->Object().GetComponent<engine::RectTransform>();
  engine::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  // Halfway between two opposite corners is the middle of the button, wherever its pivot lies.
  Tap(rect->GetCanvas()->RootCanvas()->WorldToScreen((corners[0] + corners[2]) * 0.5f));
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap", "pause"}));
}

TEST_F(PlayUITest, HintAttentionPulsesOnceAndStopsAtScaleOne) {
  Game::UIBtnBooster* hint = Button(ResourceID::Hint);
  ASSERT_NE(hint, nullptr);
  screen->EnableHintBooster(ResourceID::Hint, true);
  // The second call must not stack another tween on the running one; the count of killed tweens
  // further down proves it.
  screen->EnableHintBooster(ResourceID::Hint, true);
  EXPECT_TRUE(hint->IsPulsing());
  // One PulseSeconds takes the scale from 1 to PulseScale and the next brings it back. The checks
  // after one, two and three of them therefore expect the peak, rest and the peak again.
  RunSeconds(Game::UIBtnBooster::PulseSeconds);
  EXPECT_NEAR(hint->GetTransform().LocalScale().x, Game::UIBtnBooster::PulseScale, 0.02f);
  RunSeconds(Game::UIBtnBooster::PulseSeconds);
  EXPECT_NEAR(hint->GetTransform().LocalScale().x, 1.0f, 0.02f);
  RunSeconds(Game::UIBtnBooster::PulseSeconds);
  EXPECT_NEAR(hint->GetTransform().LocalScale().x, Game::UIBtnBooster::PulseScale, 0.02f)
      << "the pulse repeats";
  // The return value is the number of tweens killed, so this check also ends the pulse from
  // outside, near its peak. The steps below begin from that state.
  EXPECT_EQ(engine::Tween::KillTweensOf(&hint->Object()), 1) << "one pulse, not two";

  screen->EnableHintBooster(ResourceID::Hint, true);
  RunSeconds(0.15f);
  // Switched off partway through a pulse, the button must return to exactly 1 at once. The frames
  // that follow show that no leftover tween moves it again.
  screen->EnableHintBooster(ResourceID::Hint, false);
  EXPECT_FALSE(hint->IsPulsing());
  EXPECT_EQ(hint->GetTransform().LocalScale().x, 1.0f);
  RunFrames(10);
  EXPECT_EQ(hint->GetTransform().LocalScale().x, 1.0f);
  EXPECT_FALSE(Button(ResourceID::Time)->IsPulsing());
}

// A booster is due when its level is reached and it has not been introduced. At level 6 both Hint
// (level 3) and Time (level 5) qualify, and Hint wins by coming first; once it is introduced, Time
// is next. With nothing due the answer is None.
TEST_F(PlayUITest, BoosterDueForIntroductionIsTheFirstInListOrder) {
  struct Row {
    const char* name;
    int level;
    std::vector<ResourceID> introduced;
    ResourceID expected;
  };
  const Row rows[] = {
      {"level 1: none yet", 1, {}, ResourceID::None},
      {"level 3: hint", 3, {}, ResourceID::Hint},
      {"level 6, nothing introduced: hint first", 6, {}, ResourceID::Hint},
      {"level 6, hint introduced: time", 6, {ResourceID::Hint}, ResourceID::Time},
      {"level 9, hint and time introduced: undo",
       9,
       {ResourceID::Hint, ResourceID::Time},
       ResourceID::Undo},
      {"all introduced",
       9,
       {ResourceID::Hint, ResourceID::Time, ResourceID::Undo},
       ResourceID::None},
  };
  // Rows only add introductions, as a player's run does.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rig.profile->SetCurrentLevel(row.level);
    for (ResourceID t : row.introduced) rig.profile->SetIntroduceBooster(t);
    // No LoadLevel comes before this, so the answer has to follow the profile's present state.
    EXPECT_EQ(screen->GetBoosterUnlock(), row.expected);
  }
}

TEST_F(PlayUITest, ProfileBroadcastsUpdateTheButtonUntilTheScreenIsReleased) {
  screen->LoadLevel(1);
  rig.profile->SetCountBooster(ResourceID::Time, 4);
  // The label is checked after the broadcast, which names one type: Time changes to "x4" while
  // Hint keeps its "x2".
  rig.profile->BoardcastBoosterChanged(ResourceID::Time);
  EXPECT_EQ(Button(ResourceID::Time)->CountText()->GetText(), "x4");
  EXPECT_EQ(Button(ResourceID::Hint)->CountText()->GetText(), "x2");
  rig.profile->SetCountBooster(ResourceID::Time, 0);
  rig.profile->BoardcastBoosterChanged(ResourceID::Time);
  EXPECT_TRUE(Button(ResourceID::Time)->AddBadge()->ActiveSelf());

  rig.manager->ReleaseUI(screen, true);
  // The released screen is destroyed at the end of a frame, so this makes sure it is gone before
  // the next broadcasts.
  RunFrame();
  // A released screen is no longer told (the sanitizer would catch a call into it).
  rig.profile->BoardcastBoosterChanged(ResourceID::Time);
  rig.profile->BoardcastCoinChanged();
}

TEST_F(PlayUITest, AReleasedScreenDestroyedAfterItsProfileLeavesTheProfileAlone) {
  // Released (the screen stops listening), then the profile goes before the end of the
  // frame destroys the screen: the destruction must not reach into the dead profile.
  rig.manager->ReleaseUI(screen, true);
  // The economy rules were built on the profile, so they go first, as in the rig's destructor.
  rig.economy.reset();
  rig.profile.reset();
  RunFrame();
  // Shows that the screen really was destroyed after the profile. The rig's destructor then finds
  // no screen under this id and has nothing left to destroy.
  EXPECT_EQ(world.FindById(rig.screenId), nullptr);
}

TEST_F(PlayUITest, TheBackKeyAsksForThePauseWithoutATap) {
  TakeJournal();
  sim.Back();
  RunFrame();
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"pause"}));
}

TEST_F(PlayUITest, BannerBorderLiftsTheFooterAndTheBottomAnchors) {
  // Positions before any banner are the base for every row, so a lift that added up from one row
  // to the next would fail.
  const engine::Vector2 holderBefore = screen->ScreenPointOf(screen->BlockHolder);
  const engine::Vector2 downBefore = screen->ScreenPointOf(screen->BlockDown);
  const engine::Vector2 upBefore = screen->ScreenPointOf(screen->BlockUp);
  EXPECT_FALSE(screen->AdBorder()->Object().ActiveSelf());
  struct Row {
    const char* name;
    float offsetY;
    float y;
  };
  // A banner lifts the footer by its height plus 25, so 150 gives 175 and 90 gives 115. Zero adds
  // no margin and brings the footer back down. The upper anchor stays where it was in each row.
  const Row rows[] = {
      {"a banner of 150", 150, 175}, {"no banner", 0, 0}, {"a banner of 90", 90, 115}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    screen->SetAdBorderPosition(row.offsetY);
    EXPECT_TRUE(screen->AdBorder()->Object().ActiveSelf());
    EXPECT_EQ(screen->AdBorder()->AnchoredPosition.y, row.y);
    EXPECT_EQ(screen->FooterUI->AnchoredPosition.y, row.y);
    // A 1080 x 1920 screen draws the reference layout one to one.
    EXPECT_NEAR(screen->ScreenPointOf(screen->BlockHolder).y, holderBefore.y + row.y, 0.5f);
    EXPECT_NEAR(screen->ScreenPointOf(screen->BlockDown).y, downBefore.y + row.y, 0.5f);
    EXPECT_NEAR(screen->ScreenPointOf(screen->BlockUp).y, upBefore.y, 0.5f);
    EXPECT_NEAR(screen->AdBorderScreenPosY(), row.y, 0.5f);
  }
}

// Screen y grows upwards here, so a larger y is higher. The side anchors lie within 60 pixels of
// the edges of the 1080 pixel width, and the holder sits at its middle, 540. Each booster's point
// must be more than 190 pixels below the holder's.
TEST_F(PlayUITest, AnchorsLeaveTheBoardBetweenTheBarsAndTheHolderAboveTheBoosters) {
  const engine::Vector2 up = screen->ScreenPointOf(screen->BlockUp);
  const engine::Vector2 down = screen->ScreenPointOf(screen->BlockDown);
  const engine::Vector2 left = screen->ScreenPointOf(screen->BlockLeft);
  const engine::Vector2 right = screen->ScreenPointOf(screen->BlockRight);
  const engine::Vector2 holder = screen->ScreenPointOf(screen->BlockHolder);
  const engine::Vector2 timer =
      screen->ScreenPointOf(screen->TextDuration->Object().GetComponent<engine::RectTransform>());
  EXPECT_GT(up.y, down.y + 900) << "a tall play area";
  EXPECT_LT(up.y, timer.y) << "the board stays below the top bar";
  EXPECT_LT(left.x, 60);
  EXPECT_GT(right.x, 1020);
  EXPECT_LT(holder.y, down.y);
  EXPECT_NEAR(holder.x, 540, 1);
  for (Game::UIBtnBooster* b : screen->Boosters()) EXPECT_LT(ScreenOf(b).y + 100, holder.y - 90);
}

TEST_F(PlayUITest, TutorialHidesTheBoostersAndTheCountdown) {
  // The tutorial switch works on the containers, so the parents of the first button and of the
  // countdown label are checked, not the button and label themselves.
  engine::SceneObject* boosters = &screen->Boosters()[0]->GetTransform().Parent()->Object();
  engine::SceneObject* timer = &screen->TextDuration->GetTransform().Parent()->Object();
  screen->EnableTutorial(true);
  EXPECT_FALSE(boosters->ActiveSelf());
  EXPECT_FALSE(timer->ActiveSelf());
  screen->EnableTutorial(false);
  EXPECT_TRUE(boosters->ActiveSelf());
  EXPECT_TRUE(timer->ActiveSelf());
}

TEST_F(PlayUITest, IntroducedBoosterFliesOntoItsButtonAndCallsBackOnce) {
  rig.profile->SetCurrentLevel(5);
  screen->LoadLevel(5);
  Game::UIBtnBooster* time = Button(ResourceID::Time);
  ASSERT_NE(time, nullptr);
  engine::Transform* parent = screen->SpriteSample()->GetTransform().Parent();
  const size_t childrenBefore = parent->Children().size();
  const engine::Vector3 start = screen->GetTransform().Position();  // the screen's centre
  const engine::Vector3 icon = time->Icon->GetTransform().Position();

  int calls = 0;
  engine::Vector3 landedAt{0};
  engine::Transform* flying = nullptr;
  // The callback runs while the copy still exists, so its landing place is read there. The pointer
  // is filled in after this call returns, hence the null check in case the callback comes at once.
  screen->PlayIntroduceBooster(ResourceID::Time, start, [&] {
    ++calls;
    if (flying) landedAt = flying->Position();  // the copy goes at the end of the frame
  });
  // The copy has the same name as the sample, so the active flag is what tells the two apart.
  for (engine::Transform* c : parent->Children())
    if (c->Object().Name() == screen->SpriteSample()->Name() && c->Object().ActiveSelf())
      flying = c;
  ASSERT_NE(flying, nullptr);
  auto* image = flying->Object().GetComponent<engine::UiImage>();
  ASSERT_TRUE(image && image->GetSprite());
  EXPECT_EQ(image->GetSprite()->Name, "Sprites/booster_time") << "the booster's own picture";
  EXPECT_NEAR(flying->Position().x, start.x, 1.0f);
  EXPECT_NEAR(flying->Position().y, start.y, 1.0f);
  EXPECT_EQ(parent->Children().size(), childrenBefore + 1) << "a copy of the sample flies";
  RunSeconds(0.4f);
  EXPECT_EQ(calls, 0) << "still growing";
  // Together with the 0.4 seconds already run, this outlasts the growing and the path by 0.4
  // seconds, so the flight has ended by the check.
  RunSeconds(Game::PlayUI::IntroGrowSeconds + Game::PlayUI::IntroPathSeconds);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(landedAt.x, icon.x, 1.0f);
  EXPECT_NEAR(landedAt.y, icon.y, 1.0f);
  // The extra second would expose a repeated callback, and gives the copy time to be removed.
  RunSeconds(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(parent->Children().size(), childrenBefore) << "the copy is gone";
}

// Coin has a record but no booster button, so there is nowhere to fly. The callback must still
// come, and within the call itself, since no frame is run before the check.
TEST_F(PlayUITest, IntroductionWithoutAButtonCallsBackAtOnce) {
  int calls = 0;
  screen->PlayIntroduceBooster(ResourceID::Coin, {0, 0, 0}, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST_F(PlayUITest, ComboDisplayShowsTheCountAndTheTimeLeft) {
  Game::UICombo* combo = screen->ComboUI;
  ASSERT_NE(combo, nullptr);
  auto* text = combo->Object().GetComponentInChildren<engine::Text>(true);
  auto* fill = screen->Object().GetTransform().Find("Combo/TextCombo/Gauge/Fill");
  ASSERT_TRUE(text && fill);
  auto* gauge = fill->Object().GetComponent<engine::UiImage>();
  struct Row {
    const char* name;
    int combo;
    float duration, maxDuration;
    bool shown;
    float fillAmount;
  };
  // The gauge shows the time left over the maximum: 2.5 of 5 fills 0.5. A maximum of zero gives an
  // empty gauge and not a division by zero. The label depends on the count alone and is hidden at
  // zero and below.
  const Row rows[] = {
      {"combo 3, half the time", 3, 2.5f, 5, true, 0.5f},
      {"combo 1, full", 1, 5, 5, true, 1},
      {"no combo", 0, 0, 5, false, 0},
      {"broken chain", -1, 0, 5, false, 0},
      {"no maximum", 2, 1, 0, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    combo->SetCombo(row.combo);
    combo->SetDuration(row.duration, row.maxDuration);
    EXPECT_EQ(text->Object().ActiveSelf(), row.shown);
    if (row.shown) {
      EXPECT_EQ(text->GetText(), "Combo x" + std::to_string(row.combo));
    }
    EXPECT_FLOAT_EQ(gauge->FillAmount(), row.fillAmount);
  }
  // Leaves a visible label and a gauge at 0.8 first, so the cleared state checked below can only
  // come from Reset.
  combo->SetCombo(4);
  combo->SetDuration(4, 5);
  combo->Reset();
  EXPECT_FALSE(text->Object().ActiveSelf());
  EXPECT_FLOAT_EQ(gauge->FillAmount(), 0);
}

}  // namespace
}  // namespace screens_test
