#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/analytics/IAnalyticsDeviceInfo.h"

namespace analytics_test {

// Device information for tests: fixed version and metrics; advertising-id requests are
// kept until the test answers them (Answer), or answered at once when `answerAtOnce` is set.
class ScriptedDeviceInfo : public Velmoth::GameOps::IAnalyticsDeviceInfo {
 public:
  std::string Version = "1.4.2";
  std::optional<Velmoth::GameOps::DisplayMetrics> Metrics =
      Velmoth::GameOps::DisplayMetrics{2.75f, 2340, 1080, 400.0f, 400.0f};
  std::optional<Velmoth::GameOps::AdvertisingIdAnswer> answerAtOnce =
      Velmoth::GameOps::AdvertisingIdAnswer{"ad-id-1", true, ""};
  std::vector<AdvertisingIdCallback> pending;
  int requests = 0;

  std::string AppVersion() const override { return Version; }
  std::optional<Velmoth::GameOps::DisplayMetrics> CurrentDisplayMetrics() const override {
    return Metrics;
  }
  void RequestAdvertisingIdentifier(AdvertisingIdCallback answer) override {
    ++requests;
    if (answerAtOnce)
      answer(*answerAtOnce);
    else
      pending.push_back(std::move(answer));
  }
  // Answers every request still waiting.
  void Answer(const Velmoth::GameOps::AdvertisingIdAnswer& answer) {
    auto waiting = std::move(pending);
    pending.clear();
    for (auto& callback : waiting) callback(answer);
  }
};

}  // namespace analytics_test
