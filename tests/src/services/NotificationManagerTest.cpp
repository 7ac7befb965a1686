#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/routine/RoutineScheduler.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/notifications/LocalNotifications.h"
#include "src/services/NotificationManager.h"
#include "tests/src/services/ScriptedAppService.h"

namespace services_test {
namespace {

using namespace std::chrono_literals;
using Velmoth::GameOps::NotificationManager;

// The manager over the notifications stand-in (nothing kept on disk), its log in memory.
class NotificationManagerTest : public ::testing::Test {
 protected:
  engine::RoutineScheduler scheduler;
  ScriptedAppService app{scheduler};
  sdk::SdkLog log;
  sdk::LocalNotifications service{
      sdk::SdkSettings(nlohmann::json{{"local_notifications", {{"persist", false}}}}), log,
      std::filesystem::temp_directory_path()};
  NotificationManager manager{app, &service};
  const engine::TimePoint t0 = engine::TimePoint(24h * 20000);
};

// A channel of high importance; a notice with the app's small icon and its time stamp shown,
// scheduled for the caller's time on the caller's channel.
TEST_F(NotificationManagerTest, ChannelsAndNoticesTakeTheAppsForm) {
  EXPECT_FALSE(manager.IsEnableNotification());
  manager.CreateChannel("daily", "Daily", "Daily reminders");
  auto channels = service.Channels();
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0].Id, "daily");
  EXPECT_EQ(channels[0].Name, "Daily");
  EXPECT_EQ(channels[0].Description, "Daily reminders");
  EXPECT_EQ(channels[0].Importance, sdk::NotificationImportance::High);

  manager.SendNotification("daily", "Come back", "Your coins wait", t0 + 8h);
  auto scheduled = service.Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].ChannelId, "daily");
  EXPECT_EQ(scheduled[0].Notice.Title, "Come back");
  EXPECT_EQ(scheduled[0].Notice.Text, "Your coins wait");
  EXPECT_EQ(scheduled[0].Notice.SmallIcon, "notify_icon_small");
  EXPECT_EQ(scheduled[0].Notice.FireTime, t0 + 8h);
  EXPECT_TRUE(scheduled[0].Notice.ShowTimestamp);
}

// Clearing cancels the shown notices first, then the scheduled ones.
TEST_F(NotificationManagerTest, ClearingCancelsShownThenScheduled) {
  manager.CreateChannel("daily", "Daily", "");
  manager.SendNotification("daily", "now", "", t0);
  manager.SendNotification("daily", "later", "", t0 + 1h);
  ASSERT_EQ(service.Deliver(t0).size(), 1u);
  manager.ClearAllNotification();
  EXPECT_TRUE(service.Displayed().empty());
  EXPECT_TRUE(service.Scheduled().empty());
  std::vector<std::string> order;
  for (const auto& record : log.Recent(sdk::LocalNotifications::kSdkName, ""))
    if (record["record"].get<std::string>().rfind("cancel", 0) == 0)
      order.push_back(record["record"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"cancel_all_displayed", "cancel_all_scheduled"}));
}

// The manager adds no checks: a notice on a channel never made is the service's to refuse.
TEST_F(NotificationManagerTest, RefusalsAreTheServices) {
  manager.SendNotification("never made", "x", "y", t0);
  EXPECT_TRUE(service.Scheduled().empty());
  EXPECT_EQ(log.Recent(sdk::LocalNotifications::kSdkName, "send_refused").size(), 1u);
}

TEST_F(NotificationManagerTest, WithoutAServiceEveryCallDoesNothing) {
  NotificationManager none(app, nullptr);
  none.CreateChannel("daily", "Daily", "");
  none.SendNotification("daily", "x", "y", t0);
  none.ClearAllNotification();
  EXPECT_FALSE(none.IsEnableNotification());
  EXPECT_EQ(&none.AppService(), &app);
}

}  // namespace
}  // namespace services_test
