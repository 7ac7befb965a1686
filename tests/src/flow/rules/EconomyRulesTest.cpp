/*
 * Checks booster unlocking and the economy amounts as EconomyRules reports them. The rules are
 * built on a PlayerProfile, which in turn reads a preferences store, so a test sets a level, flag
 * or key underneath and asks the rules what follows. The fixture gives each test a fresh store and
 * its own booster records.
 */
#include "src/flow/rules/EconomyRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "tests/src/flow/rules/ProfileFixture.h"

namespace {

using Game::EconomyRules;
using Game::ResourceID;

class EconomyRulesTest : public rulestest::ProfileFixture {
 protected:
  // The base constructor has already made the profile, so it can be dereferenced here. Replacing
  // the profile with Make() or Reopen() would leave these rules on the old one.
  EconomyRules rules{*profile};
};

// Hint unlocks at level 3 in the test records: it is due to be introduced from level 3
// on, and counts as unlocked only once introduced.
TEST_F(EconomyRulesTest, BoosterIsIntroducedFromItsLevelAndUnlockedAfterwards) {
  struct Row {
    int level;
    bool introduced;
    bool ready;
    bool unlocked;
  };
  const std::vector<Row> rows = {
      {1, false, false, false}, {2, false, false, false}, {3, false, true, false},
      {4, false, true, false},  {2, true, false, false},  {3, true, false, true},
      {40, true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "level " << row.level << " introduced " << row.introduced);
    // Clears the introduction flag, which would otherwise carry over from an earlier row.
    prefs->DeleteAll();
    profile->SetCurrentLevel(row.level);
    if (row.introduced) rules.SetIntroduceBooster(ResourceID::Hint);
    EXPECT_EQ(rules.ReadyForUnlockBooster(ResourceID::Hint), row.ready);
    EXPECT_EQ(rules.IsUnlockBooster(ResourceID::Hint), row.unlocked);
  }
}

TEST_F(EconomyRulesTest, IntroducingOneBoosterLeavesTheOthers) {
  // Level 8 is where Undo, the last of the three, unlocks, so all three boosters are due.
  profile->SetCurrentLevel(8);
  rules.SetIntroduceBooster(ResourceID::Time);
  EXPECT_TRUE(profile->HaveIntroduceBooster(ResourceID::Time));
  EXPECT_FALSE(prefs->HasUnsavedChanges());
  EXPECT_TRUE(rules.IsUnlockBooster(ResourceID::Time));
  EXPECT_TRUE(rules.ReadyForUnlockBooster(ResourceID::Hint));
  EXPECT_TRUE(rules.ReadyForUnlockBooster(ResourceID::Undo));
}

TEST_F(EconomyRulesTest, BoosterWithoutARecordIsNeverOffered) {
  Game::ResourceConfigs none;
  Game::PlayerProfile bare(*prefs, none);
  EconomyRules bareRules(bare);
  engine::LogCapture log;
  bare.SetCurrentLevel(1000000);
  EXPECT_FALSE(bareRules.ReadyForUnlockBooster(ResourceID::Undo));
  bareRules.SetIntroduceBooster(ResourceID::Undo);
  EXPECT_FALSE(bareRules.IsUnlockBooster(ResourceID::Undo));
  // Three calls asked about the missing record, yet it is logged once.
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(EconomyRulesTest, RevivePriceAndAdRewardFollowTheirKeys) {
  EXPECT_EQ(rules.GetRevivePrice(), 800);
  EXPECT_EQ(rules.GetRewardWatchAd(), 100);
  // Written straight to the store after the rules were built, so the new amounts show that nothing
  // is cached.
  prefs->SetInt("PRICE_REVIVE", 650);
  prefs->SetInt("REWARD_WATCH_AD", 140);
  EXPECT_EQ(rules.GetRevivePrice(), 650);
  EXPECT_EQ(rules.GetRewardWatchAd(), 140);
}

}  // namespace
