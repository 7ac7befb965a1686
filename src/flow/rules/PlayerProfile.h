#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Result.h"
#include "src/core/ProfileKeys.h"
#include "src/core/ResourceID.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/flow/rules/ResourceConfigs.h"

namespace engine {
class Preferences;
}

namespace Game {

// Everything the game remembers about the player between runs, on the preferences store:
// level reached, coins, stars, piggy bank, booster stocks and introductions, the time of
// the next free reward, and the tunable prices and rewards. Nothing is cached: every read
// goes to the store, so a value written anywhere is seen at once everywhere, and every
// write is saved to disk when it is made, so a crash loses nothing the player has done.
// Keys per booster end with the booster's name in capitals (COUNT_BOOSTER_HINT); their
// defaults come from the resource records.
//
// The game flow owns the one profile for the run, over the store and records it is given
// (both must outlive it). Main thread only.
class PlayerProfile {
 public:
  static constexpr std::string_view KEY_CURRENT_LEVEL = ProfileKeys::KEY_CURRENT_LEVEL;
  static constexpr std::string_view KEY_COIN = "KEY_COIN";
  static constexpr std::string_view KEY_STAR = "KEY_STAR";
  static constexpr std::string_view KEY_COIN_IN_BANK = "KEY_COIN_IN_BANK";
  static constexpr std::string_view KEY_REMOVE_ADS = "KEY_REMOVE_ADS";
  static constexpr std::string_view KEY_TIME_RECEIVE_FREE_REWARD = "KEY_TIME_RECEIVE_FREE_REWARD";
  // The free reward is due at once for a player who never took it.
  static constexpr std::string_view DefaultTimeReceiveFreeReward = "01/01/1900 00:00:00";
  // Prefixes of the keys per booster.
  static constexpr std::string_view KEY_COUNT_BOOSTER = "COUNT_BOOSTER_";
  static constexpr std::string_view KEY_INTRODUCTION_BOOSTER = "INTRODUCTION_BOOSTER_";
  static constexpr std::string_view KEY_PRICE = "PRICE_";
  static constexpr std::string_view KEY_COUNT_BOOSTER_REWARD = "COUNT_BOOSTER_REWARD_";
  static constexpr std::string_view KEY_PRICE_REVIVE = "PRICE_REVIVE";
  static constexpr std::string_view KEY_REWARD_WATCH_AD = "REWARD_WATCH_AD";
  static constexpr std::string_view KEY_REWARD_FREE = "REWARD_FREE";
  static constexpr std::string_view KEY_REWARD_LEVEL_COMPLETE = "REWARD_LEVEL_COMPLETE";
  // The store transactions whose purchase was granted, one identifier a line, newest last.
  static constexpr std::string_view KEY_GRANTED_TRANSACTIONS = "IAP_GRANTED_TRANSACTIONS";
  // The store re-delivers only purchases it has not been told are complete, which happens
  // right after their grant, so only the latest identifiers are needed to turn away a late
  // duplicate; the list stops growing at this many.
  static constexpr size_t kGrantedTransactionsKept = 256;

  PlayerProfile(engine::Preferences& prefs, const ResourceConfigs& configs)
      : _prefs(prefs), _configs(configs) {}
  PlayerProfile(const PlayerProfile&) = delete;
  PlayerProfile& operator=(const PlayerProfile&) = delete;

  const ResourceConfigs& Configs() const { return _configs; }

  // The level number played next, default 1. Levels count from 1: a saved value below
  // (damaged data) reads as 1, as the level catalogue plays it.
  int CurrentLevel() const;
  void SetCurrentLevel(int level);
  int Coin() const;
  void SetCoin(int coin);
  // Stars collected over all levels.
  int Star() const;
  void SetStar(int star);
  // Coins in the piggy bank.
  int CoinInBank() const;
  void SetCoinInBank(int coins);
  // True only when the saved flag is exactly 1.
  bool RemoveAds() const;
  // The moment (UTC, shifted by the web-time offset) from which the free shop reward can
  // be taken again; 1 January 1900 when none is saved. Saved text not in the fixed date
  // form is an error naming the key.
  engine::Result<engine::TimePoint> TimeReceiveFreeReward() const;
  void SetTimeReceiveFreeReward(engine::TimePoint moment);

  // A booster's stock; a new player has the record's DefaultValue.
  int GetCountBooster(ResourceID type) const;
  void SetCountBooster(ResourceID type, int count);
  // Adds `amount` (using a booster adds -1). There is no lower bound, so a stock may go
  // below 0; the sum stops at the int range instead of wrapping.
  void AddBooster(ResourceID type, int amount);
  bool HaveIntroduceBooster(ResourceID type) const;
  void SetIntroduceBooster(ResourceID type);

  // Tunable amounts, each with its default; nothing in the game sets them today.
  int GetBoosterPrice(ResourceID type) const;  // default: the record's BasePrice
  void SetBoosterPrice(ResourceID type, int price);
  int GetRevivePrice() const;  // default C::PriceConfigs::PricePerRevive
  void SetRevivePrice(int price);
  int GetRewardBuyBooster(ResourceID type) const;  // boosters per purchase: DefaultValue
  void SetRewardBuyBooster(ResourceID type, int amount);
  int GetRewardWatchAd() const;  // coins per rewarded ad: C::RewardConfigs::CoinPerWatchAd
  void SetRewardWatchAd(int amount);
  int GetRewardFree() const;  // coins of the free shop reward: CoinPerWatchAd
  void SetRewardFree(int amount);
  int GetRewardLevelComplete() const;  // every fifth level: C::RewardConfigs::CoinCompleteLevel
  void SetRewardLevelComplete(int amount);

  // Whether the store transaction `transactionId` was granted; the shop records each grant
  // in the same save as the resources it gave, so a purchase reported again (a duplicate, or
  // a re-delivery after a crash) is recognised.
  bool HasGrantedTransaction(std::string_view transactionId) const;
  // Records `transactionId` as granted (saved, unless a save batch is open); an empty id or
  // one already kept is ignored.
  void AddGrantedTransaction(std::string_view transactionId);
  std::vector<std::string> GrantedTransactions() const;
  // Between BeginSaveBatch and the matching EndSaveBatch, writes stay in memory; the last
  // EndSaveBatch saves them in one transaction, so a group of writes (a purchase's grant
  // and its transaction id) reaches the disk whole or not at all. Batches nest.
  void BeginSaveBatch();
  void EndSaveBatch();

  // Adds `listener` at the end unless it is registered already; null is ignored. The
  // listener must be removed before it dies.
  void RegisterProfileListener(IProfileListener* listener);
  // Removes `listener` if registered.
  void RemoveProfileListener(IProfileListener* listener);
  // OnCoinChanged(Coin()) on every listener, in registration order. Listeners may
  // register or remove listeners meanwhile: those added are told from the next broadcast
  // on, those removed (even ones destroyed right after) are not called again.
  void BoardcastCoinChanged();
  // OnBoosterChanged(type, GetCountBooster(type)) likewise.
  void BoardcastBoosterChanged(ResourceID type);

 private:
  void WriteInt(std::string_view key, int value);
  void SaveNow();
  template <class Call>
  void Broadcast(const Call& call);

  engine::Preferences& _prefs;
  const ResourceConfigs& _configs;
  std::vector<IProfileListener*> _profileListeners;
  int _saveBatches = 0;
};

}  // namespace Game
