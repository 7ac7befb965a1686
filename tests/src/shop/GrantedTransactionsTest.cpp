/*
 * Checks which transaction ids the player's profile remembers as granted and when its changes
 * reach the saved file. The tests write through the profile, then compare its answers or the
 * contents of freshly opened preferences. The batch test depends on reading the file while the
 * profile is still in use, since the profile itself already shows the new values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/src/flow/rules/ProfileFixture.h"

namespace shoptest {
namespace {

using Game::PlayerProfile;
using Game::ResourceID;

class GrantedTransactionsTest : public rulestest::ProfileFixture {};

TEST_F(GrantedTransactionsTest, GrantedIdsAreKeptAcrossRunsOnceEachNewestLast) {
  profile->AddGrantedTransaction("GPA.1");
  profile->AddGrantedTransaction("GPA.2");
  profile->AddGrantedTransaction("GPA.1");
  profile->AddGrantedTransaction("");
  profile->AddGrantedTransaction("GPA.3\nGPA.4");  // would read back as two ids
  Reopen();
  // Three of the five calls leave no trace: the repeat, the empty id and the one with a line
  // break. The repeated GPA.1 keeps its first place.
  EXPECT_EQ(profile->GrantedTransactions(), (std::vector<std::string>{"GPA.1", "GPA.2"}));
  EXPECT_TRUE(profile->HasGrantedTransaction("GPA.2"));
  EXPECT_FALSE(profile->HasGrantedTransaction("GPA.3"));
  // Ids are compared whole, so the start of a stored id is no match.
  EXPECT_FALSE(profile->HasGrantedTransaction("GPA"));
}

TEST_F(GrantedTransactionsTest, TheListKeepsTheNewestWhenFull) {
  const size_t n = PlayerProfile::kGrantedTransactionsKept + 3;
  for (size_t i = 0; i < n; ++i) profile->AddGrantedTransaction(fmt::format("T{}", i));
  auto ids = profile->GrantedTransactions();
  ASSERT_EQ(ids.size(), PlayerProfile::kGrantedTransactionsKept);
  // Three ids more than fit push out T0, T1 and T2.
  EXPECT_EQ(ids.front(), "T3");
  EXPECT_EQ(ids.back(), fmt::format("T{}", n - 1));
}

TEST_F(GrantedTransactionsTest, ASaveBatchReachesTheDiskWholeAtItsEndOnly) {
  // Batches nest: two begins need two ends before anything is written.
  profile->BeginSaveBatch();
  profile->BeginSaveBatch();
  profile->AddGrantedTransaction("T1");
  profile->SetCoin(700);
  profile->AddBooster(ResourceID::Hint, 3);
  profile->SetCoinInBank(100);
  profile->EndSaveBatch();
  // Still inside the outer batch: a kill now loses the whole group.
  EXPECT_EQ(ReopenPrefs()->GetInt(PlayerProfile::KEY_COIN, 0), 0);
  EXPECT_EQ(ReopenPrefs()->GetString(PlayerProfile::KEY_GRANTED_TRANSACTIONS, ""), "");
  profile->EndSaveBatch();
  auto saved = ReopenPrefs();
  EXPECT_EQ(saved->GetInt(PlayerProfile::KEY_COIN, 0), 700);
  // A fresh profile holds 2 hints, and 3 were added.
  EXPECT_EQ(saved->GetInt("COUNT_BOOSTER_HINT", 0), 5);
  EXPECT_EQ(saved->GetInt(PlayerProfile::KEY_COIN_IN_BANK, 0), 100);
  EXPECT_EQ(saved->GetString(PlayerProfile::KEY_GRANTED_TRANSACTIONS, ""), "T1");
  // Outside a batch every write is saved at once again; an extra end changes nothing.
  profile->EndSaveBatch();
  profile->SetCoin(5);
  EXPECT_EQ(ReopenPrefs()->GetInt(PlayerProfile::KEY_COIN, 0), 5);
}

}  // namespace
}  // namespace shoptest
