#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/IAPData.h"
#include "src/shop/IAPSpriteConfig.h"
#include "src/shop/IAPTables.h"
#include "src/shop/IShopScreens.h"
#include "src/shop/IStore.h"

namespace Game {

class IAdPlacements;
class IGameplayEvents;
class PlayerProfile;

// The shop's purchases: the three tables, the store's products and prices, the four ways an
// entry is paid (free, coins, a rewarded ad, real money), the piggy bank's break and the
// grants. Owned by the game flow, which hands it the profile, the game events, the ad
// placements, the store and the screens (all must outlive it), calls Update every frame and
// OnApplicationPause from the host.
//
// Every purchase the store reports is granted exactly once, by its transaction id: the
// grant and the id are saved together before the store is told the purchase is complete, so
// a kill between the two re-delivers it at the next start and the saved id turns the
// re-delivery away; a duplicate report, a report for another product than the one awaited,
// or a report nobody awaits (paid while the game was closed, a late deferred payment) each
// grant the reported product's own entry once. One store purchase is awaited at a time; its
// loading screen is hidden when the game returns from the background, and the wait is given
// up after kPurchaseWaitSeconds (a later report is still granted, and shown as a late
// reward). Main thread only.
class IAPManager : public IStoreEvents {
 public:
  static constexpr const char* kShopTable = "Data/shop_data";
  static constexpr const char* kOfferTable = "Data/offer_data";
  static constexpr const char* kPiggyTable = "Data/piggy_data";
  // Unscaled seconds a purchase is awaited before its callback is given false.
  static constexpr float kPurchaseWaitSeconds = 60;

  IAPManager(PlayerProfile& profile, IGameplayEvents& events, IAdPlacements& ads, IStore& store,
             IShopScreens& screens, std::function<double()> webTimeOffsetSeconds);
  // Detaches from the store, which may outlive the shop.
  ~IAPManager() override;
  IAPManager(const IAPManager&) = delete;
  IAPManager& operator=(const IAPManager&) = delete;

  // Loads the three tables, rewrites the free and ad entries, collects the store entries
  // and starts the store. Called when the init state is entered.
  void LoadIAPs();
  // Where LoadIAPs reads the tables from: the text assets unless set (tests).
  void SetTableReader(IAPTables::Reader reader) { _readTable = std::move(reader); }
  // Free and Ads entries of the shop table: each Coin value becomes the profile's free or
  // ad reward, and the entry's name "{0} Coins" with it.
  void OnUpdateShop();
  // Registers the store entries' products and starts the store, unless started already.
  void InitializeIAP();
  // The store has answered initialised.
  bool IsInitialized() const { return _storeReady; }
  // Starts a store purchase of `bundleId`; `onComplete(success)` once. Refused at once (false)
  // when the store is not ready, the product is missing or unavailable, or another purchase
  // is awaited.
  void BuyProduct(std::string_view bundleId, std::function<void(bool)> onComplete);
  // Calls `onRestoreCompleted(true)` at once; consumables have nothing to restore.
  void RestorePurchase(std::function<void(bool)> onRestoreCompleted);
  // The shop screen's purchase action for `data`.
  void onPurchase(const IAPData& data);
  // The home screen's shop action.
  void onShop();
  // The home screen's piggy-bank action; one piggy screen at a time.
  void onPiggyBank();
  // Grants every resource of `data` in order and sends an "increase" resource event for each,
  // with `source`. Broadcasts nothing.
  void AddShopItemData(const IAPData& data, std::string_view source);
  // Seconds until the free entry can be taken again (0 or less: now), corrected by the
  // web-time offset.
  double GetFreeRewardSecondsLeft() const;
  const IAPSpriteConfig* GetIAPSpriteConfig(std::string_view bundleID) const;
  void SetSpriteConfigs(std::vector<IAPSpriteConfig> configs) {
    _iapSpriteConfigs = std::move(configs);
  }

  // Per frame, with the unscaled frame time: runs the bounded wait of a purchase.
  void Update(float unscaledDeltaSeconds);
  void OnApplicationPause(bool paused);

  bool IsPurchaseInProgress() const { return _awaited.has_value(); }
  bool IsPiggyBankOpen() const { return _piggyOpen; }
  const std::vector<IAPData>& ShopData() const { return _shopData; }
  const std::vector<IAPData>& OfferData() const { return _offerData; }
  const std::vector<IAPData>& PiggyData() const { return _piggyData; }
  // The store entries by BundleID.
  const IAPData* Item(std::string_view bundleId) const;

  // Store notices (IStoreEvents).
  void OnStoreInitialized() override;
  void OnStoreInitializeFailed(const std::string& reason, const std::string& message) override;
  void OnPurchaseSucceeded(const StorePurchase& purchase) override;
  void OnPurchaseFailed(const std::string& productId, const std::string& reason) override;
  void OnPurchaseDeferred(const std::string& productId) override;

 private:
  struct Awaited {
    std::string ProductId;
    std::function<void(bool)> OnComplete;
    float Waited = 0;
  };

  void AddItems(std::vector<IAPData>& table, std::string_view tableName, bool everyEntry);
  bool IsPiggyTier(const IAPData* entry) const;
  // Grants a reported purchase and records its transaction, saved together.
  void GrantPurchase(const IAPData& entry, std::string_view transactionId);
  RewardList PurchaseRewards(const IAPData& entry) const;
  void FinishAwaited(bool success);
  void ShowLoading();
  void HideLoading();
  void BroadcastAll();

  PlayerProfile& _profile;
  IGameplayEvents& _events;
  IAdPlacements& _ads;
  IStore& _store;
  IShopScreens& _screens;
  std::function<double()> _webTimeOffsetSeconds;

  std::vector<IAPData> _shopData, _offerData, _piggyData;
  std::map<std::string, IAPData*, std::less<>> _items;
  std::vector<IAPSpriteConfig> _iapSpriteConfigs;
  IAPTables::Reader _readTable;
  std::optional<Awaited> _awaited;
  bool _storeReady = false;
  bool _storeStarting = false;
  bool _piggyOpen = false;
  bool _loadingShown = false;
};

}  // namespace Game
