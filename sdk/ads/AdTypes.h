#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sdk {

// The kinds of ad the network serves.
enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner };

const char* ToString(AdFormat format);

// The revenue of one ad: `Value` in micro-units of `CurrencyCode`; `Precision` is the
// network's code (0 unknown, 1 estimated, 2 publisher provided, 3 precise).
struct AdValue {
  int64_t Value = 0;
  std::string CurrencyCode;
  int32_t Precision = 0;
};

// A failed load or show. The codes follow the network's: 0 internal error, 1 invalid
// request, 2 network error, 3 no fill; shows: 1 ad reused, 2 not ready, 3 app not in
// foreground, 4 internal error.
struct AdError {
  int32_t Code = 0;
  std::string Message;
  std::string Domain = "com.google.android.gms.ads";

  const std::string& GetMessage() const { return Message; }
  // The full description, as the network prints it.
  std::string ToString() const;
};

// The reward of a rewarded ad.
struct Reward {
  std::string Type;
  double Amount = 0;
};

// Who served an ad: the mediation adapter's class name.
struct ResponseInfo {
  std::string MediationAdapterClassName;
};

// What an ad request carries: keywords and extras that hooks add; the network logs them.
struct AdRequest {
  std::vector<std::string> Keywords;
  std::map<std::string, std::string> Extras;
};

// Builds an ad request; the game's request hooks receive it (as an opaque pointer) and may
// add to it. Not thread-safe; one per request.
class AdRequestBuilder {
 public:
  AdRequestBuilder& AddKeyword(std::string keyword);
  AdRequestBuilder& AddExtra(std::string key, std::string value);
  AdRequest Build() const { return _request; }

 private:
  AdRequest _request;
};

// What every request is made under.
struct RequestConfiguration {
  std::vector<std::string> TestDeviceIds;
};

// A banner's size in density-independent units. `Width` kFullWidth means the screen's width.
struct AdSize {
  static constexpr int kFullWidth = -1;
  int Width = 320;
  int Height = 50;
  bool Adaptive = false;

  // The standard 320 × 50 banner.
  static AdSize Banner() { return {320, 50, false}; }
  // The anchored adaptive banner for the current orientation at `width` units: its height
  // grows with the width, from 50 at 320 units to at most 90.
  static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
};

bool operator==(const AdSize& a, const AdSize& b);

// Where a banner view sits: anchored at an edge, or at Custom (x, y) units from the top-left.
enum class AdPosition { Top, Bottom, Custom };

enum class ScreenOrientation { Portrait, Landscape };

// The display the network lays its banners out on: pixels per density-independent unit and
// the screen's size in pixels.
struct DisplayMetrics {
  float Density = 1;
  int WidthPixels = 1080;
  int HeightPixels = 1920;
};

}  // namespace sdk
