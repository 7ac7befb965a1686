#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/ads/AdTypes.h"

namespace sdk {

class AdNetwork;
struct AdRect;

// One banner view of the network: made with a size and either anchored at an edge or at a
// position in density-independent units from the screen's top-left, drawn on the surface
// (when there is one) while shown. A load answers on the worker with the loaded or the
// load-failed notice, then the paid notice; a loaded banner loads a new ad (loaded and paid
// again) every "banner_refresh_ms" until it is destroyed. Every call and notice is a record
// in the SDK log.
//
// Show, Hide, SetPosition, LoadAd, Destroy and the size readings on the main thread (they
// draw); the handlers and GetResponseInfo from any thread.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  struct Handlers {
    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void(const AdValue&)> OnAdPaid;
  };

  BannerView(std::weak_ptr<AdNetwork> network, std::string adUnitId, AdSize size,
             AdPosition position, int x, int y);

  void SetHandlers(Handlers handlers);
  void ClearHandlers();

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  // Moves the view to (x, y) density-independent units from the screen's top-left.
  void SetPosition(int x, int y);

  float GetHeightInPixels() const;
  float GetWidthInPixels() const;
  // The adapter of the current ad; empty before the first load.
  ResponseInfo GetResponseInfo() const;

  // The player taps the banner: its full-screen content opens.
  void Click();
  // The banner loads a new ad now (loaded, then paid), as the refresh timer does.
  void Refresh();

  const std::string& AdUnitId() const { return _adUnitId; }
  // The size with a full width resolved to the screen's.
  AdSize Size() const;
  AdPosition Position() const { return _position; }
  int X() const { return _x; }
  int Y() const { return _y; }
  bool IsVisible() const { return _visible; }
  bool IsDestroyed() const { return _destroyed; }
  // Where it is drawn, in screen pixels from the bottom-left.
  AdRect RectInPixels() const;

 private:
  void Notify(const char* notice, int64_t ms, std::function<void(const Handlers&)> call);
  void AnswerLoad(uint64_t generation);
  void Draw();

  std::weak_ptr<AdNetwork> _network;
  std::string _adUnitId;
  AdSize _size;
  AdPosition _position;
  int _x = 0, _y = 0;
  uint64_t _id = 0;
  bool _visible = true;
  mutable std::mutex _mutex;
  Handlers _handlers;
  std::string _adapter;
  std::atomic<bool> _destroyed{false};
  // Counts loads, so the refresh timer of an earlier load stops.
  std::atomic<uint64_t> _generation{0};
};

}  // namespace sdk
