#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/ads/AdTypes.h"
#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkRandom.h"
#include "sdk/common/SdkSettings.h"

namespace sdk {

class FullscreenAd;
class IAdSurface;

// The outcome of one load, as a test scripts it (or the settings draw it).
struct LoadOutcome {
  enum class Kind {
    Fill,   // an ad
    Fail,   // an error (Code, Message)
    Empty,  // neither an ad nor an error
    Never,  // no answer at all
  };
  Kind What = Kind::Fill;
  int32_t Code = 3;
  std::string Message = "No fill.";
  // The adapter that serves the ad; empty: drawn from the settings' "adapters".
  std::string Adapter;
  // Milliseconds before the answer; negative: drawn from "load_latency_ms".
  int64_t LatencyMs = -1;

  static LoadOutcome Now(std::string adapter = {}) {
    return {Kind::Fill, 0, {}, std::move(adapter), 0};
  }
  static LoadOutcome Failure(int32_t code, std::string message, int64_t latencyMs = 0) {
    return {Kind::Fail, code, std::move(message), {}, latencyMs};
  }
};

// How the player (or the network) ends one full-screen show, as a test scripts it.
enum class ShowOutcome {
  Watch,             // watched to the end of the countdown (reward), then closed
  CloseEarly,        // closed before the countdown ends: no reward
  FailToShow,        // the failed-to-show notice instead of opening
  NeverClose,        // opened, then nothing more: no reward, no close
  RewardAfterClose,  // closed at the end of the countdown, the reward notice after it
  DuplicateClose,    // reward, then the close notice twice
  DuplicateReward,   // the reward notice twice, then the close twice
};

const char* ToString(ShowOutcome outcome);

// The ad network stand-in's shared core: its settings, worker thread, random stream, log
// and scripts, kept alive by MobileAds and reached weakly by the ad objects it makes (an
// ad kept after the network died does nothing). Any thread.
class AdNetwork {
 public:
  static constexpr const char* kSdkName = "mobile_ads";

  AdNetwork(const SdkSettings& settings, SdkLog& log);
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  void Log(std::string_view record, nlohmann::json data = nlohmann::json::object());
  // Runs `task` on the worker after `ms` milliseconds.
  void Post(std::function<void()> task, int64_t ms = 0);
  SdkDispatcher& Dispatcher() { return _dispatcher; }

  void ScriptLoad(AdFormat format, LoadOutcome outcome);
  void ScriptShow(AdFormat format, ShowOutcome outcome);
  LoadOutcome NextLoad(AdFormat format);
  ShowOutcome NextShow(AdFormat format);
  std::string DrawAdapter();
  AdValue DrawValue();
  int64_t DrawLatency();

  int64_t InitializeAfterMs() const { return _initializeAfterMs; }
  bool InitializeNever() const { return _initializeNever; }
  int64_t ShowDurationMs() const { return _showDurationMs; }
  int64_t PaidAfterMs() const { return _paidAfterMs; }
  // Whether this show (or banner load) sends its paid notice.
  bool DrawPaid() { return _random.Chance(_paidRate); }
  int64_t LateRewardMs() const { return _lateRewardMs; }
  int64_t BannerRefreshMs() const { return _bannerRefreshMs; }
  const Reward& RewardItem() const { return _reward; }

  // Main thread.
  void SetSurface(IAdSurface* surface) { _surface = surface; }
  IAdSurface* Surface() const { return _surface; }
  void SetDisplayMetrics(std::function<DisplayMetrics()> metrics);
  DisplayMetrics Metrics() const;
  uint64_t NextBannerId() { return ++_bannerIds; }
  void RememberShown(AdFormat format, std::weak_ptr<FullscreenAd> ad);
  std::shared_ptr<FullscreenAd> LastShown(AdFormat format) const;

 private:
  struct Range {
    int64_t Min, Max;
  };
  Range ReadRange(const SdkSection& s, std::string_view key, Range fallback, int64_t max);

  SdkLog& _log;
  SdkRandom _random;
  int64_t _initializeAfterMs = 100;
  bool _initializeNever = false;
  Range _loadLatency{100, 600};
  double _fillRate = 1;
  double _networkErrorRate = 0;
  std::vector<std::string> _adapters;
  // The errors a load that does not fill fails with, one drawn per failure.
  std::vector<std::pair<int32_t, std::string>> _noFillErrors;
  int64_t _showDurationMs = 5000;
  int64_t _paidAfterMs = 300;
  double _paidRate = 1;
  int64_t _lateRewardMs = 300;
  int64_t _bannerRefreshMs = 60000;
  Range _paidMicros{1000, 40000};
  ShowOutcome _defaultShow = ShowOutcome::Watch;
  Reward _reward{"coins", 10};

  mutable std::mutex _mutex;
  std::deque<LoadOutcome> _loadScript[4];
  std::deque<ShowOutcome> _showScript[4];
  std::weak_ptr<FullscreenAd> _lastShown[4];
  std::function<DisplayMetrics()> _metrics;
  IAdSurface* _surface = nullptr;
  std::atomic<uint64_t> _bannerIds{0};
  // Last member: its worker stops first, while everything its tasks use still exists.
  SdkDispatcher _dispatcher{"mobile_ads"};
};

}  // namespace sdk
