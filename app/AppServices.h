#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "src/services/InternetReachability.h"

namespace engine {
class Preferences;
class World;
}  // namespace engine

namespace sdk {
class AdvertisingId;
class FacebookSdk;
class FirebaseAnalytics;
class FirebaseApp;
class FirebaseRemoteConfig;
class INotificationDisplay;
class LocalNotifications;
class PlatformStore;
class SdkLog;
class SdkSettings;
}  // namespace sdk

namespace Velmoth::GameOps {
class AdServices;
class AnalyticsManager;
class IAdManager;
class FirebaseRemoteConfigService;
class PlatformDeviceInfo;
class VelmothApp;
}  // namespace Velmoth::GameOps

namespace Game {

class GameRemoteSettings;
class GameplayEvents;
class IGameplayEvents;
class IStore;
class PlatformStoreBridge;
class ResourceConfigs;
class StoreCanvasDialog;
class WebDateTime;

// The app services of one run of the game, composed over the SDK stand-ins: the stand-ins'
// settings, log and state in the player's data folder (sdk_settings.json, sdk_log.jsonl),
// the Firebase platform, Analytics and Remote Config (values from the data folder's file or
// a web endpoint), the Facebook SDK, the advertising identifier and local notifications;
// then, at Start, the app host on its persistent object "VelmothApp" with the analytics
// manager (Firebase and Facebook agents), the ad manager over the ad network stand-in
// (settings section "mobile_ads"), the remote configuration manager and the notification
// manager; the game's remote setting; the web date request; the gameplay events play reports
// to; and the platform store stand-in (settings section "platform_store", its transactions
// in the data folder) that the shop buys through, its confirmation dialog drawn in the
// window with the test ads (headless, the store answers as configured).
//
// Platform facts the services read: internet reachability from the settings' "network"
// section ("reachability": "wifi", "carrier" or "none"), turned offline when the web date
// request reaches no service; display density (DPI / 160), pixels and DPI from the world;
// the app version of the build; the advertising identifier from its stand-in.
//
// The log records the run: "session_start" when the services start, "session_end" when
// they stop (sdk "velmoth").
//
// Life cycle: made on the main thread after the world; Start once with the preferences
// store (which must outlive this object); Update once per frame; Shutdown (or the
// destructor) ends the host before the store and the stand-ins go. Without network the
// game runs the same: the web request fails, the device is offline and the device clock
// is kept.
class AppServices {
 public:
  static constexpr const char* kSdkName = "velmoth";

  struct Options {
    // Where the stand-ins' settings, log and state live.
    std::filesystem::path DataFolder;
    std::string AppVersion;
    // Where shown notices are drawn; none: they are only listed.
    sdk::INotificationDisplay* NoticeDisplay = nullptr;
    // Reads the host's text resources (app_configs); empty: the game's resources.
    std::function<engine::Result<std::string>(std::string_view)> LoadText;
    // The ad network's test ads are drawn in the window (a full-screen panel to close, the
    // banner strip); off, they play out on the network's timers with nothing to see, as
    // runs without a player need.
    bool DrawAdsInWindow = false;
  };

  AppServices(engine::World& world, Options options);
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  // Makes the host and the services over `prefs`, reads the resource records for the
  // gameplay events, writes "session_start" and starts the web date request. An error
  // (the resource records cannot be read) leaves no events; the host may stand.
  engine::Status Start(engine::Preferences& prefs);

  // Shows the notices that fell due. Main thread, once per frame.
  void Update();

  // Writes "session_end", destroys the host's object (its services die with it) and
  // unsets the notice display. Once; later calls do nothing.
  void Shutdown();

  // Valid after a successful Start, until Shutdown.
  IGameplayEvents& Events();
  Velmoth::GameOps::VelmothApp* Host() const { return _host; }
  // The host's ad manager over the ad network stand-in; none when the host made none.
  Velmoth::GameOps::IAdManager* AdManager() const;
  const GameRemoteSettings* RemoteSettings() const { return _remoteSettings.get(); }
  const WebDateTime* DateTime() const { return _webDate.get(); }
  const Velmoth::GameOps::InternetReachability& Reachability() const { return _reachability; }
  sdk::LocalNotifications& Notifications() { return *_notifications; }
  // The store the shop buys through, over the stand-in; valid after a successful Start,
  // until Shutdown (which stops the stand-in first).
  IStore* ShopStore() const;
  sdk::PlatformStore& StoreStandIn() { return *_platformStore; }
  sdk::SdkLog& Log() { return *_log; }

  // Asks the web time service for the date (once; later calls do nothing): the answer, or
  // no answer, is logged as "web_date", and no answer marks the device offline. Valid after
  // a successful Start.
  void StartWebDate();

 private:
  void ListShopProducts();

  engine::World& _world;
  Options _options;
  std::unique_ptr<sdk::SdkSettings> _settings;
  std::unique_ptr<sdk::SdkLog> _log;
  Velmoth::GameOps::InternetReachability _reachability;
  std::unique_ptr<sdk::FirebaseApp> _firebaseApp;
  std::unique_ptr<sdk::FirebaseAnalytics> _firebaseAnalytics;
  std::unique_ptr<sdk::FirebaseRemoteConfig> _remoteConfig;
  std::unique_ptr<Velmoth::GameOps::FirebaseRemoteConfigService> _remoteConfigService;
  std::unique_ptr<sdk::FacebookSdk> _facebook;
  std::unique_ptr<sdk::AdvertisingId> _advertisingId;
  std::unique_ptr<sdk::LocalNotifications> _notifications;
  // The ad network and the factory the host makes its ad manager with; it outlives the host.
  std::unique_ptr<Velmoth::GameOps::AdServices> _ads;
  // Made by the host's analytics factory; used by the manager, so it goes after the host.
  std::unique_ptr<Velmoth::GameOps::PlatformDeviceInfo> _deviceInfo;
  Velmoth::GameOps::AnalyticsManager* _analytics = nullptr;
  Velmoth::GameOps::VelmothApp* _host = nullptr;
  std::unique_ptr<ResourceConfigs> _resources;
  std::unique_ptr<GameRemoteSettings> _remoteSettings;
  std::unique_ptr<WebDateTime> _webDate;
  std::unique_ptr<GameplayEvents> _events;
  // The store's bridge outlives the stand-in, whose worker calls it until it is gone.
  std::unique_ptr<PlatformStoreBridge> _storeBridge;
  std::unique_ptr<sdk::PlatformStore> _platformStore;
  StoreCanvasDialog* _storeDialog = nullptr;
  bool _started = false;
  bool _shutDown = false;
};

}  // namespace Game
