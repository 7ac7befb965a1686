/*
 * Turns ad notices into lines of text, so a test can compare them with plain strings. The
 * overridden handlers pass their name and arguments to Add, which formats the line and appends it
 * to a list guarded by one mutex. Calls, Named and Count read copies of that list, so a test can
 * go through them while another thread is still reporting. Clear empties the list, for instance
 * between two phases of a test.
 */
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "src/services/IAdEventsListener.h"

namespace ads_test {

// The app host's side of the ad manager for tests: every notice as one line
// "Name(arg,arg,...)", in arrival order, from whatever thread it came on.
class RecordingAdEvents : public Velmoth::GameOps::IAdEventsListener {
 public:
  std::vector<std::string> Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
  }
  // The calls whose name is `name`.
  std::vector<std::string> Named(std::string_view name) const {
    std::vector<std::string> out;
    // Calls returns a copy and has released the mutex by the time the loop runs. The match takes
    // in the opening bracket, so a name that is only the start of another finds nothing:
    // "OnOpenAdFailedTo" matches neither OnOpenAdFailedToLoad nor OnOpenAdFailedToShow.
    for (const auto& c : Calls())
      if (c.compare(0, name.size() + 1, std::string(name) + "(") == 0) out.push_back(c);
    return out;
  }
  size_t Count(std::string_view name) const { return Named(name).size(); }
  void Clear() {
    std::lock_guard lock(_mutex);
    _calls.clear();
  }

  void OnOpenAdStartLoading(Text u) override { Add("OnOpenAdStartLoading", u); }
  void OnOpenAdLoaded(Text u, Text n) override { Add("OnOpenAdLoaded", u, n); }
  void OnOpenAdFailedToLoad(Text u, Text n) override { Add("OnOpenAdFailedToLoad", u, n); }
  void OnOpenAdFailedToShow(Text p, Text u, Text n) override {
    Add("OnOpenAdFailedToShow", p, u, n);
  }
  void OnOpenAdShow(Text p, Text u, Text n) override { Add("OnOpenAdShow", p, u, n); }
  void OnOpenAdClosed(Text p, Text u) override { Add("OnOpenAdClosed", p, u); }
  // The amount is written as the exact number here, while the other paid notices note only whether
  // it is above zero.
  void OnOpenAdPaid(Text p, Text u, Text n, int64_t v, Text c, int32_t pr) override {
    Add("OnOpenAdPaid", p, u, n, v, c, pr);
  }
  void OnBannerAdRefresh(Text p, Text u, Text n, double e) override {
    Add("OnBannerAdRefresh", p, u, n, e);
  }
  void OnBannerAdFailedToLoad(Text u, Text e) override { Add("OnBannerAdFailedToLoad", u, e); }
  void OnBannerAdClicked(Text p, Text u, Text n) override { Add("OnBannerAdClicked", p, u, n); }
  void OnBannerAdPaid(Text p, Text u, Text n, int64_t v, Text c, int32_t pr) override {
    // An amount above zero becomes "value" and anything else "zero", so an expectation needn't
    // know the exact figure.
    Add("OnBannerAdPaid", p, u, n, v > 0 ? "value" : "zero", c, pr);
  }
  void OnInterstitialAdStartLoading(Text u) override { Add("OnInterstitialAdStartLoading", u); }
  void OnInterstitialAdLoaded(Text u, Text n) override { Add("OnInterstitialAdLoaded", u, n); }
  void OnInterstitialAdImpression(Text p, Text u, Text n, double e) override {
    Add("OnInterstitialAdImpression", p, u, n, e);
  }
  void OnInterstitialAdClosed(Text p, Text u) override { Add("OnInterstitialAdClosed", p, u); }
  void OnInterstitialAdFailedToLoad(Text u, Text e) override {
    Add("OnInterstitialAdFailedToLoad", u, e);
  }
  void OnInterstitialAdClicked(Text p, Text u, Text n) override {
    Add("OnInterstitialAdClicked", p, u, n);
  }
  void OnInterstitialAdPaid(Text p, Text u, Text n, int64_t v, Text c, int32_t pr) override {
    Add("OnInterstitialAdPaid", p, u, n, v > 0 ? "value" : "zero", c, pr);
  }
  void OnRewardedAdStartLoading(Text u) override { Add("OnRewardedAdStartLoading", u); }
  void OnRewardedAdLoaded(Text u, Text n) override { Add("OnRewardedAdLoaded", u, n); }
  void OnRewardedAdShow(Text p, Text u, Text n) override { Add("OnRewardedAdShow", p, u, n); }
  void OnRewardedAdClosed(Text p, Text u) override { Add("OnRewardedAdClosed", p, u); }
  void OnRewardedAdImpression(Text p, Text u, Text n, double e) override {
    Add("OnRewardedAdImpression", p, u, n, e);
  }
  void OnRewardedAdFailedToLoad(Text u, Text e) override { Add("OnRewardedAdFailedToLoad", u, e); }
  void OnRewardedAdFailedToShow(Text p, Text u, Text n) override {
    Add("OnRewardedAdFailedToShow", p, u, n);
  }
  void OnRewardedAdPaid(Text p, Text u, Text n, int64_t v, Text c, int32_t pr) override {
    Add("OnRewardedAdPaid", p, u, n, v > 0 ? "value" : "zero", c, pr);
  }
  void OnRewardedAdClicked(Text p, Text u, Text n) override { Add("OnRewardedAdClicked", p, u, n); }
  void BuildInterstitialAdRequest(void* b, bool m) override {
    // Only whether a pointer was passed is kept, as true or false, since an address can differ
    // between runs and couldn't be matched.
    Add("BuildInterstitialAdRequest", b != nullptr, m);
  }
  void BuildBannerAdRequest(void* b) override { Add("BuildBannerAdRequest", b != nullptr); }
  void BuildRewardedAdRequest(void* b, bool m) override {
    Add("BuildRewardedAdRequest", b != nullptr, m);
  }

 private:
  template <class... A>
  void Add(std::string_view name, const A&... args) {
    // The fold below appends the arguments left to right, with a comma before each but the first:
    // Add("OnOpenAdLoaded", "u1", "net") gives "OnOpenAdLoaded(u1,net)". Commas inside an argument
    // are not escaped.
    std::string line = fmt::format("{}(", name);
    bool first = true;
    ((line += (first ? "" : ",") + fmt::format("{}", args), first = false), ...);
    line += ")";
    // The line is formatted before the lock is taken, so threads wait only for the append. The
    // order of the list is the order in which they get the mutex.
    std::lock_guard lock(_mutex);
    _calls.push_back(std::move(line));
  }

  // Mutable so that Calls can lock it although it is const.
  mutable std::mutex _mutex;
  std::vector<std::string> _calls;
};

}  // namespace ads_test
