/*
 * Turns analytics calls into plain text lines so tests can compare what was reported, and in which
 * order, as strings. Event parameters go through DescribeEvent, which formats them one by one with
 * DescribeValue, and the result is appended to the agent's single list of calls. Since calls of
 * different kinds share that list, a test can check the order between them or filter them by the
 * start of the line.
 */
#pragma once

#include <fmt/format.h>

#include <string>
#include <variant>
#include <vector>

#include "src/analytics/IAnalyticsAgent.h"

namespace analytics_test {

// A parameter value as text with its type: "int32:3", "float:0.5", "string:home".
inline std::string DescribeValue(const Velmoth::GameOps::AnalyticsValue& value) {
  // A type added to AnalyticsValue should get its own operator here, or an implicit conversion may
  // give it the wrong label. Exact overloads keep number types apart: an int32 of 3 reads
  // "int32:3" and an int64 of 3 reads "int64:3".
  struct {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return fmt::format("bool:{}", b); }
    std::string operator()(int32_t i) const { return fmt::format("int32:{}", i); }
    std::string operator()(int64_t i) const { return fmt::format("int64:{}", i); }
    std::string operator()(float f) const { return fmt::format("float:{}", f); }
    std::string operator()(double d) const { return fmt::format("double:{}", d); }
    std::string operator()(const std::string& s) const { return "string:" + s; }
  } visitor;
  return std::visit(visitor, value);
}

// "game_start(level=int32:3, source=string:home)".
inline std::string DescribeEvent(std::string_view name,
                                 const Velmoth::GameOps::AnalyticsParameters& parameters) {
  std::string out = fmt::format("{}(", name);
  // The separator goes before a pair unless it is the first, so an empty list gives "name()".
  // Pairs keep the order in which they were passed.
  for (size_t i = 0; i < parameters.size(); ++i)
    out += fmt::format("{}{}={}", i ? ", " : "", parameters[i].first,
                       DescribeValue(parameters[i].second));
  return out + ")";
}

// An agent that records every call as one line: "event game_start", "event
// game_end(level=int32:4, ...)", "property Device=Phone_1_2", "loyal", "show_banner",
// "click_rewarded unit/network", "revenue in_app_purchase 1.99 USD t p", "scene Home/UI".
// The last event's parameters are kept whole in `lastParameters`.
class ScriptedAnalyticsAgent : public Velmoth::GameOps::IAnalyticsAgent {
 public:
  explicit ScriptedAnalyticsAgent(bool ua) : _ua(ua) {}

  std::vector<std::string> calls;
  Velmoth::GameOps::AnalyticsParameters lastParameters;

  // The recorded lines that start with `prefix`.
  std::vector<std::string> CallsStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    // substr stops at the end of a shorter line, so no length check is needed. The match is
    // textual: "event game" also finds "event game_start", and an empty prefix finds every line.
    for (const auto& c : calls)
      if (std::string_view(c).substr(0, prefix.size()) == prefix) out.push_back(c);
    return out;
  }

  bool IsUAAgent() const override { return _ua; }
  void LogSceneName(std::string_view name, std::string_view cls) override {
    calls.push_back(fmt::format("scene {}/{}", name, cls));
  }
  void SetUserProperty(std::string_view name, std::string_view value) override {
    calls.push_back(fmt::format("property {}={}", name, value));
  }
  // Written without parentheses, unlike an event logged with an empty parameter list, which reads
  // "event name()". lastParameters stays as it was.
  void LogEvent(std::string_view name) override { calls.push_back(fmt::format("event {}", name)); }
  void LogEventWithParameters(std::string_view name,
                              const Velmoth::GameOps::AnalyticsParameters& parameters) override {
    calls.push_back("event " + DescribeEvent(name, parameters));
    // Replaces the previous list, so a test has to read it before the next event with parameters
    // arrives.
    lastParameters = parameters;
  }
  void LogRevenue(std::string_view name, double value, std::string_view currency,
                  std::string_view transactionId, std::string_view productId) override {
    // An empty transaction or product id still leaves its space in the line, which an expected
    // string has to include.
    calls.push_back(
        fmt::format("revenue {} {} {} {} {}", name, value, currency, transactionId, productId));
  }
  void LogLoyalUser() override { calls.push_back("loyal"); }
  void LogShowBannerAd() override { calls.push_back("show_banner"); }
  void LogShowInterstitialAd() override { calls.push_back("show_interstitial"); }
  void LogBannerAdClicked(std::string_view unit, std::string_view network) override {
    calls.push_back(fmt::format("click_banner {}/{}", unit, network));
  }
  void LogInterstitialAdClicked(std::string_view unit, std::string_view network) override {
    calls.push_back(fmt::format("click_interstitial {}/{}", unit, network));
  }
  void LogCompleteRewardedAd(std::string_view unit, std::string_view network) override {
    calls.push_back(fmt::format("complete_rewarded {}/{}", unit, network));
  }
  void LogRewardedAdClicked(std::string_view unit, std::string_view network) override {
    calls.push_back(fmt::format("click_rewarded {}/{}", unit, network));
  }

 private:
  bool _ua;
};

}  // namespace analytics_test
