#include "app/AppServices.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "sdk/advertising/AdvertisingId.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/facebook/FacebookSdk.h"
#include "sdk/firebase/FirebaseAnalytics.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/firebase/FirebaseRemoteConfig.h"
#include "sdk/notifications/INotificationDisplay.h"
#include "sdk/notifications/LocalNotifications.h"
#include "sdk/store/PlatformStore.h"
#include "src/ads/AdServices.h"
#include "src/analytics/AnalyticsManager.h"
#include "src/analytics/FacebookAnalyticsAgent.h"
#include "src/analytics/FirebaseAnalyticsAgent.h"
#include "src/analytics/PlatformDeviceInfo.h"
#include "src/flow/events/GameplayEvents.h"
#include "src/flow/remote/GameRemoteSettings.h"
#include "src/flow/remote/WebDateTime.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/services/FirebaseRemoteConfigService.h"
#include "src/services/NativeHelper.h"
#include "src/services/VelmothApp.h"
#include "src/services/WebRemoteConfigSource.h"
#include "src/shop/IAPManager.h"
#include "src/shop/IAPTables.h"
#include "src/shop/PlatformStoreBridge.h"
#include "src/shop/StoreCanvasDialog.h"

namespace Game {
namespace {

using Velmoth::GameOps::InternetReachability;

// How long the stand-ins' workers may finish what they were saying when the run ends.
constexpr std::chrono::milliseconds kShutdownFlush{250};

// The reachability the stand-ins' settings give: section "network", key "reachability".
InternetReachability::State ConfiguredReachability(const sdk::SdkSettings& settings) {
  const std::string value = settings.Section("network").Text("reachability", "wifi");
  if (value == "wifi") return InternetReachability::State::ReachableViaLocalAreaNetwork;
  if (value == "carrier") return InternetReachability::State::ReachableViaCarrierDataNetwork;
  if (value == "none") return InternetReachability::State::NotReachable;
  engine::Log::Warning(R"(network.reachability: "{}" is none of "wifi", "carrier", "none"; )"
                       R"(using "wifi")",
                       value);
  return InternetReachability::State::ReachableViaLocalAreaNetwork;
}

// The display as the world knows it (the window takes its DPI from SDL); none without a
// DPI, as on a platform without display metrics.
std::optional<Velmoth::GameOps::DisplayMetrics> WorldDisplay(const engine::World& world) {
  const float dpi = world.Dpi();
  if (!(dpi > 0) || world.ScreenWidth() <= 0 || world.ScreenHeight() <= 0) return std::nullopt;
  return Velmoth::GameOps::DisplayMetrics{dpi / Velmoth::GameOps::NativeHelper::kDpiPerDensityUnit,
                                          world.ScreenHeight(), world.ScreenWidth(), dpi, dpi};
}

}  // namespace

AppServices::AppServices(engine::World& world, Options options)
    : _world(world), _options(std::move(options)) {
  _settings = std::make_unique<sdk::SdkSettings>(sdk::SdkSettings::LoadFrom(_options.DataFolder));
  _log = std::make_unique<sdk::SdkLog>(_options.DataFolder / sdk::SdkLog::kFileName);
  _reachability.Set(ConfiguredReachability(*_settings), "the stand-ins' settings");
  _firebaseApp = std::make_unique<sdk::FirebaseApp>(*_settings, *_log);
  _firebaseAnalytics = std::make_unique<sdk::FirebaseAnalytics>(*_settings, *_log);
  _remoteConfig = std::make_unique<sdk::FirebaseRemoteConfig>(
      *_settings, *_log, _options.DataFolder,
      [](const std::string& url) -> std::unique_ptr<sdk::IRemoteConfigSource> {
        return std::make_unique<Velmoth::GameOps::WebRemoteConfigSource>(url);
      });
  _remoteConfigService =
      std::make_unique<Velmoth::GameOps::FirebaseRemoteConfigService>(*_remoteConfig);
  _facebook = std::make_unique<sdk::FacebookSdk>(*_settings, *_log);
  _advertisingId = std::make_unique<sdk::AdvertisingId>(*_settings, *_log);
  _notifications =
      std::make_unique<sdk::LocalNotifications>(*_settings, *_log, _options.DataFolder);
  _ads = std::make_unique<Velmoth::GameOps::AdServices>(*_settings, *_log, _world,
                                                        _options.DrawAdsInWindow);
  _platformStore = std::make_unique<sdk::PlatformStore>(*_settings, *_log, _options.DataFolder);
  // A player answers the store's dialog in the window; without one the store answers as
  // its settings say.
  if (_options.DrawAdsInWindow) {
    _storeDialog = StoreCanvasDialog::Create(_world);
    _platformStore->SetDialog(_storeDialog);
  }
}

AppServices::~AppServices() {
  Shutdown();
}

engine::Status AppServices::Start(engine::Preferences& prefs) {
  VELMOTH_ASSERT(!_started, "AppServices::Start runs once");
  _started = true;
  _log->Write(kSdkName, "session_start",
              {{"version", _options.AppVersion},
               {"reachability", InternetReachability::ToString(_reachability.Current())},
               {"dpi", _world.Dpi()},
               {"screen", {_world.ScreenWidth(), _world.ScreenHeight()}},
               {"data_folder", _options.DataFolder.string()}});

  Velmoth::GameOps::VelmothAppSetup setup;
  setup.LoadText = _options.LoadText;
  setup.Firebase = _firebaseApp.get();
  setup.RemoteConfigs = _remoteConfigService.get();
  setup.Notifications = _notifications.get();
  setup.Reachability = &_reachability;
  setup.MakeAdManager = _ads->ManagerFactory();
  setup.MakeAnalytics = [this, &prefs](int32_t sessionTimeout,
                                       Velmoth::GameOps::IMainAppService& app)
      -> std::unique_ptr<Velmoth::GameOps::IAppAnalytics> {
    _deviceInfo = std::make_unique<Velmoth::GameOps::PlatformDeviceInfo>(
        app, *_advertisingId, _options.AppVersion,
        [world = &_world] { return WorldDisplay(*world); });
    auto manager = std::make_unique<Velmoth::GameOps::AnalyticsManager>(
        sessionTimeout, app, prefs, *_firebaseAnalytics, *_deviceInfo);
    manager->AddAgent(
        std::make_unique<Velmoth::GameOps::FirebaseAnalyticsAgent>(app, *_firebaseAnalytics));
    manager->AddAgent(std::make_unique<Velmoth::GameOps::FacebookAnalyticsAgent>(app, *_facebook));
    _analytics = manager.get();
    return manager;
  };
  Velmoth::GameOps::VelmothApp* host =
      Velmoth::GameOps::VelmothApp::Create(_world, std::move(setup));
  if (Velmoth::GameOps::VelmothApp::Instance() != host) {
    // Another host runs this world's services; this one stays inert and is not kept.
    _world.DestroyImmediate(&host->Object());
    return engine::Status::Fail("the app services were started twice in one world");
  }
  _host = host;
  _remoteSettings = std::make_unique<GameRemoteSettings>(*_host, _remoteConfigService.get());
  // After the remote settings' own listener: the switch is read by then.
  _host->OnRemoteConfigsUpdated.Subscribe([this] {
    if (!_remoteSettings) return;
    const bool active = _remoteSettings->IsTimeChallengeModeActive();
    engine::Log::Info("Remote settings applied: {} = {}", GameRemoteSettings::kTimeChallengeModeKey,
                      active);
    _log->Write(kSdkName, "remote_settings", {{GameRemoteSettings::kTimeChallengeModeKey, active}});
  });
  ListShopProducts();
  _storeBridge = std::make_unique<PlatformStoreBridge>(
      *_platformStore,
      [host = _host](std::function<void()> f) { host->RunOnMainThread(std::move(f)); });

  auto resources = ResourceConfigs::Load();
  if (!resources) return engine::Status::Fail(resources.ErrorMessage());
  _resources = std::make_unique<ResourceConfigs>(std::move(resources).Value());
  if (!_analytics) return engine::Status::Fail("the app host made no analytics manager");
  _events = std::make_unique<GameplayEvents>(*_analytics, *_resources);
  if (_options.NoticeDisplay) _notifications->SetDisplay(_options.NoticeDisplay);
  return {};
}

void AppServices::ListShopProducts() {
  // What our store listing would hold: each product of the shop's tables under its name and
  // table price. Without it the stand-in sells everything at its default price.
  for (const char* table :
       {IAPManager::kShopTable, IAPManager::kOfferTable, IAPManager::kPiggyTable})
    for (const IAPData& entry : IAPTables::Load(table))
      if (!entry.BundleID.empty() &&
          (entry.TypePurchase == PurchaseType::USD || table == IAPManager::kPiggyTable))
        _platformStore->AddListing(entry.BundleID, entry.Name, entry.Price);
}

void AppServices::StartWebDate() {
  if (_webDate || !_host) return;
  auto address = WebDateTime::ServiceAddress(_host->GetAppConfigs());
  if (!address) {
    engine::Log::Warning("The web date is not asked for: {}; timers run on the device clock",
                         address.ErrorMessage());
    return;
  }
  _webDate = std::make_unique<WebDateTime>(*address);
  _webDate->OnLoaded = [this](bool reached) {
    // No answer at all is what a device without network sees.
    if (!reached)
      _reachability.Set(InternetReachability::State::NotReachable,
                        "the web time service could not be reached");
    engine::Log::Info("Web date: {:+.3f} s from the device clock{}", _webDate->DeltaTotalSeconds(),
                      reached ? "" : " (no answer: the device clock is kept)");
    _log->Write(kSdkName, "web_date",
                {{"reached", reached}, {"delta_total_seconds", _webDate->DeltaTotalSeconds()}});
  };
  _host->StartRoutine(_webDate->RequestCurrentDateTime());
}

void AppServices::Update() {
  if (_host) (void)_notifications->Deliver(engine::Clock::UtcNow());
}

void AppServices::Shutdown() {
  if (_shutDown) return;
  _shutDown = true;
  _notifications->SetDisplay(nullptr);
  if (!_started) return;
  // The store stand-in stops first (its worker joined, answers not given dropped), as a
  // killed process would: its notices reach the host no more. Its dialog goes with it.
  if (_platformStore) {
    _platformStore->SetDialog(nullptr);
    _platformStore.reset();
  }
  if (_storeDialog && _world.IsAlive(_storeDialog->Object().Id()))
    _world.DestroyImmediate(&_storeDialog->Object());
  _storeDialog = nullptr;
  // What uses the host's services goes first, then the host with its managers and routines
  // (the web date request among them), then what they used.
  _events.reset();
  _remoteSettings.reset();
  // The advertising id's answer hands itself to the host from the stand-in's worker; one
  // still due must not arrive after the host has gone, so the worker stops (dropping it)
  // before the host does.
  if (_advertisingId) _advertisingId->Dispatcher().Shutdown();
  // The other stand-ins' workers end too, before the host: what they still had to say (a
  // fetch answer, an analytics batch) gets a moment, then is dropped, so nothing reaches a
  // host that has gone and nothing is logged after "session_end".
  for (sdk::SdkDispatcher* worker :
       {_remoteConfig ? &_remoteConfig->Dispatcher() : nullptr,
        _firebaseAnalytics ? &_firebaseAnalytics->Dispatcher() : nullptr,
        _facebook ? &_facebook->Dispatcher() : nullptr,
        _firebaseApp ? &_firebaseApp->Dispatcher() : nullptr}) {
    if (!worker) continue;
    (void)worker->WaitIdle(kShutdownFlush);
    worker->Shutdown();
  }
  if (_host) _world.DestroyImmediate(&_host->Object());
  _host = nullptr;
  _analytics = nullptr;
  _webDate.reset();
  _deviceInfo.reset();
  _storeBridge.reset();
  _log->Write(kSdkName, "session_end");
}

Velmoth::GameOps::IAdManager* AppServices::AdManager() const {
  return _host ? _host->AdManager() : nullptr;
}

IStore* AppServices::ShopStore() const {
  return _platformStore ? _storeBridge.get() : nullptr;
}

IGameplayEvents& AppServices::Events() {
  VELMOTH_ASSERT(_events, "AppServices::Events after a successful Start");
  return *_events;
}

}  // namespace Game
