#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/routine/RoutineScheduler.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "src/ads/AdManager.h"
#include "tests/src/ads/RecordingAdEvents.h"
#include "tests/src/services/ScriptedAppService.h"

namespace ads_test {

// The host as the ad manager sees it: the mute answer is the test's, and every change of
// the app's input is kept.
class AdHost : public services_test::ScriptedAppService {
 public:
  using ScriptedAppService::ScriptedAppService;
  bool ShouldMuteVideoAd() override { return Muted; }
  void SetAppInputActive(bool active) override { InputActive.push_back(active); }

  bool Muted = false;
  std::vector<bool> InputActive;
};

// An ad manager on the ad network stand-in (answers at once, full-screen countdown of
// 20 ms, no banner refresh), a scripted host, a recording listener and a fake clock that
// moves with the routines' clock. Step() is one frame: the main-thread queue, then the
// routines; Settle() lets the network's worker answer everything it was asked first.
class AdManagerFixture : public ::testing::Test {
 protected:
  using Manager = Velmoth::GameOps::AdManager;
  static constexpr const char* kInterstitial = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kRewarded = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* kOpen = "ca-app-pub-3940256099942544/9257395921";
  static constexpr const char* kBanner = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kGoogle = "com.google.ads.mediation.admob.AdMobAdapter";
  static constexpr const char* kOther = "com.unity3d.ads.mediation.UnityAdapter";

  AdManagerFixture() {
    clock = std::make_shared<engine::FakeClock>(engine::TimePoint(std::chrono::hours(24 * 20000)));
    engine::Clock::Set(clock);
  }
  ~AdManagerFixture() override {
    manager.reset();
    ads.reset();
    engine::Clock::Set(nullptr);
  }

  static nlohmann::json Settings(nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json s = {{"initialize_after_ms", 0}, {"load_latency_ms", 0},
                        {"show_duration_ms", 20},   {"paid_after_ms", 5},
                        {"late_reward_ms", 10},     {"banner_refresh_ms", 0},
                        {"adapters", {kGoogle}}};
    s.update(extra);
    return {{"seed", 3}, {"mobile_ads", s}};
  }

  Manager& Make(nlohmann::json settings = Settings(), bool padding = false, bool adaptive = false) {
    manager.reset();
    ads.reset();
    log = std::make_unique<sdk::SdkLog>();
    events.Clear();
    ads = std::make_unique<sdk::MobileAds>(sdk::SdkSettings(settings), *log);
    manager = std::make_unique<Manager>(padding, adaptive, kBanner, kInterstitial, kRewarded, kOpen,
                                        app, false, false, false, *ads, [this] { return display; });
    manager->SetAdEventsListener(&events);
    Settle();
    return *manager;
  }

  void Step(double seconds = 0.1) {
    ++frame;
    time += seconds;
    clock->Advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds)));
    app.Queue.Drain();
    scheduler.SetClock(frame, time, time);
    scheduler.Tick();
  }
  void Idle() { ASSERT_TRUE(ads->Dispatcher().WaitIdle(std::chrono::seconds(5))); }
  // The worker's answers, then two frames for what they handed to the main thread.
  void Settle(int frames = 2, double seconds = 0.1) {
    for (int i = 0; i < frames; ++i) {
      Idle();
      Step(seconds);
    }
    Idle();
  }
  // Frames of `seconds` (the worker idle before each) until `done` holds, at most `limit`.
  template <class Done>
  bool StepUntil(Done done, int limit, double seconds = 0.1) {
    for (int i = 0; i < limit && !done(); ++i) {
      Idle();
      Step(seconds);
    }
    return done();
  }

  // The SDK's load requests so far (of every format).
  size_t Loads() const { return log->Recent("mobile_ads", "load").size(); }

  // Loads the default interstitial (or the rewarded slot) with an ad from `adapter`, within
  // 10 s.
  void LoadInterstitial(const std::string& adapter = kGoogle) {
    ads->ScriptLoad(sdk::AdFormat::Interstitial, sdk::LoadOutcome::Now(adapter));
    manager->RequestInterstitial(false);
    // A reload after a show may wait for the shown ad's revenue notice.
    ASSERT_TRUE(StepUntil([&] { return manager->IsInterstitialAdLoaded(); }, 100));
  }
  void LoadRewarded(const std::string& adapter = kGoogle) {
    ads->ScriptLoad(sdk::AdFormat::Rewarded, sdk::LoadOutcome::Now(adapter));
    manager->RequestRewardedAd(false);
    ASSERT_TRUE(StepUntil([&] { return manager->IsRewardedAdLoaded(); }, 100));
  }

  std::shared_ptr<engine::FakeClock> clock;
  // One log per Make; the stand-in writes to it.
  std::unique_ptr<sdk::SdkLog> log;
  engine::RoutineScheduler scheduler;
  AdHost app{scheduler};
  RecordingAdEvents events;
  Velmoth::GameOps::AdDisplayMetrics display;
  std::unique_ptr<sdk::MobileAds> ads;
  std::unique_ptr<Manager> manager;
  uint64_t frame = 0;
  double time = 0;
};

}  // namespace ads_test
