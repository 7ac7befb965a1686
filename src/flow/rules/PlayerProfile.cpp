/*
 * Keeps the player's progress, amounts and flags as entries in the preferences store, with a
 * default for each value not saved yet. Integer setters go through WriteInt and text setters call
 * SaveNow themselves, and both hold the save back while a batch is open. Granted store
 * transactions share one text that is split on reading and rebuilt on adding. Setters notify
 * nobody: a caller changes the value first and then calls the matching broadcast, which reads it
 * back for the listeners.
 */
#include "src/flow/rules/PlayerProfile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "src/core/C.h"
#include "src/util/DateText.h"

namespace Game {

void PlayerProfile::WriteInt(std::string_view key, int value) {
  _prefs.SetInt(key, value);
  SaveNow();
}

// The setters here all end in this check, so raising _saveBatches is enough to hold their saves
// back. The value has already been handed to the store by then.
void PlayerProfile::SaveNow() {
  if (_saveBatches == 0) _prefs.SaveOrKeepPending();
}

void PlayerProfile::BeginSaveBatch() {
  ++_saveBatches;
}

void PlayerProfile::EndSaveBatch() {
  // Only the outermost end saves: with two nested batches the count goes 2, 1, 0 and the save
  // happens at 0. An end without a begin finds 0 and does nothing; a negative count would stop
  // SaveNow from saving.
  if (_saveBatches > 0 && --_saveBatches == 0) _prefs.SaveOrKeepPending();
}

std::vector<std::string> PlayerProfile::GrantedTransactions() const {
  std::vector<std::string> ids;
  const std::string text = _prefs.GetString(KEY_GRANTED_TRANSACTIONS, "");
  size_t start = 0;
  // An empty line has end equal to start and is skipped, so an empty id never appears in the list.
  // The last line needs no newline after it; the end of the text closes it.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) ids.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return ids;
}

bool PlayerProfile::HasGrantedTransaction(std::string_view transactionId) const {
  const auto ids = GrantedTransactions();
  return std::find(ids.begin(), ids.end(), transactionId) != ids.end();
}

void PlayerProfile::AddGrantedTransaction(std::string_view transactionId) {
  // A newline separates ids in the saved text, so an id containing one would come back as two.
  // Returning early on a known id also leaves its place in the list unchanged.
  if (transactionId.empty() || transactionId.find('\n') != std::string_view::npos ||
      HasGrantedTransaction(transactionId))
    return;
  auto ids = GrantedTransactions();
  ids.emplace_back(transactionId);
  // Drops from the front, where the oldest ids are: at 257 ids one goes and 256 stay.
  if (ids.size() > kGrantedTransactionsKept)
    ids.erase(ids.begin(), ids.end() - kGrantedTransactionsKept);
  std::string text;
  for (const std::string& id : ids) {
    if (!text.empty()) text += '\n';
    text += id;
  }
  _prefs.SetString(KEY_GRANTED_TRANSACTIONS, text);
  SaveNow();
}

int PlayerProfile::CurrentLevel() const {
  const int level = _prefs.GetInt(KEY_CURRENT_LEVEL, 1);
  // The saved value is left as it is, so the warning comes back on each read until SetCurrentLevel
  // stores a good one.
  if (level < 1) {
    engine::Log::Warning("{}: saved level {} is below 1; playing level 1", KEY_CURRENT_LEVEL,
                         level);
    return 1;
  }
  return level;
}
void PlayerProfile::SetCurrentLevel(int level) {
  WriteInt(KEY_CURRENT_LEVEL, level);
}

int PlayerProfile::Coin() const {
  return _prefs.GetInt(KEY_COIN, 0);
}
void PlayerProfile::SetCoin(int coin) {
  WriteInt(KEY_COIN, coin);
}

int PlayerProfile::Star() const {
  return _prefs.GetInt(KEY_STAR, 0);
}
void PlayerProfile::SetStar(int star) {
  WriteInt(KEY_STAR, star);
}

int PlayerProfile::CoinInBank() const {
  return _prefs.GetInt(KEY_COIN_IN_BANK, 0);
}
void PlayerProfile::SetCoinInBank(int coins) {
  WriteInt(KEY_COIN_IN_BANK, coins);
}

bool PlayerProfile::RemoveAds() const {
  return _prefs.GetInt(KEY_REMOVE_ADS, 0) == 1;
}

engine::Result<engine::TimePoint> PlayerProfile::TimeReceiveFreeReward() const {
  const std::string text =
      _prefs.GetString(KEY_TIME_RECEIVE_FREE_REWARD, DefaultTimeReceiveFreeReward);
  // The default text goes through the same parser, so it must stay in the form DateText reads, or
  // a player with nothing saved gets the error.
  auto moment = DateText::Parse(text);
  if (!moment)
    return engine::Result<engine::TimePoint>::Fail(
        fmt::format("{}: {}", KEY_TIME_RECEIVE_FREE_REWARD, moment.ErrorMessage()));
  return moment;
}
void PlayerProfile::SetTimeReceiveFreeReward(engine::TimePoint moment) {
  _prefs.SetString(KEY_TIME_RECEIVE_FREE_REWARD, DateText::Format(moment));
  SaveNow();
}

int PlayerProfile::GetCountBooster(ResourceID type) const {
  return _prefs.GetInt(ResourceKey(KEY_COUNT_BOOSTER, type), _configs.Get(type).DefaultValue);
}
void PlayerProfile::SetCountBooster(ResourceID type, int count) {
  WriteInt(ResourceKey(KEY_COUNT_BOOSTER, type), count);
}
void PlayerProfile::AddBooster(ResourceID type, int amount) {
  // Summed in 64 bits because two ints can overflow 32: 2147483647 plus 1 is clamped back to
  // 2147483647. With no saved stock the sum starts from the record's DefaultValue, so a default of
  // 3 and an amount of -1 store 2.
  const int64_t sum = int64_t(GetCountBooster(type)) + amount;
  SetCountBooster(type,
                  static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max())));
}

bool PlayerProfile::HaveIntroduceBooster(ResourceID type) const {
  return _prefs.GetInt(ResourceKey(KEY_INTRODUCTION_BOOSTER, type), 0) == 1;
}
void PlayerProfile::SetIntroduceBooster(ResourceID type) {
  WriteInt(ResourceKey(KEY_INTRODUCTION_BOOSTER, type), 1);
}

int PlayerProfile::GetBoosterPrice(ResourceID type) const {
  return _prefs.GetInt(ResourceKey(KEY_PRICE, type), _configs.Get(type).BasePrice);
}
void PlayerProfile::SetBoosterPrice(ResourceID type, int price) {
  WriteInt(ResourceKey(KEY_PRICE, type), price);
}

int PlayerProfile::GetRevivePrice() const {
  return _prefs.GetInt(KEY_PRICE_REVIVE, C::PriceConfigs::PricePerRevive);
}
void PlayerProfile::SetRevivePrice(int price) {
  WriteInt(KEY_PRICE_REVIVE, price);
}

int PlayerProfile::GetRewardBuyBooster(ResourceID type) const {
  return _prefs.GetInt(ResourceKey(KEY_COUNT_BOOSTER_REWARD, type),
                       _configs.Get(type).DefaultValue);
}
void PlayerProfile::SetRewardBuyBooster(ResourceID type, int amount) {
  WriteInt(ResourceKey(KEY_COUNT_BOOSTER_REWARD, type), amount);
}

int PlayerProfile::GetRewardWatchAd() const {
  return _prefs.GetInt(KEY_REWARD_WATCH_AD, C::RewardConfigs::CoinPerWatchAd);
}
void PlayerProfile::SetRewardWatchAd(int amount) {
  WriteInt(KEY_REWARD_WATCH_AD, amount);
}

int PlayerProfile::GetRewardFree() const {
  return _prefs.GetInt(KEY_REWARD_FREE, C::RewardConfigs::CoinPerWatchAd);
}
void PlayerProfile::SetRewardFree(int amount) {
  WriteInt(KEY_REWARD_FREE, amount);
}

int PlayerProfile::GetRewardLevelComplete() const {
  return _prefs.GetInt(KEY_REWARD_LEVEL_COMPLETE, C::RewardConfigs::CoinCompleteLevel);
}
void PlayerProfile::SetRewardLevelComplete(int amount) {
  WriteInt(KEY_REWARD_LEVEL_COMPLETE, amount);
}

void PlayerProfile::RegisterProfileListener(IProfileListener* listener) {
  if (!listener) return;
  if (std::find(_profileListeners.begin(), _profileListeners.end(), listener) ==
      _profileListeners.end())
    _profileListeners.push_back(listener);
}

void PlayerProfile::RemoveProfileListener(IProfileListener* listener) {
  std::erase(_profileListeners, listener);
}

template <class Call>
void PlayerProfile::Broadcast(const Call& call) {
  // A listener may change the list while it is told: walk a copy, and skip whoever has
  // been removed since the walk began (it may already be gone).
  const std::vector<IProfileListener*> listeners = _profileListeners;
  for (IProfileListener* listener : listeners) {
    if (std::find(_profileListeners.begin(), _profileListeners.end(), listener) ==
        _profileListeners.end())
      continue;
    call(*listener);
  }
}

void PlayerProfile::BoardcastCoinChanged() {
  // Read once before the walk: if a listener changes the coins meanwhile, the listeners after it
  // still receive this number.
  const int coin = Coin();
  Broadcast([coin](IProfileListener& listener) { listener.OnCoinChanged(coin); });
}

void PlayerProfile::BoardcastBoosterChanged(ResourceID type) {
  const int count = GetCountBooster(type);
  Broadcast([type, count](IProfileListener& listener) { listener.OnBoosterChanged(type, count); });
}

}  // namespace Game
