/*
 * Checks that an answer from the advertising-id client reaches game code through
 * PlatformDeviceInfo on the main thread and ends up as the right Firebase user property. The
 * client works on its own dispatcher and its answers come back through the app's queue, so the
 * tests first wait for the dispatcher to go idle and then drain or step the main thread. The last
 * test puts the analytics manager on top of the same chain.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/routine/RoutineScheduler.h"
#include "sdk/advertising/AdvertisingId.h"
#include "src/analytics/PlatformDeviceInfo.h"
#include "tests/src/analytics/AnalyticsFixture.h"
#include "tests/src/services/ScriptedAppService.h"

namespace analytics_test {
namespace {

using Velmoth::GameOps::AdvertisingIdAnswer;
using Velmoth::GameOps::PlatformDeviceInfo;

sdk::SdkSettings AnswerSettings(const char* answer) {
  // The id is "id-7" whatever the answer, so a limited answer still carries it.
  return sdk::SdkSettings(nlohmann::json{
      {"advertising_id", {{"answer", answer}, {"id", "id-7"}, {"answer_after_ms", 0}}}});
}

TEST(PlatformDeviceInfoTest, TheAdvertisingIdAnswerContinuesOnTheMainThread) {
  engine::RoutineScheduler scheduler;
  services_test::ScriptedAppService app{scheduler};
  sdk::SdkLog log;
  sdk::AdvertisingId client(AnswerSettings("limited"), log);
  PlatformDeviceInfo info(app, client, "2.0.1", [] {
    return std::optional(Velmoth::GameOps::DisplayMetrics{2.0f, 1920, 1080, 320, 320});
  });
  std::optional<AdvertisingIdAnswer> got;
  std::thread::id thread;
  info.RequestAdvertisingIdentifier([&](const AdvertisingIdAnswer& a) {
    got = a;
    thread = std::this_thread::get_id();
  });
  ASSERT_TRUE(client.Dispatcher().WaitIdle(std::chrono::seconds(5)));
  EXPECT_FALSE(got);  // waits for the main thread
  app.Queue.Drain();
  ASSERT_TRUE(got);
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(got->AdvertisingId, "id-7");
  EXPECT_FALSE(got->TrackingEnabled);
  EXPECT_EQ(info.AppVersion(), "2.0.1");
  ASSERT_TRUE(info.CurrentDisplayMetrics());
  // Width is the third value of the initializer above, so 1080 and not 1920 is expected.
  EXPECT_EQ(info.CurrentDisplayMetrics()->WidthPixels, 1080);
}

TEST(PlatformDeviceInfoTest, AnAnswerAfterItDiedIsDroppedAndNoMetricsSourceMeansNone) {
  engine::RoutineScheduler scheduler;
  services_test::ScriptedAppService app{scheduler};
  sdk::SdkLog log;
  sdk::AdvertisingId client(AnswerSettings("id"), log);
  int answers = 0;
  {
    // The inner scope destroys info after the client has finished but before the queue is drained,
    // so the answer is still on its way when its receiver goes.
    PlatformDeviceInfo info(app, client, "1", {});
    EXPECT_FALSE(info.CurrentDisplayMetrics());
    info.RequestAdvertisingIdentifier([&](const AdvertisingIdAnswer&) { ++answers; });
    ASSERT_TRUE(client.Dispatcher().WaitIdle(std::chrono::seconds(5)));
  }
  app.Queue.Drain();
  EXPECT_EQ(answers, 0);
}

// The manager over the real device information and stand-in: what the platform answers is
// what Firebase hears as LimitedAdTracking.
class PlatformUserPropertiesTest : public AnalyticsFixture {};

TEST_F(PlatformUserPropertiesTest, LimitedAdTrackingFollowsThePlatformsAnswer) {
  struct Row {
    const char* name;
    const char* answer;
    const char* limited;
  };
  const Row rows[] = {{"tracking", "id", "False"},
                      {"limited", "limited", "True"},
                      {"no id", "no_id", "True"},
                      {"error", "error", "True"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    sdk::AdvertisingId client(AnswerSettings(row.answer), log);
    PlatformDeviceInfo info(app, client, "3.0", {});
    firebase = std::make_unique<sdk::FirebaseAnalytics>(sdk::SdkSettings(), log);
    manager = std::make_unique<Manager>(kSessionTimeout, app, *prefs, *firebase, info);
    manager->Start();
    // Reporting may take more than one turn between client and main thread; the cap of 100 turns a
    // lost answer into a failed check instead of an endless loop.
    for (int i = 0; i < 100 && manager->IsReportingUserProperties(); ++i) {
      ASSERT_TRUE(client.Dispatcher().WaitIdle(std::chrono::seconds(5)));
      Step();
    }
    EXPECT_FALSE(manager->IsReportingUserProperties());
    // The log is shared by the rows: this row's answer is the latest.
    std::string latest;
    for (const std::string& p : FirebaseUserProperties())
      if (p.rfind("LimitedAdTracking=", 0) == 0) latest = p;
    EXPECT_EQ(latest, std::string("LimitedAdTracking=") + row.limited);
    // Destroyed here because it was built on info, which ends with this pass of the loop while the
    // manager member would live on.
    manager.reset();
    app.Queue.Drain();
  }
}

}  // namespace
}  // namespace analytics_test
