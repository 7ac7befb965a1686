#include "app/AppServices.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/NoticeToast.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "sdk/common/SdkLog.h"
#include "sdk/store/PlatformStore.h"
#include "src/flow/remote/WebDateTime.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/services/NotificationManager.h"
#include "src/services/VelmothApp.h"
#include "src/shop/IStore.h"
#include "tests/engine/web/LocalHttpServer.h"
#include "tests/support/WorldFixture.h"

namespace app_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using Velmoth::GameOps::InternetReachability;

// The app services over the real stand-ins in a data folder of the test's own, answering at
// once; the web time service's address is the test's to set (app_configs as shipped
// otherwise).
class AppServicesTest : public testing_support::WorldFixture {
 protected:
  // The process id and the counter together keep the folder apart from those of other tests, in
  // this process or one running beside it: the second test of process 4711 uses
  // velmoth_app_services_4711_2. Removing the folder first clears what an earlier process with the
  // same id may have left.
  AppServicesTest() {
    static int counter = 0;
    folder =
        std::filesystem::temp_directory_path() /
        ("velmoth_app_services_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteSettings(json::object());
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
    engine::Preferences::SetInstance(prefs.get());
  }
  ~AppServicesTest() override {
    // The services were started with a reference to the preferences, so they go first; the folder
    // is deleted last, once neither works in it.
    services.reset();
    prefs.reset();
    std::filesystem::remove_all(folder);
  }

  void WriteSettings(json extra) {
    json settings = {{"firebase_app", {{"ready_after_ms", 0}}},
                     {"advertising_id", {{"answer_after_ms", 0}}},
                     {"facebook", {{"init_after_ms", 0}}},
                     {"firebase_remote_config", {{"fetch_latency_ms", 0}}}};
    settings.merge_patch(extra);
    std::ofstream(folder / "sdk_settings.json") << settings.dump();
  }

  // app_configs with [WebTime] service_url replaced.
  static std::string ConfigsWithTimeService(const std::string& address) {
    auto text = engine::Resources::LoadText("app_configs");
    EXPECT_TRUE(text.Ok()) << text.ErrorMessage();
    std::string configs = text.Ok() ? text.Value() : std::string();
    const size_t at = configs.find("service_url =");
    EXPECT_NE(at, std::string::npos);
    // Replaces from the key to the end of its line. If it is the last line and has no newline, the
    // length runs past the end and replace stops at the end of the text. Without the key the text
    // is returned unchanged and the test has already failed.
    if (at != std::string::npos)
      configs.replace(at, configs.find('\n', at) - at, "service_url = " + address);
    return configs;
  }

  // The display is a plain pointer that the caller keeps alive; tests that don't look at notices
  // leave it null.
  void Make(std::string timeService, sdk::INotificationDisplay* display = nullptr) {
    Game::AppServices::Options options;
    options.DataFolder = folder;
    options.AppVersion = "1.2.3";
    options.NoticeDisplay = display;
    // The edited text is captured by value, so the loader can still be called after Make has
    // returned. Other names load the real resources.
    options.LoadText = [configs = ConfigsWithTimeService(timeService)](
                           std::string_view name) -> engine::Result<std::string> {
      if (name == "app_configs") return configs;
      return engine::Resources::LoadText(name);
    };
    services = std::make_unique<Game::AppServices>(world, std::move(options));
    ASSERT_TRUE(services->Start(*prefs).Ok());
  }

  // Frames until `done`, waiting real time for the stand-ins' workers in between.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      RunFrame();
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // Reads the whole file again on each call, so lines added since the last call are seen. A log
  // that does not exist yet gives an empty list.
  std::vector<json> LogLines() const {
    std::vector<json> lines;
    std::ifstream in(folder / sdk::SdkLog::kFileName);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  // Builds the short form the tests search for: sdk "firebase_analytics", record "event" and name
  // "game_start" give "firebase_analytics event game_start". A record without a name gives two
  // words, such as "velmoth session_start".
  static std::string Describe(const json& line) {
    std::string out = line["sdk"].get<std::string>() + " " + line["record"].get<std::string>();
    if (line["data"].contains("name")) out += " " + line["data"]["name"].get<std::string>();
    return out;
  }
  // Compares the whole short form, so "velmoth web" would not match "velmoth web_date".
  bool Logged(const std::string& what) const {
    for (const json& line : LogLines())
      if (Describe(line) == what) return true;
    return false;
  }

  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> prefs;
  std::unique_ptr<Game::AppServices> services;
};

TEST_F(AppServicesTest, ARunWritesItsSessionUserPropertiesAndPlayToTheLog) {
  testing_support::LocalHttpServer timeService;
  timeService.Routes().Get(
      "/UnixTime/tounixtimestamp", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"UnixTimeStamp":"1700000000"})", "application/json");
      });
  timeService.Start();
  Make(timeService.Url(""));
  services->StartWebDate();
  Velmoth::GameOps::VelmothApp* host = services->Host();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Velmoth::GameOps::VelmothApp::Instance(), host);
  EXPECT_TRUE(host->Object().Persistent());
  EXPECT_NE(host->GetNotificationManager(), nullptr);

  services->Events().TrackGameStart(2, "home");
  services->Events().GameSession().Level = 2;
  services->Events().TrackGameEnd("completed");
  // These results arrive in their own time, some frames after the start. Shutdown must wait for
  // them, since the checks below look for their lines in the finished log.
  ASSERT_TRUE(RunUntil([&] {
    return Logged("firebase_analytics user_property Version") &&
           services->DateTime()->LoadedCurrentDateTime() && services->RemoteSettings() != nullptr &&
           Logged("velmoth remote_settings");
  })) << "the services never came up";
  EXPECT_TRUE(services->Reachability().IsOnline()) << "the web time service answered";
  services->Shutdown();
  EXPECT_EQ(Velmoth::GameOps::VelmothApp::Instance(), nullptr) << "the host ended with the run";

  std::vector<std::string> seen;
  for (const json& line : LogLines()) seen.push_back(Describe(line));
  // Gives the index of the first match, or the number of lines if there is none. A missing line
  // would therefore pass a "later than session_start" check (12 of 12 lines is greater than 0),
  // which is why each index is also compared with the size.
  auto at = [&](const std::string& what) {
    return std::find(seen.begin(), seen.end(), what) - seen.begin();
  };
  ASSERT_LT(at("velmoth session_start"), static_cast<long>(seen.size()));
  for (const char* what :
       {"firebase_analytics user_property Device", "firebase_analytics user_property Version",
        "firebase_analytics event game_start", "firebase_analytics event game_end",
        "facebook activate_app", "velmoth web_date"}) {
    SCOPED_TRACE(what);
    EXPECT_LT(at(what), static_cast<long>(seen.size())) << "missing";
    EXPECT_GT(at(what), at("velmoth session_start"));
  }
  EXPECT_LT(at("firebase_analytics event game_start"), at("firebase_analytics event game_end"));
  ASSERT_FALSE(seen.empty());
  // Nothing may be logged after the end of the session, so its line has to be the very last.
  EXPECT_EQ(seen.back(), "velmoth session_end");
  const json first = LogLines()[at("velmoth session_start")];
  EXPECT_EQ(first["data"]["version"], "1.2.3");
  EXPECT_EQ(first["data"]["reachability"], "ReachableViaLocalAreaNetwork");
  for (const json& line : LogLines()) {
    if (Describe(line) == "firebase_analytics user_property Version") {
      EXPECT_EQ(line["data"]["value"], "1.2.3") << "the build's version";
    }
  }
}

// A run that ends while the advertising id's answer is still on its way (a short run, a slow
// platform) drops the answer: it used to arrive on the stand-in's worker after the host had
// gone and hand itself to the dead host (a use after free AddressSanitizer caught in short
// headless runs of a busy machine).
TEST_F(AppServicesTest, AnAdvertisingIdAnswerDueAfterTheEndOfTheRunIsDropped) {
  // The request is logged at once and the answer is due 300 ms later, which leaves time to shut
  // down in between. The 600 ms sleep then goes well past the due time, so a late answer would
  // have reached the log.
  WriteSettings({{"advertising_id", {{"answer_after_ms", 300}}}});
  Make("http://127.0.0.1:1");
  ASSERT_TRUE(RunUntil([&] { return Logged("advertising_id request"); }))
      << "the analytics never asked for the id";
  services->Shutdown();
  std::this_thread::sleep_for(600ms);
  EXPECT_FALSE(Logged("advertising_id answer")) << "the answer came after the run had ended";
}

TEST_F(AppServicesTest, WithoutNetworkTheDeviceIsOfflineAndTheDeviceClockIsKept) {
  struct Row {
    const char* name;
    json settings;
    std::string timeService;
    bool onlineAtStart;
  };
  // In the first row the device counts as online until the time request has been tried; in the
  // second it is offline from the start. Both must end offline with a date loaded.
  const Row rows[] = {
      {"no service at the address", json::object(), "http://127.0.0.1:1", true},
      {"offline by the settings",
       {{"network", {{"reachability", "none"}}}},
       "http://127.0.0.1:1",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteSettings(row.settings);
    Make(row.timeService);
    services->StartWebDate();
    EXPECT_EQ(services->Reachability().IsOnline(), row.onlineAtStart);
    ASSERT_TRUE(RunUntil([&] { return services->DateTime()->LoadedCurrentDateTime(); }));
    EXPECT_FALSE(services->Reachability().IsOnline());
    EXPECT_FALSE(services->Host()->IsOnline());
    // Accepts values above -5 and up to 0, which leaves a few seconds for the frames and waits
    // since start-up.
    EXPECT_LE(services->DateTime()->DeltaTotalSeconds(), 0) << "the moment of start-up is kept";
    EXPECT_GT(services->DateTime()->DeltaTotalSeconds(), -5);
    // Play goes on: events are still reported.
    services->Events().TrackGameStart(1, "home");
    ASSERT_TRUE(RunUntil([&] { return Logged("firebase_analytics event game_start"); }));
    // Make builds the new services before the pointer lets go of the old ones, so without this
    // reset two hosts would exist at once.
    services.reset();
    // Otherwise the game_start line of this row would satisfy the next row's wait.
    std::filesystem::remove(folder / sdk::SdkLog::kFileName);
  }
}

TEST_F(AppServicesTest, ANoticeThatFallsDueWhileTheGameRunsIsShownAsAToast) {
  Game::NoticeToast* toast = Game::NoticeToast::Create(world);
  Make("http://127.0.0.1:1", toast);
  Velmoth::GameOps::NotificationManager* notices = services->Host()->GetNotificationManager();
  ASSERT_NE(notices, nullptr);
  notices->CreateChannel("daily", "Daily", "Daily reminders");
  notices->SendNotification("daily", "Free coins", "Your daily reward is ready",
                            clock->UtcNow() + 10s);
  notices->SendNotification("daily", "Second", "comes after the first", clock->UtcNow() + 11s);
  services->Update();
  RunFrame();
  EXPECT_FALSE(toast->IsShowing()) << "not due yet";

  // Moves past both due times, 10 s and 11 s, so a single Update delivers both notices: the first
  // is shown and the second is the one counted as waiting.
  clock->Advance(12s);
  services->Update();
  ASSERT_TRUE(toast->IsShowing());
  EXPECT_EQ(toast->ShownTitle(), "Free coins");
  EXPECT_EQ(toast->ShownText(), "Your daily reward is ready");
  EXPECT_EQ(toast->Waiting(), 1u);
  // Half a second more than one toast's time ends the first notice and leaves the second on show;
  // the same step again ends that one too.
  RunSeconds(Game::NoticeToast::kShowSeconds + 0.5f);
  EXPECT_EQ(toast->ShownTitle(), "Second") << "the next waits its turn";
  RunSeconds(Game::NoticeToast::kShowSeconds + 0.5f);
  EXPECT_FALSE(toast->IsShowing());
  EXPECT_TRUE(Logged("local_notifications send"));
  EXPECT_TRUE(Logged("local_notifications shown"));

  // Once the services are shut down, nothing reaches the toast any more.
  notices->SendNotification("daily", "Late", "", clock->UtcNow());
  // The late notice is already due, but no Update has delivered it. The Deliver call below, an
  // hour ahead, would bring it to the toast if the two were still connected.
  services->Shutdown();
  (void)services->Notifications().Deliver(clock->UtcNow() + 1h);
  EXPECT_FALSE(toast->IsShowing());
}

// The store records what reached the shop, on the main thread.
class StoreEvents : public Game::IStoreEvents {
 public:
  void OnStoreInitialized() override { initialized = true; }
  void OnStoreInitializeFailed(const std::string&, const std::string&) override {}
  void OnPurchaseSucceeded(const Game::StorePurchase&) override {}
  void OnPurchaseFailed(const std::string&, const std::string&) override {}
  void OnPurchaseDeferred(const std::string&) override {}
  // Polled by RunUntil between frames; a plain bool is enough because the callback comes on the
  // same thread.
  bool initialized = false;
};

// Before: the stand-in sold every product at its default price ("$0.99") under its id, so
// the shop showed $0.99 on every row once the store was ready.
TEST_F(AppServicesTest, TheStoreListsTheShopTablesProductsAtTheirNamesAndPricesUnlessSetElse) {
  // Only velmoth.coins_1000 is set, with a price and no title. Its title then falls back to the
  // product id and not to the shop table's name, as the first row expects.
  WriteSettings(
      {{"platform_store",
        {{"latency_ms", 0}, {"products", {{"velmoth.coins_1000", {{"price", "1,09 €"}}}}}}}});
  Make("http://127.0.0.1:1");
  Game::IStore* store = services->ShopStore();
  ASSERT_NE(store, nullptr);
  StoreEvents events;
  store->Initialize({"velmoth.coins_1000", "velmoth.coins_2800", "velmoth.piggy_3000"}, &events);
  ASSERT_TRUE(RunUntil([&] { return events.initialized; }));
  struct Row {
    const char* id;
    const char* title;
    const char* price;
  };
  const Row rows[] = {
      {"velmoth.coins_1000", "velmoth.coins_1000", "1,09 €"},  // the settings win
      {"velmoth.coins_2800", "2,800 Coins", "$2.49"},
      {"velmoth.piggy_3000", "Piggy Bank", "$2.99"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    auto product = services->StoreStandIn().Product(row.id);
    ASSERT_TRUE(product);
    EXPECT_EQ(product->Title, row.title);
    EXPECT_EQ(product->LocalizedPriceString, row.price);
    EXPECT_EQ(store->Product(row.id)->LocalizedPriceString, row.price);
  }
  // The listener is a local of this test while the services live on in the fixture, so the store
  // must let go of it before the body ends.
  store->Detach(&events);
  services->Shutdown();
  EXPECT_EQ(services->ShopStore(), nullptr);
}

}  // namespace
}  // namespace app_test
