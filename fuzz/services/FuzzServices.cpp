// The app services' readers of outside text: the first byte picks the app configuration
// file's parser (then reads a few keys in every form) or the SDK stand-ins' settings file.
// A value that reads as a number must read the same through the 32- and 64-bit forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "sdk/common/SdkSection.h"
#include "sdk/common/SdkSettings.h"
#include "src/services/AppConfigs.h"
#include "src/services/ConfigValue.h"

namespace {

void ReadEveryForm(const Velmoth::GameOps::ConfigValue& value) {
  (void)value.BooleanValue();
  (void)value.DoubleValue();
  auto wide = value.LongValue();
  auto narrow = value.IntValue();
  if (narrow && (!wide || *wide != *narrow)) std::abort();
}

void FuzzAppConfigs(std::string_view text) {
  Velmoth::GameOps::AppConfigs configs;
  if (!configs.Load(text)) return;
  const std::pair<const char*, const char*> keys[] = {{"fps_update_interval", "General"},
                                                      {"duration_session_timeout", "Analytics"},
                                                      {"a", "A"},
                                                      {"key", "Ad"}};
  for (const auto& [key, section] : keys)
    if (auto value = configs.GetValue(key, section)) ReadEveryForm(*value);
  ReadEveryForm(Velmoth::GameOps::ConfigValue(std::string(text)));
}

void FuzzSdkSettings(std::string_view text) {
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) return;
  sdk::SdkSettings settings(std::move(root));
  (void)settings.Seed();
  sdk::SdkSection section = settings.Section("advertising_id");
  (void)section.Text("answer", "id");
  (void)section.Integer("answer_after_ms", 50, 0, 600000);
  (void)section.Number("latency", 0.5, 0, 60);
  (void)section.Flag("persist", true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0)
    FuzzAppConfigs(text);
  else
    FuzzSdkSettings(text);
  return 0;
}
