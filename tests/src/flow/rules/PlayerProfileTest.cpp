/*
 * Checks the player's saved progress, stock and prices: their defaults, the literal keys they are
 * stored under, and their survival when the store is dropped and reopened. Tests reach the same
 * data from two sides, through the profile's methods and directly through the preferences store,
 * so a mismatch in key or format shows up. Booster defaults come from the fixture's records rather
 * than from the profile. The last tests cover listeners, which hear of a change only when a
 * broadcast is asked for, and which may alter the listener list while one is running.
 */
#include "src/flow/rules/PlayerProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/PrefsLevelSource.h"
#include "tests/src/flow/rules/ProfileFixture.h"

namespace {

using Game::PlayerProfile;
using Game::ResourceID;
using namespace std::chrono;

// Coin also has a record in the fixture but is left out, because its amount is read through Coin()
// and not through the booster methods.
constexpr ResourceID kBoosters[] = {ResourceID::Hint, ResourceID::Time, ResourceID::Undo};

class PlayerProfileTest : public rulestest::ProfileFixture {};

TEST_F(PlayerProfileTest, NewPlayerStartsFromTheDefaults) {
  EXPECT_EQ(profile->Coin(), 0);
  EXPECT_EQ(profile->Star(), 0);
  EXPECT_EQ(profile->CoinInBank(), 0);
  EXPECT_EQ(profile->CurrentLevel(), 1);
  EXPECT_FALSE(profile->RemoveAds());
  EXPECT_EQ(profile->GetRevivePrice(), 800);
  EXPECT_EQ(profile->GetRewardWatchAd(), 100);
  EXPECT_EQ(profile->GetRewardFree(), 100);
  EXPECT_EQ(profile->GetRewardLevelComplete(), 50);
  // DefaultValue serves twice, as the starting stock and as the number of boosters one purchase
  // gives. For Hint the record holds 2 and 300, so the count is 2, a purchase gives 2 and the
  // price is 300.
  for (ResourceID type : kBoosters) {
    SCOPED_TRACE(Game::ToString(type));
    const Game::ResourceConfig& record = configs.Get(type);
    EXPECT_EQ(profile->GetCountBooster(type), record.DefaultValue);
    EXPECT_EQ(profile->GetRewardBuyBooster(type), record.DefaultValue);
    EXPECT_EQ(profile->GetBoosterPrice(type), record.BasePrice);
    EXPECT_FALSE(profile->HaveIntroduceBooster(type));
  }
  // No free-reward time saved: 1 January 1900 00:00:00, so the reward is due at once.
  auto freeReward = profile->TimeReceiveFreeReward();
  ASSERT_TRUE(freeReward) << freeReward.ErrorMessage();
  EXPECT_EQ(*freeReward, sys_days(year(1900) / January / 1));
  EXPECT_FALSE(prefs->HasKey(PlayerProfile::KEY_COIN)) << "reading writes nothing";
}

// The saved keys are what earlier versions wrote: a value under the literal key is what
// the profile reads, and what the profile writes lands under it.
TEST_F(PlayerProfileTest, ReadsAndWritesTheSavedKeys) {
  // The keys are spelled out instead of taken from the profile's constants, so renaming a
  // constant's value fails here before it loses players' saved data. std::function accepts the
  // member function pointers below and passes the profile as their object.
  struct Row {
    const char* key;
    std::function<void(PlayerProfile&, int)> write;
    std::function<int(const PlayerProfile&)> read;
  };
  const std::vector<Row> rows = {
      {"CURRENT_LEVEL", &PlayerProfile::SetCurrentLevel, &PlayerProfile::CurrentLevel},
      {"KEY_COIN", &PlayerProfile::SetCoin, &PlayerProfile::Coin},
      {"KEY_STAR", &PlayerProfile::SetStar, &PlayerProfile::Star},
      {"KEY_COIN_IN_BANK", &PlayerProfile::SetCoinInBank, &PlayerProfile::CoinInBank},
      {"COUNT_BOOSTER_HINT",
       [](PlayerProfile& p, int v) { p.SetCountBooster(ResourceID::Hint, v); },
       [](const PlayerProfile& p) { return p.GetCountBooster(ResourceID::Hint); }},
      {"COUNT_BOOSTER_UNDO",
       [](PlayerProfile& p, int v) { p.SetCountBooster(ResourceID::Undo, v); },
       [](const PlayerProfile& p) { return p.GetCountBooster(ResourceID::Undo); }},
      {"PRICE_TIME", [](PlayerProfile& p, int v) { p.SetBoosterPrice(ResourceID::Time, v); },
       [](const PlayerProfile& p) { return p.GetBoosterPrice(ResourceID::Time); }},
      {"COUNT_BOOSTER_REWARD_HINT",
       [](PlayerProfile& p, int v) { p.SetRewardBuyBooster(ResourceID::Hint, v); },
       [](const PlayerProfile& p) { return p.GetRewardBuyBooster(ResourceID::Hint); }},
      {"PRICE_REVIVE", &PlayerProfile::SetRevivePrice, &PlayerProfile::GetRevivePrice},
      {"REWARD_WATCH_AD", &PlayerProfile::SetRewardWatchAd, &PlayerProfile::GetRewardWatchAd},
      {"REWARD_FREE", &PlayerProfile::SetRewardFree, &PlayerProfile::GetRewardFree},
      {"REWARD_LEVEL_COMPLETE", &PlayerProfile::SetRewardLevelComplete,
       &PlayerProfile::GetRewardLevelComplete},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    // 37 and 41 differ from each other and from the defaults. A read under another key would
    // return a default instead of 37, and a write under another key would leave 37 in place of 41.
    prefs->SetInt(row.key, 37);
    EXPECT_EQ(row.read(*profile), 37);
    row.write(*profile, 41);
    EXPECT_EQ(prefs->GetInt(row.key), 41);
  }
  // The introduction flag stands outside the table because its setter takes no value. Reading is
  // tried on Time and writing on Undo, so neither check can pass on the other's data.
  prefs->SetInt("INTRODUCTION_BOOSTER_TIME", 1);
  EXPECT_TRUE(profile->HaveIntroduceBooster(ResourceID::Time));
  profile->SetIntroduceBooster(ResourceID::Undo);
  EXPECT_EQ(prefs->GetInt("INTRODUCTION_BOOSTER_UNDO"), 1);
}

// Both objects work on the same store, so a level set through either one must be seen by the
// other. The list is given a single entry, yet levels 7 and 9 come back unchanged: reading the
// level does not limit it to the levels that exist.
TEST_F(PlayerProfileTest, LevelSourceOfTheToolsReadsTheSameLevel) {
  Game::AssetLevelList levels({"{}"});
  Game::PrefsLevelSource source(levels, *prefs);
  profile->SetCurrentLevel(7);
  EXPECT_EQ(source.CurrentLevel(), 7);
  source.SetCurrentLevel(9);
  EXPECT_EQ(profile->CurrentLevel(), 9);
}

// Every write reaches the disk when it is made: a store dropped without Save (a crash)
// and opened again holds it.
TEST_F(PlayerProfileTest, EveryWriteSurvivesACrash) {
  // Whole seconds only, since the saved form carries no fraction and the time must compare equal
  // after reopening. Month 3 and day 4 differ, so swapping them would read back as 3 April and
  // fail.
  const auto moment = sys_days(year(2031) / March / 4) + hours(5) + minutes(6) + seconds(7);
  struct Row {
    const char* name;
    std::function<void(PlayerProfile&)> write;
    std::function<bool(const PlayerProfile&)> holds;
  };
  // Each row pairs one write with a check that runs on a different profile, opened from the file.
  // The two AddBooster rows start from the record defaults because the store is cleared first:
  // Hint goes from 2 to 5 and Undo from 4 to 3.
  const std::vector<Row> rows = {
      {"level", [](PlayerProfile& p) { p.SetCurrentLevel(12); },
       [](const PlayerProfile& p) { return p.CurrentLevel() == 12; }},
      {"coins", [](PlayerProfile& p) { p.SetCoin(950); },
       [](const PlayerProfile& p) { return p.Coin() == 950; }},
      {"stars", [](PlayerProfile& p) { p.SetStar(31); },
       [](const PlayerProfile& p) { return p.Star() == 31; }},
      {"bank", [](PlayerProfile& p) { p.SetCoinInBank(1500); },
       [](const PlayerProfile& p) { return p.CoinInBank() == 1500; }},
      {"booster count", [](PlayerProfile& p) { p.SetCountBooster(ResourceID::Time, 9); },
       [](const PlayerProfile& p) { return p.GetCountBooster(ResourceID::Time) == 9; }},
      {"booster added", [](PlayerProfile& p) { p.AddBooster(ResourceID::Hint, 3); },
       [](const PlayerProfile& p) { return p.GetCountBooster(ResourceID::Hint) == 2 + 3; }},
      {"booster used", [](PlayerProfile& p) { p.AddBooster(ResourceID::Undo, -1); },
       [](const PlayerProfile& p) { return p.GetCountBooster(ResourceID::Undo) == 4 - 1; }},
      {"introduction", [](PlayerProfile& p) { p.SetIntroduceBooster(ResourceID::Hint); },
       [](const PlayerProfile& p) { return p.HaveIntroduceBooster(ResourceID::Hint); }},
      {"free reward time", [moment](PlayerProfile& p) { p.SetTimeReceiveFreeReward(moment); },
       [moment](const PlayerProfile& p) {
         // The result can hold an error instead of a time, so it is tested before it is
         // dereferenced.
         auto t = p.TimeReceiveFreeReward();
         return t && *t == moment;
       }},
      {"booster price", [](PlayerProfile& p) { p.SetBoosterPrice(ResourceID::Hint, 250); },
       [](const PlayerProfile& p) { return p.GetBoosterPrice(ResourceID::Hint) == 250; }},
      {"boosters per purchase",
       [](PlayerProfile& p) { p.SetRewardBuyBooster(ResourceID::Time, 3); },
       [](const PlayerProfile& p) { return p.GetRewardBuyBooster(ResourceID::Time) == 3; }},
      {"revive price", [](PlayerProfile& p) { p.SetRevivePrice(600); },
       [](const PlayerProfile& p) { return p.GetRevivePrice() == 600; }},
      {"ad reward", [](PlayerProfile& p) { p.SetRewardWatchAd(120); },
       [](const PlayerProfile& p) { return p.GetRewardWatchAd() == 120; }},
      {"free reward", [](PlayerProfile& p) { p.SetRewardFree(80); },
       [](const PlayerProfile& p) { return p.GetRewardFree() == 80; }},
      {"level reward", [](PlayerProfile& p) { p.SetRewardLevelComplete(70); },
       [](const PlayerProfile& p) { return p.GetRewardLevelComplete() == 70; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The previous row's values are in the file too, so the clearing is saved as well. This leaves
    // only the row's own write to account for what is found after reopening.
    prefs->DeleteAll();
    prefs->SaveOrKeepPending();
    row.write(Make());
    // Has to come before Reopen(), which destroys this store and puts a new one in prefs.
    EXPECT_FALSE(prefs->HasUnsavedChanges());
    EXPECT_TRUE(row.holds(Reopen()));
  }
}

TEST_F(PlayerProfileTest, UsingABoosterOnAnEmptyStockGoesBelowZero) {
  profile->SetCountBooster(ResourceID::Hint, 0);
  // The profile does not refuse the use or stop at zero: 0 and -1 give -1, and that is what gets
  // saved. Callers that must not overspend have to check the count first.
  profile->AddBooster(ResourceID::Hint, -1);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), -1);
  EXPECT_EQ(prefs->GetInt("COUNT_BOOSTER_HINT"), -1);

  // A damaged stock at the end of the range stays there instead of wrapping round.
  profile->SetCountBooster(ResourceID::Time, std::numeric_limits<int>::max());
  // A plain int addition would overflow here, which is undefined behaviour in C++, so the sum has
  // to be held at the maximum.
  profile->AddBooster(ResourceID::Time, 1);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Time), std::numeric_limits<int>::max());
}

TEST_F(PlayerProfileTest, RemoveAdsOnlyWhenTheFlagIsOne) {
  struct Row {
    int saved;
    bool removeAds;
  };
  // The flag is compared with exactly 1, so other nonzero values such as 2 and -1 leave ads on.
  for (Row row : {Row{0, false}, Row{1, true}, Row{2, false}, Row{-1, false}}) {
    SCOPED_TRACE(row.saved);
    prefs->SetInt("KEY_REMOVE_ADS", row.saved);
    EXPECT_EQ(profile->RemoveAds(), row.removeAds);
  }
}

TEST_F(PlayerProfileTest, LevelBelowOnePlaysLevelOne) {
  // The limit is applied on reading: the store holds 0 or -5 and the profile still answers 1. The
  // largest int below shows that there is no matching upper limit.
  for (int saved : {0, -5, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(saved);
    prefs->SetInt("CURRENT_LEVEL", saved);
    EXPECT_EQ(profile->CurrentLevel(), 1);
  }
  prefs->SetInt("CURRENT_LEVEL", std::numeric_limits<int>::max());
  EXPECT_EQ(profile->CurrentLevel(), std::numeric_limits<int>::max());
}

TEST_F(PlayerProfileTest, FreeRewardTimeIsSavedInTheFixedForm) {
  // The month is written first, so 9 July becomes 07/09. The 700 milliseconds are cut off, not
  // rounded: 10:00:30.7 is saved as 10:00:30 and not as 10:00:31.
  profile->SetTimeReceiveFreeReward(sys_days(year(2025) / July / 9) + hours(10) + seconds(30) +
                                    milliseconds(700));
  EXPECT_EQ(prefs->GetString("KEY_TIME_RECEIVE_FREE_REWARD"), "07/09/2025 10:00:30");

  // A saved text in another form is an error that names the key. It does not fall back to the 1900
  // default, which would make the reward due at once.
  prefs->SetString("KEY_TIME_RECEIVE_FREE_REWARD", "2025-07-09T10:00:30Z");
  auto bad = profile->TimeReceiveFreeReward();
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.ErrorMessage().find("KEY_TIME_RECEIVE_FREE_REWARD"), std::string::npos)
      << bad.ErrorMessage();
}

TEST_F(PlayerProfileTest, BoosterWithoutARecordIsLoggedAndNeverGivenAway) {
  Game::ResourceConfigs noUndo(std::vector<Game::ResourceConfig>{configs.Get(ResourceID::Hint)});
  PlayerProfile partial(*prefs, noUndo);
  engine::LogCapture log;
  EXPECT_EQ(partial.GetCountBooster(ResourceID::Undo), 0);
  EXPECT_EQ(partial.GetRewardBuyBooster(ResourceID::Undo), 0);
  // The largest int serves as the price, so a booster with no record cannot come out as free or
  // cheap.
  EXPECT_EQ(partial.GetBoosterPrice(ResourceID::Undo), std::numeric_limits<int>::max());
  ASSERT_EQ(log.Errors().size(), 1u) << "one error per missing record, not per ask";
  EXPECT_NE(log.Errors()[0].find("Undo"), std::string::npos) << log.Errors()[0];
  // Hint has its record, so the gap for Undo does not affect it.
  EXPECT_EQ(partial.GetCountBooster(ResourceID::Hint), 2);
}

// A listener that records what it hears, and can run an action while it is told.
class Listener : public Game::IProfileListener {
 public:
  // The list is held by reference and shared between listeners, which lets a test compare the
  // order across all of them. It must outlive every listener that writes to it.
  explicit Listener(std::string name, std::vector<std::string>& heard)
      : _name(std::move(name)), _heard(heard) {}
  void OnCoinChanged(int newCoin) override {
    _heard.push_back(_name + " coin " + std::to_string(newCoin));
    // Runs after the entry is recorded, so an action that removes this listener does not lose the
    // call that triggered it.
    if (onTold) onTold();
  }
  void OnBoosterChanged(ResourceID type, int newCount) override {
    _heard.push_back(_name + " " + std::string(Game::ToString(type)) + " " +
                     std::to_string(newCount));
    if (onTold) onTold();
  }
  std::function<void()> onTold;

 private:
  std::string _name;
  std::vector<std::string>& _heard;
};

TEST_F(PlayerProfileTest, BroadcastsReachEachListenerOnceInRegistrationOrder) {
  std::vector<std::string> heard;
  Listener a("a", heard), b("b", heard);
  // b goes first so that the expected order cannot be mistaken for order by name. Registering b
  // again neither adds a second call nor moves it, and the null pointer is ignored.
  profile->RegisterProfileListener(&b);
  profile->RegisterProfileListener(&a);
  profile->RegisterProfileListener(&b);
  profile->RegisterProfileListener(nullptr);
  profile->SetCoin(120);
  profile->AddBooster(ResourceID::Time, 2);
  EXPECT_TRUE(heard.empty()) << "changing a value tells nobody by itself";
  profile->BoardcastCoinChanged();
  profile->BoardcastBoosterChanged(ResourceID::Time);
  // Listeners are told the value held at the time of the broadcast: 120 coins, and 3 for Time,
  // which is the default 1 plus the 2 added.
  EXPECT_EQ(heard, (std::vector<std::string>{"b coin 120", "a coin 120", "b Time 3", "a Time 3"}));

  heard.clear();
  profile->RemoveProfileListener(&b);
  // Removing a listener that is no longer registered does nothing.
  profile->RemoveProfileListener(&b);
  profile->BoardcastCoinChanged();
  EXPECT_EQ(heard, (std::vector<std::string>{"a coin 120"}));
}

TEST_F(PlayerProfileTest, ListenersMayChangeTheListDuringABroadcast) {
  std::vector<std::string> heard;
  Listener first("first", heard), added("added", heard);
  auto doomed = std::make_unique<Listener>("doomed", heard);
  auto last = std::make_unique<Listener>("last", heard);
  profile->RegisterProfileListener(&first);
  profile->RegisterProfileListener(doomed.get());
  profile->RegisterProfileListener(last.get());
  // The first listener closes a screen: the one after it is removed and destroyed, a new
  // one registers, and the first removes itself.
  first.onTold = [&] {
    // Removal has to come before the destruction, because the profile was given a bare pointer and
    // must not call it afterwards.
    profile->RemoveProfileListener(doomed.get());
    doomed.reset();
    profile->RegisterProfileListener(&added);
    profile->RemoveProfileListener(&first);
  };
  profile->BoardcastCoinChanged();
  // Three rules meet here. A listener removed before its turn is skipped, those after it are still
  // reached although the list shrank, and one added during a broadcast waits for the next.
  EXPECT_EQ(heard, (std::vector<std::string>{"first coin 0", "last coin 0"}));

  heard.clear();
  // first removed itself, so its action, which would work on the destroyed listener again, is not
  // run a second time.
  profile->BoardcastBoosterChanged(ResourceID::Hint);
  EXPECT_EQ(heard, (std::vector<std::string>{"last Hint 2", "added Hint 2"}));
}

}  // namespace
