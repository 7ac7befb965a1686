/*
 * Supplies the ad types' text forms, request building and banner size arithmetic; the adaptive
 * banner's height is the one computed size.
 */
#include "sdk/ads/AdTypes.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace sdk {

const char* ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::AppOpen:
      return "app_open";
    case AdFormat::Banner:
      return "banner";
  }
  return "unknown";
}

std::string AdError::ToString() const {
  return fmt::format("Code: {}, Message: {}, Domain: {}", Code, Message, Domain);
}

AdRequestBuilder& AdRequestBuilder::AddKeyword(std::string keyword) {
  _request.Keywords.push_back(std::move(keyword));
  return *this;
}

AdRequestBuilder& AdRequestBuilder::AddExtra(std::string key, std::string value) {
  _request.Extras[std::move(key)] = std::move(value);
  return *this;
}

// The height is width × 50 / 320, rounded and held to 50..90: 400 units give 62.5, so 63, and 600
// give 93.75, so 90. An unresolved kFullWidth would give 50 and stay -1 wide, so BannerView::Size
// resolves it first.
AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
  // Widths below the standard banner still get a usable height.
  const int height = std::clamp(static_cast<int>(std::lround(width * 50.0 / 320.0)), 50, 90);
  return {width, height, true};
}

bool operator==(const AdSize& a, const AdSize& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Adaptive == b.Adaptive;
}

}  // namespace sdk
