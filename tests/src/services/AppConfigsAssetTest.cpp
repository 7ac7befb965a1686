#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "src/services/AppConfigs.h"

namespace services_test {
namespace {

using Velmoth::GameOps::AppConfigs;
using Velmoth::GameOps::ConfigValue;

enum class Form { Text, Bool, Double, Long };

struct Key {
  const char* section;
  const char* key;
  Form form;
};

// The shipped "app_configs" resource holds every key the app host reads at its creation,
// each in the form the host reads it; a key missing or malformed there would leave that
// service unconfigured.
TEST(AppConfigsAssetTest, TheShippedFileHasEveryKeyTheHostReadsInItsForm) {
  auto text = engine::Resources::LoadText("app_configs");
  ASSERT_TRUE(text.Ok()) << text.ErrorMessage();
  engine::LogCapture log;
  AppConfigs configs;
  ASSERT_TRUE(configs.Load(std::string_view(*text)).Ok());
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

  const std::vector<Key> keys = {
      {"General", "enable_fps_counter", Form::Bool},
      {"General", "fps_update_interval", Form::Double},
      {"Analytics", "fb_app_id", Form::Text},
      {"Analytics", "duration_session_timeout", Form::Long},
      {"Ad", "android_banner_ad_id", Form::Text},
      {"Ad", "android_interstitial_ad_id", Form::Text},
      {"Ad", "android_rewarded_ad_id", Form::Text},
      {"Ad", "android_open_ad_id", Form::Text},
      {"Ad", "enable_padding_banner", Form::Bool},
      {"Ad", "use_adaptive_banner", Form::Bool},
      {"Ad", "ios_hide_banner_ad_when_app_low_perf", Form::Bool},
      {"Ad", "enable_admob_mediation", Form::Bool},
      {"Ad", "test_devices", Form::Text},
      {"RemoteConfigs", "duration_cache_expired", Form::Long},
      {"RemoteConfigs", "duration_retry_next_fetch", Form::Long},
      {"RemoteConfigs", "auto_run_first_fetch", Form::Bool},
      {"PerformanceMonitor", "trace_enabled", Form::Bool},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(std::string("[") + k.section + "] " + k.key);
    auto value = configs.GetValue(k.key, k.section);
    ASSERT_TRUE(value.Ok()) << value.ErrorMessage();
    switch (k.form) {
      case Form::Text:
        break;
      case Form::Bool:
        EXPECT_TRUE(value->BooleanValue().Ok()) << value->BooleanValue().ErrorMessage();
        break;
      case Form::Double:
        ASSERT_TRUE(value->DoubleValue().Ok()) << value->DoubleValue().ErrorMessage();
        EXPECT_GT(*value->DoubleValue(), 0.0);
        break;
      case Form::Long:
        // The host passes these on as ints of seconds.
        ASSERT_TRUE(value->LongValue().Ok()) << value->LongValue().ErrorMessage();
        EXPECT_GT(*value->LongValue(), 0);
        EXPECT_LE(*value->LongValue(), INT32_MAX);
        break;
    }
  }
  // Ad unit ids are the ad network's test units, never a live account's.
  for (const char* key : {"android_banner_ad_id", "android_interstitial_ad_id",
                          "android_rewarded_ad_id", "android_open_ad_id"})
    EXPECT_EQ(configs.GetValue(key, "Ad")->StringValue().rfind("ca-app-pub-3940256099942544/", 0),
              0u)
        << key;
}

}  // namespace
}  // namespace services_test
