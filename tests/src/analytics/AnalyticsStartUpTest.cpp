#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sdk/advertising/AdvertisingId.h"
#include "sdk/facebook/FacebookSdk.h"
#include "src/analytics/FacebookAnalyticsAgent.h"
#include "src/analytics/FirebaseAnalyticsAgent.h"
#include "src/analytics/PlatformDeviceInfo.h"
#include "src/flow/events/GameplayEvents.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "tests/src/analytics/AnalyticsFixture.h"

namespace analytics_test {
namespace {

using Strings = std::vector<std::string>;

// The analytics side of start-up as the app host composes it: the device information over
// the advertising-id stand-in, the manager, the Firebase agent then the Facebook agent, the
// subscription that starts the remote fetch, Start; then the game flow's gameplay events
// over the manager. Firebase answers a few frames later.
TEST_F(AnalyticsFixture, StartUpReachesFirebaseInOrderOnceItIsReady) {
  const sdk::SdkSettings settings(nlohmann::json{{"facebook", {{"init_after_ms", 0}}},
                                                 {"advertising_id", {{"answer_after_ms", 0}}}});
  sdk::AdvertisingId advertisingId(settings, log);
  sdk::FacebookSdk facebook(settings, log);
  firebase = std::make_unique<sdk::FirebaseAnalytics>(settings, log);
  app.FirebaseReady = false;

  Velmoth::GameOps::PlatformDeviceInfo info(app, advertisingId, "1.0.0", [] {
    return std::optional(Velmoth::GameOps::DisplayMetrics{2.75f, 2340, 1080, 400, 400});
  });
  manager = std::make_unique<Manager>(kSessionTimeout, app, *prefs, *firebase, info);
  manager->AddAgent(std::make_unique<Velmoth::GameOps::FirebaseAnalyticsAgent>(app, *firebase));
  manager->AddAgent(std::make_unique<Velmoth::GameOps::FacebookAnalyticsAgent>(app, facebook));
  int fetchesStarted = 0;
  manager->SubscribeRequiredUserPropertiesReported([&] { ++fetchesStarted; });
  manager->Start();

  const Game::ResourceConfigs resources({{Game::ResourceID::Hint, "Hint"}});
  Game::GameplayEvents events(*manager, resources);
  events.TrackGameStart(1, "home");
  events.TrackTutorialStart();
  Steps(3);
  ASSERT_TRUE(facebook.Dispatcher().WaitIdle(std::chrono::seconds(5)));
  Step();  // the Facebook answer continues on the main thread
  EXPECT_EQ(log.Recent("facebook", "activate_app").size(), 1u);
  EXPECT_TRUE(log.Recent(sdk::FirebaseAnalytics::kSdkName, "").empty());
  EXPECT_EQ(fetchesStarted, 0);

  app.FirebaseReady = true;
  for (int i = 0; i < 10 && manager->IsReportingUserProperties(); ++i) {
    ASSERT_TRUE(advertisingId.Dispatcher().WaitIdle(std::chrono::seconds(5)));
    Step();
  }
  EXPECT_EQ(fetchesStarted, 1);
  ASSERT_TRUE(firebase->Dispatcher().WaitIdle(std::chrono::seconds(5)));
  Strings records;
  for (const auto& r : log.Recent(sdk::FirebaseAnalytics::kSdkName, ""))
    records.push_back(r["record"].get<std::string>() + " " + r["data"]["name"].get<std::string>());
  EXPECT_EQ(records, (Strings{"event game_start", "event tutorial_start", "user_property Device",
                              "user_property LimitedAdTracking", "user_property JoinDate",
                              "user_property Version"}));
  // The host ends the manager before the stand-ins it was given.
  manager.reset();
}

}  // namespace
}  // namespace analytics_test
