/*
 * Sells the shop, offer and piggy bank entries and delivers what was bought. LoadIAPs reads the
 * three tables, indexes their sellable entries by BundleID and starts the store, whose answers
 * come back through the OnStore and OnPurchase methods. One store purchase at a time is awaited:
 * BuyProduct records it, and a report from the store or the time-out in Update ends it through
 * FinishAwaited. Goods are granted from the store's report, not from the purchase callback, so a
 * payment reported late is still delivered. The index points into the tables, so they must not be
 * changed in size while it is in use.
 */
#include "src/shop/IAPManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "src/core/C.h"
#include "src/flow/rules/IAdPlacements.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/shop/IAPTables.h"

namespace Game {

namespace {

// Adds in 64 bits and then clamps, because overflow of a signed int is undefined. 2147483600 + 100
// gives 2147483647 instead of a negative balance.
int SaturatingAdd(int a, int b) {
  return static_cast<int>(std::clamp<int64_t>(int64_t(a) + b, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
}

}  // namespace

IAPManager::IAPManager(PlayerProfile& profile, IGameplayEvents& events, IAdPlacements& ads,
                       IStore& store, IShopScreens& screens,
                       std::function<double()> webTimeOffsetSeconds)
    : _profile(profile),
      _events(events),
      _ads(ads),
      _store(store),
      _screens(screens),
      _webTimeOffsetSeconds(std::move(webTimeOffsetSeconds)) {}

// The store was given this object as its listener in InitializeIAP and must not report to it once
// it is gone.
IAPManager::~IAPManager() {
  _store.Detach(this);
}

// The index is emptied first, since its pointers lead into the tables replaced next. The order of
// the AddItems calls decides who keeps a repeated BundleID: the shop comes before the offers, and
// the offers before the piggy bank. The store starts last because it needs the complete list of
// ids.
void IAPManager::LoadIAPs() {
  _items.clear();
  _shopData = IAPTables::Load(kShopTable, _readTable);
  _offerData = IAPTables::Load(kOfferTable, _readTable);
  _piggyData = IAPTables::Load(kPiggyTable, _readTable);
  OnUpdateShop();
  AddItems(_shopData, kShopTable, false);
  AddItems(_offerData, kOfferTable, false);
  AddItems(_piggyData, kPiggyTable, true);
  InitializeIAP();
}

// Works in two passes: the first drops unusable entries and reserves the ids, the second fills in
// the addresses. With everyEntry each entry is registered whatever its purchase type, and must
// have an amount; otherwise only USD entries are.
void IAPManager::AddItems(std::vector<IAPData>& table, std::string_view tableName,
                          bool everyEntry) {
  // An entry whose BundleID is taken is left out of its table as well: shown, it would sell
  // the first entry's contents under its own name and price.
  size_t index = 0;
  std::erase_if(table, [&](const IAPData& entry) {
    // Counted before any return, so the logged number is the position in the loaded table even
    // after earlier entries were dropped.
    const size_t i = index++;
    // Entries not paid through the store stay in the table but get no place in the index.
    if (!everyEntry && entry.TypePurchase != PurchaseType::USD) return false;
    if (entry.BundleID.empty()) {
      engine::Log::Error("[IAPManager] {} entry {} (\"{}\") has no BundleID; left out", tableName,
                         i, entry.Name);
      return true;
    }
    if (everyEntry && entry.Values.empty()) {
      engine::Log::Error("[IAPManager] {} entry {} (\"{}\") has no amount; left out", tableName, i,
                         entry.Name);
      return true;
    }
    if (_items.contains(entry.BundleID)) {
      engine::Log::Error("[IAPManager] {} entry {} (\"{}\") repeats the BundleID \"{}\"; left out",
                         tableName, i, entry.Name, entry.BundleID);
      return true;
    }
    // Reserves the id with a null pointer, because erase_if is still moving entries. The
    // reservation is what lets a later entry of the same table be seen as a repeat.
    _items.emplace(entry.BundleID, nullptr);
    return false;
  });
  // Pointers only once the table no longer moves.
  for (IAPData& entry : table)
    if (everyEntry || entry.TypePurchase == PurchaseType::USD) _items[entry.BundleID] = &entry;
}

// Puts the current profile rewards into the ad and free entries: a reward of 50 sets their coin
// amounts to 50 and the name to "50 Coins". Entries of other purchase types are left as loaded.
void IAPManager::OnUpdateShop() {
  for (IAPData& entry : _shopData) {
    int reward = 0;
    if (entry.TypePurchase == PurchaseType::Ads)
      reward = _profile.GetRewardWatchAd();
    else if (entry.TypePurchase == PurchaseType::Free)
      reward = _profile.GetRewardFree();
    else
      continue;
    for (size_t i = 0; i < entry.ResourceIDs.size(); ++i)
      if (entry.ResourceIDs[i] == ResourceID::Coin) entry.Values[i] = reward;
    entry.Name = fmt::format("{} Coins", reward);
  }
}

void IAPManager::InitializeIAP() {
  // Ready or still starting: a second start would register the products twice.
  if (_storeReady || _storeStarting) return;
  std::vector<std::string> ids;
  for (const auto& [id, entry] : _items) ids.push_back(id);
  // Set before the call, because a store that answers from inside Initialize clears it again; set
  // afterwards, it would stay true and block later starts.
  _storeStarting = true;
  _store.Initialize(ids, this);
}

void IAPManager::OnStoreInitialized() {
  engine::Log::Info("[IAPManager] OnInitialized: PASS");
  _storeStarting = false;
  _storeReady = true;
  // The store's localized price replaces the one from the table only when there is one; otherwise
  // the table's price stays.
  for (auto& [id, entry] : _items) {
    auto product = _store.Product(id);
    if (product && !product->LocalizedPriceString.empty())
      entry->Price = product->LocalizedPriceString;
  }
  // An open piggy bank was drawn with the earlier prices and has to be told.
  if (_piggyOpen) _screens.RefreshPiggyPrices();
}

void IAPManager::OnStoreInitializeFailed(const std::string& reason, const std::string& message) {
  // _storeReady stays false, so a later InitializeIAP may try again.
  _storeStarting = false;
  engine::Log::Error("[IAPManager] OnInitializeFailed InitializationFailureReason:{} {}", reason,
                     message);
}

// Null for an unknown id. The pointer leads into one of the tables and is stale after the next
// LoadIAPs.
const IAPData* IAPManager::Item(std::string_view bundleId) const {
  auto it = _items.find(bundleId);
  return it == _items.end() ? nullptr : it->second;
}

// Decides by address, not by content: true only for an entry that lives in _piggyData. A copy of a
// tier is not recognised, so callers must pass the indexed entry itself.
bool IAPManager::IsPiggyTier(const IAPData* entry) const {
  return !_piggyData.empty() && entry >= _piggyData.data() &&
         entry < _piggyData.data() + _piggyData.size();
}

// Starts a store purchase; onComplete gets false at once when it is refused, and otherwise the
// result when the wait ends. The refusals must come before the callback is moved into _awaited,
// since refuse uses it by reference.
void IAPManager::BuyProduct(std::string_view bundleId, std::function<void(bool)> onComplete) {
  auto refuse = [&](std::string_view why) {
    engine::Log::Error("{}", why);
    if (onComplete) onComplete(false);
  };
  if (_awaited)
    return refuse(fmt::format("[IAPManager] BuyProductID FAIL. '{}' is being purchased; '{}' waits",
                              _awaited->ProductId, bundleId));
  if (!IsInitialized()) return refuse("[IAPManager] BuyProductID FAIL. Not initialized.");
  auto product = _store.Product(bundleId);
  if (!product || !product->AvailableToPurchase || !Item(bundleId))
    return refuse(
        "[IAPManager] BuyProductID: FAIL. Not purchasing product, either is not found or is not "
        "available for purchase");
  engine::Log::Info("Purchasing product asychronously: '{}'", product->Id);
  // Recorded before the store is asked, so that an answer given from inside InitiatePurchase finds
  // the purchase it belongs to.
  _awaited = Awaited{std::string(bundleId), std::move(onComplete), 0};
  _store.InitiatePurchase(bundleId);
}

void IAPManager::RestorePurchase(std::function<void(bool)> onRestoreCompleted) {
  if (onRestoreCompleted) onRestoreCompleted(true);
}

// Grants first, confirms second, and only then tells the waiting caller. Should the process end
// between the grant and the confirmation, a repeated report is recognised by its transaction id
// and confirmed without a second grant.
void IAPManager::OnPurchaseSucceeded(const StorePurchase& purchase) {
  if (purchase.ProductId.empty()) {
    _store.ConfirmPendingPurchase(purchase.TransactionId);
    return;
  }
  engine::Log::Info("[IAPManager] ProcessPurchase = {}", purchase.TransactionId);
  const IAPData* entry = Item(purchase.ProductId);
  if (!entry) {
    // Left unfinished: the store keeps it (and may refund it) rather than us swallowing a
    // payment we cannot deliver.
    engine::Log::Error(
        "[IAPManager] ProcessPurchase: product '{}' (transaction {}) is in none of the shop "
        "tables; left unfinished",
        purchase.ProductId, purchase.TransactionId);
    return;
  }
  // A purchase without a transaction id cannot be looked up and counts as new.
  const bool fresh =
      purchase.TransactionId.empty() || !_profile.HasGrantedTransaction(purchase.TransactionId);
  if (fresh) {
    engine::Log::Info("[IAPManager] Purchase Completed, BundleID : {}", entry->BundleID);
    GrantPurchase(*entry, purchase.TransactionId);
  } else {
    engine::Log::Warning(
        "[IAPManager] ProcessPurchase: transaction {} of '{}' was granted before; "
        "answered complete again",
        purchase.TransactionId, purchase.ProductId);
  }
  _store.ConfirmPendingPurchase(purchase.TransactionId);
  // A repeated transaction shows no reward screen, as nothing was added.
  if (!fresh) return;
  if (_awaited && _awaited->ProductId == purchase.ProductId) {
    FinishAwaited(true);
    return;
  }
  // Nobody is waiting for this product, for example because the wait had timed out, so the manager
  // shows the reward itself. The goods are already in the profile; the callback only announces the
  // new counts.
  const RewardList rewards = PurchaseRewards(*entry);
  _screens.ShowLateReward(rewards, [this, piggy = IsPiggyTier(entry)] {
    if (piggy)
      _profile.BoardcastCoinChanged();
    else
      BroadcastAll();
  });
}

void IAPManager::OnPurchaseFailed(const std::string& productId, const std::string& reason) {
  engine::Log::Warning("[IAPManager] OnPurchaseFailed, failureReason = {} ({})", reason, productId);
  // A failure of some other product leaves the awaited purchase alone.
  if (_awaited && _awaited->ProductId == productId) FinishAwaited(false);
}

void IAPManager::OnPurchaseDeferred(const std::string& productId) {
  engine::Log::Info("[IAPManager] purchase of '{}' deferred; granted when the store reports it",
                    productId);
  // Ends the wait without a reward. When the store later reports success, OnPurchaseSucceeded
  // grants it as a late one.
  if (_awaited && _awaited->ProductId == productId) FinishAwaited(false);
}

// Needs an awaited purchase; the callers test for it. The record is cleared before the callback
// runs, so that the callback may start another purchase without being refused.
void IAPManager::FinishAwaited(bool success) {
  auto onComplete = std::move(_awaited->OnComplete);
  _awaited.reset();
  if (onComplete) onComplete(success);
}

// Counts unscaled time, so a slowed or stopped game clock does not lengthen the wait.
void IAPManager::Update(float unscaledDeltaSeconds) {
  if (!_awaited) return;
  _awaited->Waited += unscaledDeltaSeconds;
  if (_awaited->Waited < kPurchaseWaitSeconds) return;
  engine::Log::Warning(
      "[IAPManager] no answer for '{}' after {} s; a later report is still granted",
      _awaited->ProductId, kPurchaseWaitSeconds);
  FinishAwaited(false);
}

void IAPManager::OnApplicationPause(bool paused) {
  // Back from the store's own dialog, or from anywhere: nothing must stay behind a loading
  // screen; the purchase is still awaited until its answer or the wait's end.
  if (!paused && _awaited) HideLoading();
}

// What the reward screen lists for a purchase. A piggy tier is always coins, taken from its first
// value, and its ResourceIDs are not consulted.
RewardList IAPManager::PurchaseRewards(const IAPData& entry) const {
  if (IsPiggyTier(&entry)) return {{ResourceID::Coin, entry.Values.empty() ? 0 : entry.Values[0]}};
  RewardList rewards;
  for (size_t i = 0; i < entry.ResourceIDs.size(); ++i)
    rewards.emplace_back(entry.ResourceIDs[i], entry.Values[i]);
  return rewards;
}

void IAPManager::GrantPurchase(const IAPData& entry, std::string_view transactionId) {
  // The transaction id and the goods belong in one save batch: saved apart, an interruption could
  // leave goods without their record, or a record without its goods.
  _profile.BeginSaveBatch();
  _profile.AddGrantedTransaction(transactionId);
  if (IsPiggyTier(&entry)) {
    const int amount = entry.Values.empty() ? 0 : entry.Values[0];
    const int coins = _profile.Coin();
    // The balance is read and tracked before SetCoin changes it, so the event holds the true
    // before and after.
    _events.TrackResourceEvent("increase", ResourceID::Coin, "piggy_bank", coins,
                               SaturatingAdd(coins, amount));
    _profile.SetCoin(SaturatingAdd(coins, amount));
    // After the coins; a bank already below the tier (a late delivery) goes to 0, not below.
    _profile.SetCoinInBank(std::max(0, _profile.CoinInBank() - amount));
  } else {
    AddShopItemData(entry, "iap");
  }
  _profile.EndSaveBatch();
}

// Adds each resource paired by index with its value and stops at the shorter list. Coins saturate,
// other resources go in as boosters, and None changes nothing in the profile.
void IAPManager::AddShopItemData(const IAPData& data, std::string_view source) {
  for (size_t i = 0; i < data.ResourceIDs.size() && i < data.Values.size(); ++i) {
    const ResourceID id = data.ResourceIDs[i];
    const int value = data.Values[i];
    int before = 0;
    if (id == ResourceID::Coin) {
      before = _profile.Coin();
      _profile.SetCoin(SaturatingAdd(before, value));
    } else if (id != ResourceID::None) {
      before = _profile.GetCountBooster(id);
      _profile.AddBooster(id, value);
    }
    _events.TrackResourceEvent("increase", id, source, before, SaturatingAdd(before, value));
  }
}

// Announces coins and the three boosters together, without checking which of them changed.
void IAPManager::BroadcastAll() {
  _profile.BoardcastCoinChanged();
  for (ResourceID id : {ResourceID::Time, ResourceID::Hint, ResourceID::Undo})
    _profile.BoardcastBoosterChanged(id);
}

void IAPManager::ShowLoading() {
  _loadingShown = true;
  _screens.ShowLoading();
}

// Does nothing when no loading screen is up, so the return from a pause and the purchase callback
// can both call it.
void IAPManager::HideLoading() {
  if (!_loadingShown) return;
  _loadingShown = false;
  _screens.HideLoading();
}

void IAPManager::onPurchase(const IAPData& offered) {
  // Stopped here rather than in BuyProduct, whose refusal would run the callback and hide the
  // loading screen of the purchase still running. Free and ad entries are not held up.
  if (offered.TypePurchase == PurchaseType::USD && _awaited) {
    engine::Log::Warning("[IAPManager] '{}' is being purchased; '{}' is not started",
                         _awaited->ProductId, offered.BundleID);
    return;
  }
  // A copy, so that the coin amounts can be changed without touching the shop table.
  IAPData data = offered;
  RewardList rewards;
  for (size_t i = 0; i < data.ResourceIDs.size() && i < data.Values.size(); ++i)
    rewards.emplace_back(data.ResourceIDs[i], data.Values[i]);
  auto claim = [this] { BroadcastAll(); };
  // Holds a reference to the local copy, so it may only be used before this method returns.
  auto setCoins = [&data](int coins) {
    for (size_t i = 0; i < data.ResourceIDs.size(); ++i)
      if (data.ResourceIDs[i] == ResourceID::Coin) data.Values[i] = coins;
  };
  ShowLoading();
  switch (data.TypePurchase) {
    case PurchaseType::Free: {
      HideLoading();
      setCoins(_profile.GetRewardFree());
      AddShopItemData(data, "shop_free");
      _screens.ShowReward(rewards, claim);
      // The web offset is cut to whole seconds: 90.7 becomes 90. GetFreeRewardSecondsLeft
      // subtracts the offset again, so both must keep using the same sign.
      const auto offset =
          std::chrono::seconds(static_cast<int64_t>(std::trunc(_webTimeOffsetSeconds())));
      _profile.SetTimeReceiveFreeReward(
          engine::Clock::UtcNow() + std::chrono::hours(C::TimeConfig::HourPerRewardFree) + offset);
      return;
    }
    case PurchaseType::Coin:
      HideLoading();
      return;
    case PurchaseType::Ads:
      // The lambda owns copies of the entry and the rewards, since the ad ends after this method
      // has returned. The coin amount is read again at that point, and an ad that was not earned
      // only hides the loading screen.
      _ads.ShowRewardedAd(C::AdsConfig::PLACEMENT_REWARDED_SHOP,
                          [this, data, rewards, claim](bool earned) mutable {
                            HideLoading();
                            if (!earned) return;
                            for (size_t i = 0; i < data.ResourceIDs.size(); ++i)
                              if (data.ResourceIDs[i] == ResourceID::Coin)
                                data.Values[i] = _profile.GetRewardWatchAd();
                            AddShopItemData(data, "shop_ad");
                            _screens.ShowReward(rewards, claim);
                          });
      return;
    case PurchaseType::USD:
      // The grant itself happens when the store reports the purchase (OnPurchaseSucceeded).
      BuyProduct(data.BundleID, [this, rewards, claim](bool success) {
        HideLoading();
        if (success) _screens.ShowReward(rewards, claim);
      });
      return;
  }
}

void IAPManager::onShop() {
  _screens.ShowShop(_profile.Coin(), _shopData, _offerData,
                    [this](const IAPData& data) { onPurchase(data); });
}

void IAPManager::onPiggyBank() {
  if (_piggyOpen) {
    engine::Log::Warning("[IAPManager] the piggy bank is open already");
    return;
  }
  // Set before the screen is shown and cleared by its close callback. OnStoreInitialized and the
  // purchase callback below use it to leave a closed screen alone.
  _piggyOpen = true;
  _screens.ShowPiggyBank(
      _profile.CoinInBank(), _piggyData,
      [this](const IAPData& tier) {
        if (_awaited) {
          engine::Log::Warning("[IAPManager] '{}' is being purchased; the bank is not broken",
                               _awaited->ProductId);
          return;
        }
        // Copied now, because the tier reference may no longer be valid when the store answers.
        const int amount = tier.Values.empty() ? 0 : tier.Values[0];
        ShowLoading();
        BuyProduct(tier.BundleID, [this, amount](bool success) {
          HideLoading();
          if (!success) return;
          // The player may have closed the bank while waiting. GrantPurchase has already taken the
          // tier out of it: 1200 in the bank and a tier of 1000 show 200 here.
          if (_piggyOpen) _screens.ResetPiggyBank(_profile.CoinInBank());
          _screens.ShowReward({{ResourceID::Coin, amount}},
                              [this] { _profile.BoardcastCoinChanged(); });
        });
      },
      [this] { _piggyOpen = false; });
}

// Seconds until the free entry opens; zero or less means it is open. A stored time 600 s ahead
// with a web offset of 60 s leaves 540. An unreadable stored time counts as open, so that bad data
// does not lock the player out.
double IAPManager::GetFreeRewardSecondsLeft() const {
  auto stored = _profile.TimeReceiveFreeReward();
  if (!stored) {
    engine::Log::Error("[IAPManager] {}; the free entry is available", stored.ErrorMessage());
    return 0;
  }
  const double left = std::chrono::duration<double>(*stored - engine::Clock::UtcNow()).count();
  return left - _webTimeOffsetSeconds();
}

// The first match wins, and null means no configuration for this id. The pointer leads into
// _iapSpriteConfigs and is valid only while that list is unchanged.
const IAPSpriteConfig* IAPManager::GetIAPSpriteConfig(std::string_view bundleID) const {
  for (const IAPSpriteConfig& c : _iapSpriteConfigs)
    if (c.ID == bundleID) return &c;
  return nullptr;
}

}  // namespace Game
