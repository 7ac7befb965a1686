// The app host's ad side: making the ad manager at creation, and what the host does with
// each of the manager's notices (IAdEventsListener). "Main thread" notices carry their
// arguments to RunOnMainThread, where the analytics report and then the event run; the
// others raise their event at once, on the caller's thread.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "src/services/VelmothApp.h"

namespace Velmoth::GameOps {

namespace {

// Turns an amount in millionths into whole units, so 1250000 gives 1.25. A float holds integers
// exactly only up to 16777216, so larger amounts are rounded slightly.
float Units(int64_t micros) {
  return static_cast<float>(micros) / 1000000.0f;
}

// The pieces of `text` between its ";" separators, empty ones included, untrimmed.
std::vector<std::string> SplitDevices(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Each pass cuts one piece and moves start past the separator; the last piece is the one with no
  // separator after it. For "a;b" the first pass finds at = 1, pushes "a" and sets start to 2, and
  // the second finds nothing, pushes "b" and returns. For "a;" start ends up equal to the length,
  // which substr accepts, and gives an empty last piece.
  for (;;) {
    const size_t at = text.find(';', start);
    pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return pieces;
    start = at + 1;
  }
}

}  // namespace

// Gathers the settings first because the factory takes them all in one call, then configures the
// manager it returned. The steps after the null check need a live manager, so a host without one
// keeps its defaults.
void VelmothApp::CreateAdManager() {
  AdManagerSettings settings;
  settings.BannerAdId = ConfigText("Ad", "android_banner_ad_id");
  settings.InterstitialAdId = ConfigText("Ad", "android_interstitial_ad_id");
  settings.RewardedAdId = ConfigText("Ad", "android_rewarded_ad_id");
  settings.OpenAdId = ConfigText("Ad", "android_open_ad_id");
  settings.EnablePaddingBanner = ConfigBool("Ad", "enable_padding_banner");
  settings.UseAdaptiveBanner = ConfigBool("Ad", "use_adaptive_banner");
  // This one and PauseAppOnBackgroundIOS are fixed here; no key in the configuration changes them.
  settings.HideBannerWhenAppPaused = false;
  settings.HideBannerWhenAppLowPerformance =
      ConfigBool("Ad", "ios_hide_banner_ad_when_app_low_perf");
  settings.PauseAppOnBackgroundIOS = false;
  // Calling an empty std::function would throw, hence the test. A factory that returns null ends
  // in the same branch below as no factory at all.
  if (_setup.MakeAdManager) _adManager = _setup.MakeAdManager(settings, *this);
  if (!_adManager) {
    // No ad reports are made then; the platform stays "none".
    engine::Log::Warning("VelmothApp: no ad manager; no ads are loaded or shown");
    return;
  }
  // Set before the listener is attached, so that a notice from the manager already finds the final
  // platform name for its report.
  _adPlatform = ConfigBool("Ad", "enable_admob_mediation") ? "admob" : "none";
  // The placement is the four-letter text "null", not a null pointer.
  _adManager->SetBannerPlacementId("null");
  // The manager gets the bare address of the host, which also owns the manager through _adManager.
  _adManager->SetAdEventsListener(this);
  const std::string devices = ConfigText("Ad", "test_devices");
  // SplitDevices gives one empty piece for an empty text, so without this test the manager would
  // be handed a list with one nameless device.
  if (!devices.empty()) _adManager->SetTestDevices(SplitDevices(devices));
}

// The common path of the reported notices: the work is queued with RunOnMainThread and gets the
// host and the analytics manager as references.
void VelmothApp::OnMainWithAnalytics(std::function<void(VelmothApp&, IAppAnalytics&)> work) {
  // RunOnMainThread drops the work when the host has died by the time it would run.
  RunOnMainThread([this, work = std::move(work)] {
    // Tested when the work runs, not when it is queued. Without an analytics manager the whole
    // work is skipped, so the events raised inside it stay silent too, not just the reports.
    if (_analyticsManager) work(*this, *_analyticsManager);
  });
}

// Raised directly, without analytics: subscribers run on the thread that brought the notice and
// must not touch main-thread state from here.
void VelmothApp::OnOpenAdStartLoading(Text adUnitId) {
  evtOpenAdStartLoading.Invoke(adUnitId);
}
void VelmothApp::OnOpenAdLoaded(Text adUnitId, Text adNetwork) {
  evtOpenAdLoaded.Invoke(adUnitId, adNetwork);
}
// The host has no event for this notice and makes no report of it.
void VelmothApp::OnOpenAdFailedToLoad(Text, Text) {}
void VelmothApp::OnOpenAdFailedToShow(Text placementId, Text adUnitId, Text adNetwork) {
  evtOpenAdFailedToShow.Invoke(placementId, adUnitId, adNetwork);
}
void VelmothApp::OnOpenAdShow(Text placementId, Text adUnitId, Text adNetwork) {
  evtOpenAdShow.Invoke(placementId, adUnitId, adNetwork);
}
void VelmothApp::OnOpenAdClosed(Text placementId, Text adUnitId) {
  evtOpenAdClosed.Invoke(placementId, adUnitId);
}
void VelmothApp::OnOpenAdPaid(Text placement, Text adUnitId, Text adNetwork, int64_t value,
                              Text currencyCode, int32_t precision) {
  // The amount is passed on in millionths, as received. The banner, interstitial and rewarded
  // payments go through Units first, so a subscriber here must divide for itself.
  evtOpenAdPaid.Invoke(placement, adUnitId, adNetwork, value, currencyCode, precision);
}

void VelmothApp::OnBannerAdRefresh(Text placement, Text adUnitId, Text adNetwork,
                                   double estimatedValue) {
  // The captures hold values rather than references to the parameters, because the lambda may run
  // long after this call has returned. The later notices that queue work do the same.
  OnMainWithAnalytics([p = placement, u = adUnitId, n = adNetwork, estimatedValue](
                          VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdImpressionBanner(app._adPlatform, p, u, n, static_cast<float>(estimatedValue));
    // Subscribers get the unit and the network but not the placement, which only the report
    // carries.
    app.evtBannerAdRefresh.Invoke(u, n);
  });
}

// Reachability is asked at the moment of the failure, on the caller's thread, and not when the
// queued work runs. Offline, both the report and the event are dropped. The error text goes into
// the report only; subscribers learn just the ad unit.
void VelmothApp::OnBannerAdFailedToLoad(Text adUnitId, Text errorMessage) {
  // Failures while offline say nothing about the ads; they are not reported.
  if (!IsOnline()) return;
  OnMainWithAnalytics([u = adUnitId, e = errorMessage](VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdRequestFailed(app._adPlatform, "banner", u, e);
    app.evtBannerAdFailedToLoad.Invoke(u);
  });
}

void VelmothApp::OnBannerAdClicked(Text placement, Text adUnitId, Text adNetwork) {
  OnMainWithAnalytics(
      [p = placement, u = adUnitId, n = adNetwork](VelmothApp& app, IAppAnalytics& a) {
        a.LogBIAdClickBanner(app._adPlatform, p, u, n);
        app.evtBannerAdClicked.Invoke(u, n);
      });
}

// Reported only, with no event for subscribers. A value of 2500 reaches the report as 0.0025.
void VelmothApp::OnBannerAdPaid(Text placement, Text adUnitId, Text adNetwork, int64_t value,
                                Text currencyCode, int32_t precision) {
  OnMainWithAnalytics([p = placement, u = adUnitId, n = adNetwork, value, c = currencyCode,
                       precision](VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdValueBanner(app._adPlatform, p, u, n, Units(value), c, precision);
  });
}

void VelmothApp::OnInterstitialAdStartLoading(Text adUnitId) {
  evtInterstitialAdStartLoading.Invoke(adUnitId);
}
void VelmothApp::OnInterstitialAdLoaded(Text adUnitId, Text adNetwork) {
  evtInterstitialAdLoaded.Invoke(adUnitId, adNetwork);
}

// The number reported is the one copied at the last close, not a fresh reading. If that close
// stored 3, this impression and the clicks and payments that follow report 3 until another close
// replaces it. This notice is also the one that raises evtInterstitialAdShow.
void VelmothApp::OnInterstitialAdImpression(Text placementId, Text adUnitId, Text adNetwork,
                                            double estimatedValue) {
  OnMainWithAnalytics([p = placementId, u = adUnitId, n = adNetwork, estimatedValue](
                          VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdImpressionInterstitial(app._adPlatform, p, u, n, app._interstitialAdNumber,
                                    static_cast<float>(estimatedValue));
    app.evtInterstitialAdShow.Invoke(p, u, n);
  });
}

void VelmothApp::OnInterstitialAdClosed(Text, Text) {
  // The count belongs to the analytics manager, which lives on the main thread: it is
  // copied there (the next impression, long after, reads it there too).
  OnMainWithAnalytics([](VelmothApp& app, IAppAnalytics& a) {
    app._interstitialAdNumber = a.InterstitialAdsViewedToday();
  });
}

// Same offline rule as for banners; only the format name in the report and the event differ.
void VelmothApp::OnInterstitialAdFailedToLoad(Text adUnitId, Text errorMessage) {
  if (!IsOnline()) return;
  OnMainWithAnalytics([u = adUnitId, e = errorMessage](VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdRequestFailed(app._adPlatform, "interstitial", u, e);
    app.evtInterstitialAdFailedToLoad.Invoke(u);
  });
}

void VelmothApp::OnInterstitialAdClicked(Text placementId, Text adUnitId, Text adNetwork) {
  OnMainWithAnalytics(
      [p = placementId, u = adUnitId, n = adNetwork](VelmothApp& app, IAppAnalytics& a) {
        a.LogBIAdClickInterstitial(app._adPlatform, p, u, n, app._interstitialAdNumber);
        app.evtInterstitialAdClicked.Invoke(p, u, n);
      });
}

// Like the banner payment, this ends in the report and raises no event.
void VelmothApp::OnInterstitialAdPaid(Text placementId, Text adUnitId, Text adNetwork,
                                      int64_t value, Text currencyCode, int32_t precision) {
  OnMainWithAnalytics([p = placementId, u = adUnitId, n = adNetwork, value, c = currencyCode,
                       precision](VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdValueInterstitial(app._adPlatform, p, u, n, app._interstitialAdNumber, Units(value), c,
                               precision);
  });
}

void VelmothApp::OnRewardedAdStartLoading(Text adUnitId) {
  evtRewardedAdStartLoading.Invoke(adUnitId);
}
void VelmothApp::OnRewardedAdLoaded(Text adUnitId, Text adNetwork) {
  evtRewardedAdLoaded.Invoke(adUnitId, adNetwork);
}
// Comes on the caller's thread, while the impression below is queued for the main thread, so
// subscribers cannot count on the order of the two events.
void VelmothApp::OnRewardedAdShow(Text placementId, Text adUnitId, Text adNetwork) {
  evtRewardedAdShow.Invoke(placementId, adUnitId, adNetwork);
}

// Refreshes the count used by the rewarded reports, in the same way as for interstitials; the
// placement and unit are not needed.
void VelmothApp::OnRewardedAdClosed(Text, Text) {
  OnMainWithAnalytics([](VelmothApp& app, IAppAnalytics& a) {
    app._rewardedAdNumber = a.RewardedAdsViewedToday();
  });
}

// evtRewardedAdUserEarned is raised from this notice, after the report and on the main thread. The
// estimated value goes to the report only.
void VelmothApp::OnRewardedAdImpression(Text placementId, Text adUnitId, Text adNetwork,
                                        double estimatedValue) {
  OnMainWithAnalytics([p = placementId, u = adUnitId, n = adNetwork, estimatedValue](
                          VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdImpressionRewarded(app._adPlatform, p, u, n, app._rewardedAdNumber,
                                static_cast<float>(estimatedValue));
    app.evtRewardedAdUserEarned.Invoke(p, u, n);
  });
}

void VelmothApp::OnRewardedAdFailedToLoad(Text adUnitId, Text errorMessage) {
  if (!IsOnline()) return;
  OnMainWithAnalytics([u = adUnitId, e = errorMessage](VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdRequestFailed(app._adPlatform, "rewarded", u, e);
    app.evtRewardedAdFailedToLoad.Invoke(u);
  });
}

// Raised whether or not the device is online, and not reported, unlike a failure to load.
void VelmothApp::OnRewardedAdFailedToShow(Text placementId, Text adUnitId, Text adNetwork) {
  evtRewardedAdFailedToShow.Invoke(placementId, adUnitId, adNetwork);
}

void VelmothApp::OnRewardedAdPaid(Text placementId, Text adUnitId, Text adNetwork, int64_t value,
                                  Text currencyCode, int32_t precision) {
  OnMainWithAnalytics([p = placementId, u = adUnitId, n = adNetwork, value, c = currencyCode,
                       precision](VelmothApp& app, IAppAnalytics& a) {
    a.LogBIAdValueRewarded(app._adPlatform, p, u, n, app._rewardedAdNumber, Units(value), c,
                           precision);
  });
}

void VelmothApp::OnRewardedAdClicked(Text placementId, Text adUnitId, Text adNetwork) {
  OnMainWithAnalytics(
      [p = placementId, u = adUnitId, n = adNetwork](VelmothApp& app, IAppAnalytics& a) {
        a.LogBIAdClickRewarded(app._adPlatform, p, u, n, app._rewardedAdNumber);
        app.evtRewardedAdClicked.Invoke(p, u, n);
      });
}

// Raised inside the call, so that subscribers can change the request before the caller goes on
// with it; work queued for the main thread could come too late. The builder is passed as an
// untyped pointer, so a subscriber must know its real type, and the host neither keeps nor frees
// it.
void VelmothApp::BuildInterstitialAdRequest(void* builder, bool isMuted) {
  OnBuildInterstitialAdRequest.Invoke(builder, isMuted);
}
void VelmothApp::BuildBannerAdRequest(void* builder) {
  OnBuildBannerAdRequest.Invoke(builder);
}
void VelmothApp::BuildRewardedAdRequest(void* builder, bool isMuted) {
  OnBuildRewardedAdRequest.Invoke(builder, isMuted);
}

}  // namespace Velmoth::GameOps
