/*
 * Drives the combo counter through chains of collections and checks its count, its sounds, its
 * countdown and the stars earned. The counter reports to a fake display, which also lends it the
 * routine owner its countdown runs on, so running frames of the test world moves the countdown. A
 * collection grows the combo before its stars are worked out from the new count. The last test
 * checks the star arithmetic alone, without a world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routine/RoutineOwner.h"
#include "src/core/C.h"
#include "src/gameplay/ComboController.h"
#include "src/flow/rules/IComboDisplay.h"
#include "src/gameplay/StarRules.h"
#include "tests/support/WorldFixture.h"

namespace {

using Game::ComboController;
using Game::StarRules;

// Records what the combo counter shows; its countdown runs on the world's scheduler.
class FakeComboDisplay : public Game::IComboDisplay {
 public:
  explicit FakeComboDisplay(engine::World& world) : _host(&world.Routines()) {}
  void SetCombo(int combo) override {
    LastCombo = combo;
    TextVisible = combo > 0;
  }
  // Stores the share of time left, from 1 for a full countdown down to 0.
  void SetDuration(float duration, float maxDuration) override { Fill = duration / maxDuration; }
  void Reset() override {
    SetCombo(0);
    Fill = 0;
    ++Resets;
  }
  engine::RoutineOwner& RoutineHost() override { return _host; }

  int LastCombo = 0;
  bool TextVisible = false;
  float Fill = 0;
  int Resets = 0;

 private:
  engine::RoutineOwner _host;
};

class ComboControllerTest : public testing_support::WorldFixture {
 protected:
  ComboControllerTest() : display(world), combo(&display, [this](int n) { sounds.push_back(n); }) {}

  // One collection as the play controller makes it: the combo grows, then the stars.
  int Collect() {
    // The order matters: the first collection raises the count to 1 and so earns 1 star.
    combo.AddCombo(0, false);
    return StarRules::StarsForCollection(combo.Count());
  }
  // Runs until `seconds` of game time have passed since the fixture started.
  void RunUntil(float seconds) {
    while (world.GetTime().Time + 1e-6 < seconds) RunFrame();
  }

  // Declared before `combo`, which keeps a pointer to it, so it is built first and destroyed last.
  FakeComboDisplay display;
  ComboController combo;
  std::vector<int> sounds;
};

TEST_F(ComboControllerTest, ChainsOverTimeEarnGrowingStarsThenBreak) {
  struct Step {
    float at;
    int stars;
  };
  // The 60 second wait keeps the chain because one collection has no time limit; 62 is within five
  // seconds of 60, but 70 is eight after 62, so the chain starts over at 1.
  const Step steps[] = {{0, 1}, {60, 2}, {62, 3}, {70, 1}, {71, 2}};
  std::vector<int> earned;
  for (const Step& step : steps) {
    RunUntil(step.at);
    earned.push_back(Collect());
  }
  EXPECT_EQ(earned, (std::vector<int>{1, 2, 3, 1, 2}));
  EXPECT_EQ(sounds, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(ComboControllerTest, ChainBreaksFiveSecondsAfterTheLatestCollection) {
  Collect();
  RunSeconds(30);
  EXPECT_EQ(combo.Count(), 1) << "a single collection has no time limit";
  EXPECT_FALSE(combo.CountdownRunning());

  Collect();
  // The display runs one behind the count: two collections show 1.
  EXPECT_EQ(display.LastCombo, 1);
  EXPECT_TRUE(display.TextVisible);
  RunFrame();
  EXPECT_GT(display.Fill, 0.99f);
  RunSeconds(2.5f);
  EXPECT_NEAR(display.Fill, 0.5f, 0.02f);
  EXPECT_EQ(combo.Count(), 2);
  RunSeconds(2.6f);
  EXPECT_EQ(combo.Count(), 0);
  EXPECT_FALSE(display.TextVisible);
  EXPECT_EQ(display.Fill, 0);
  EXPECT_FALSE(combo.CountdownRunning());
}

TEST_F(ComboControllerTest, PauseFreezesTheCountdown) {
  Collect();
  Collect();
  RunSeconds(1);
  combo.SetPause(true);
  // About four seconds are left, so twenty paused seconds would break the chain if the countdown
  // still ran.
  float left = combo.Duration();
  RunSeconds(20);
  EXPECT_EQ(combo.Duration(), left);
  EXPECT_EQ(combo.Count(), 2);
  combo.SetPause(false);
  RunSeconds(left + 0.1f);
  EXPECT_EQ(combo.Count(), 0);
}

TEST_F(ComboControllerTest, ResetAndExplicitBreak) {
  Collect();
  Collect();
  Collect();
  combo.Reset();
  EXPECT_EQ(combo.Count(), 0);
  EXPECT_EQ(combo.GetCombo(), 1);
  EXPECT_EQ(display.Resets, 1);
  EXPECT_EQ(Collect(), 1);

  Collect();
  // With `true` the call ends the chain instead of growing it.
  combo.AddCombo(0, true);
  EXPECT_EQ(combo.Count(), 0);
  EXPECT_FALSE(display.TextVisible);
  EXPECT_FALSE(combo.CountdownRunning());
}

TEST_F(ComboControllerTest, DestroyingTheCounterStopsItsCountdown) {
  auto other = std::make_unique<ComboController>(&display);
  // It takes two matches to start a countdown; one alone sets no limit.
  other->TriggerMatch();
  other->TriggerMatch();
  EXPECT_TRUE(other->CountdownRunning());
  other.reset();
  RunSeconds(6);  // a countdown left behind would touch the destroyed counter
  EXPECT_EQ(display.RoutineHost().RunningRoutineCount(), 0u);
}

TEST(StarRulesTest, BonusStarsForSecondsLeft) {
  struct Row {
    const char* name;
    float seconds;
    int stars;
  };
  // One star for each whole ten seconds, with the rest dropped: 29.9 gives 2 and 125 gives 12.
  // Negative time gives none.
  const Row rows[] = {{"none left", 0, 0},           {"just under ten", 9.99f, 0},
                      {"exactly ten", 10, 1},        {"29.9 seconds", 29.9f, 2},
                      {"tutorial countdown", -1, 0}, {"a long countdown", 125, 12}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StarRules::BonusStars(row.seconds), row.stars);
  }
  EXPECT_EQ(StarRules::StarsForCollection(0), 1);
  EXPECT_EQ(StarRules::StarsForCollection(4), 4);
}

}  // namespace
