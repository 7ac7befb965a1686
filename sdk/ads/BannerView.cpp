/*
 * Simulates a banner ad: a load takes its outcome from the network at once and schedules what
 * follows on the network's timers. LoadAd raises _generation and hands it to AnswerLoad, which
 * posts the adapter change, the notices and the next refresh. Posted work holds the view weakly,
 * so it lapses once the owner lets go, and it checks _destroyed or _generation before acting.
 * _mutex guards the handlers and the adapter; drawing goes straight to the surface.
 */
#include "sdk/ads/BannerView.h"

#include <cmath>

#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/IAdSurface.h"

namespace sdk {

BannerView::BannerView(std::weak_ptr<AdNetwork> network, std::string adUnitId, AdSize size,
                       AdPosition position, int x, int y)
    : _network(std::move(network)),
      _adUnitId(std::move(adUnitId)),
      _size(size),
      _position(position),
      _x(x),
      _y(y) {
  // With the network gone the view still constructs, but _id stays 0 and nothing is logged.
  if (auto net = _network.lock()) {
    _id = net->NextBannerId();
    const AdSize s = Size();
    net->Log("banner_create", {{"ad_unit_id", _adUnitId},
                               {"width", s.Width},
                               {"height", s.Height},
                               {"adaptive", s.Adaptive},
                               {"position", position == AdPosition::Custom ? "custom"
                                            : position == AdPosition::Top  ? "top"
                                                                           : "bottom"},
                               {"x", x},
                               {"y", y}});
  }
}

void BannerView::SetHandlers(Handlers handlers) {
  std::lock_guard lock(_mutex);
  _handlers = std::move(handlers);
}

void BannerView::ClearHandlers() {
  std::lock_guard lock(_mutex);
  _handlers = {};
}

// Resolved anew on each call, so a change in the display metrics shows at once. 1080 pixels at
// density 2.5 are 432 units; an adaptive banner then gets 67.5, rounded to 68, while a fixed one
// keeps its own height. Without a network the default metrics stand in.
AdSize BannerView::Size() const {
  AdSize s = _size;
  if (s.Width == AdSize::kFullWidth) {
    auto net = _network.lock();
    const DisplayMetrics m = net ? net->Metrics() : DisplayMetrics{};
    s.Width = static_cast<int>(static_cast<float>(m.WidthPixels) / m.Density);
    if (s.Adaptive)
      s.Height = AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(s.Width).Height;
  }
  return s;
}

float BannerView::GetHeightInPixels() const {
  auto net = _network.lock();
  const float density = net ? net->Metrics().Density : 1.0f;
  return static_cast<float>(Size().Height) * density;
}

float BannerView::GetWidthInPixels() const {
  auto net = _network.lock();
  const float density = net ? net->Metrics().Density : 1.0f;
  return static_cast<float>(Size().Width) * density;
}

ResponseInfo BannerView::GetResponseInfo() const {
  std::lock_guard lock(_mutex);
  return {_adapter};
}

AdRect BannerView::RectInPixels() const {
  auto net = _network.lock();
  const DisplayMetrics m = net ? net->Metrics() : DisplayMetrics{};
  const float w = GetWidthInPixels(), h = GetHeightInPixels();
  switch (_position) {
    case AdPosition::Bottom:
      // The origin is the bottom-left, so the bottom anchor is Y 0 and the top anchor is the
      // screen height less the banner's.
      return {(static_cast<float>(m.WidthPixels) - w) / 2, 0, w, h};
    case AdPosition::Top:
      return {(static_cast<float>(m.WidthPixels) - w) / 2, static_cast<float>(m.HeightPixels) - h,
              w, h};
    case AdPosition::Custom:
      break;
  }
  // _y counts units down from the top to the banner's upper edge, so it is scaled, flipped and
  // lowered by the height: on a 1920 pixel screen at density 2, y 100 and a 100 pixel banner give
  // 1920 - 200 - 100 = 1620.
  return {static_cast<float>(_x) * m.Density,
          static_cast<float>(m.HeightPixels) - static_cast<float>(_y) * m.Density - h, w, h};
}

void BannerView::Draw() {
  auto net = _network.lock();
  IAdSurface* surface = net ? net->Surface() : nullptr;
  // The _destroyed test keeps a late Show or SetPosition from putting a removed banner back on the
  // surface.
  if (!surface || _destroyed) return;
  if (!_visible) {
    surface->HideBanner(_id);
    return;
  }
  const AdSize s = Size();
  surface->ShowBanner(
      _id, RectInPixels(),
      "Test Ad · banner " + std::to_string(s.Width) + " × " + std::to_string(s.Height));
}

// The task keeps the bare `notice` pointer until it runs, so pass string literals. Handlers are
// read at delivery, not at posting.
void BannerView::Notify(const char* notice, int64_t ms, std::function<void(const Handlers&)> call) {
  auto network = _network.lock();
  if (!network) return;
  std::weak_ptr<BannerView> weak = weak_from_this();
  AdNetwork* net = network.get();
  network->Post(
      [weak, net, notice, call = std::move(call)] {
        auto self = weak.lock();
        if (!self || self->_destroyed) return;
        Handlers handlers;
        std::string adapter;
        {
          std::lock_guard lock(self->_mutex);
          // Copied under the lock and called after it is released, because a handler may call
          // SetHandlers, ClearHandlers or GetResponseInfo, which take the same non-recursive
          // mutex.
          handlers = self->_handlers;
          adapter = self->_adapter;
        }
        net->Log("notice", {{"format", "banner"},
                            {"ad_unit_id", self->_adUnitId},
                            {"notice", notice},
                            {"adapter", adapter}});
        call(handlers);
      },
      ms);
}

void BannerView::LoadAd(const AdRequest& request) {
  auto network = _network.lock();
  if (!network || _destroyed) return;
  network->Log("banner_load", {{"ad_unit_id", _adUnitId}, {"keywords", request.Keywords}});
  Draw();
  // The new generation makes the refresh timer and the pending adapter change of an earlier load
  // give up.
  AnswerLoad(++_generation);
}

// Schedules one answer in full. Delays count from this call: with latency 300, paid delay 100 and
// refresh 30000, loaded comes at 300, paid at 400 and the next AnswerLoad at 30300, whose own
// latency is added on top.
void BannerView::AnswerLoad(uint64_t generation) {
  auto network = _network.lock();
  if (!network) return;
  const LoadOutcome outcome = network->NextLoad(AdFormat::Banner);
  std::weak_ptr<BannerView> weak = weak_from_this();
  switch (outcome.What) {
    // Neither this outcome nor a failure posts a refresh, so this chain of refreshes ends here.
    case LoadOutcome::Kind::Never:
      return;
    case LoadOutcome::Kind::Fail: {
      const AdError error{outcome.Code, outcome.Message};
      Notify("load_failed", outcome.LatencyMs, [error](const Handlers& h) {
        if (h.OnBannerAdLoadFailed) h.OnBannerAdLoadFailed(error);
      });
      return;
    }
    // A banner load hands over no ad object that could be missing, so Empty is answered just like
    // Fill.
    case LoadOutcome::Kind::Fill:
    case LoadOutcome::Kind::Empty:
      break;
  }
  const std::string adapter = outcome.Adapter.empty() ? network->DrawAdapter() : outcome.Adapter;
  const int64_t at = outcome.LatencyMs;
  // Posted ahead of the loaded notice with the same delay, so that a loaded handler reading
  // GetResponseInfo finds the new adapter, provided equal delays run in posting order.
  network->Post(
      [weak, adapter, generation] {
        if (auto self = weak.lock()) {
          if (self->_generation != generation) return;
          std::lock_guard lock(self->_mutex);
          self->_adapter = adapter;
        }
      },
      at);
  Notify("loaded", at, [](const Handlers& h) {
    if (h.OnBannerAdLoaded) h.OnBannerAdLoaded();
  });
  const AdValue value = network->DrawValue();
  if (network->DrawPaid())
    Notify("paid", at + network->PaidAfterMs(), [value](const Handlers& h) {
      if (h.OnAdPaid) h.OnAdPaid(value);
    });
  // A refresh interval of zero or less turns refreshing off.
  if (network->BannerRefreshMs() > 0) {
    network->Post(
        [weak, generation] {
          auto self = weak.lock();
          // A refresh passes its generation on unchanged, so the chain continues until LoadAd
          // raises the count: after a second load, a timer carrying 1 finds 2 and stops.
          if (self && !self->_destroyed && self->_generation == generation)
            self->AnswerLoad(generation);
        },
        at + network->BannerRefreshMs());
  }
}

void BannerView::Refresh() {
  if (!_destroyed) AnswerLoad(_generation);
}

void BannerView::Show() {
  _visible = true;
  if (auto net = _network.lock()) net->Log("banner_show", {{"ad_unit_id", _adUnitId}});
  Draw();
}

// Affects drawing only: loads, refreshes and notices go on while the banner is hidden.
void BannerView::Hide() {
  _visible = false;
  if (auto net = _network.lock()) net->Log("banner_hide", {{"ad_unit_id", _adUnitId}});
  Draw();
}

void BannerView::SetPosition(int x, int y) {
  _position = AdPosition::Custom;
  _x = x;
  _y = y;
  if (auto net = _network.lock())
    net->Log("banner_position", {{"ad_unit_id", _adUnitId}, {"x", x}, {"y", y}});
  Draw();
}

void BannerView::Destroy() {
  // The exchange lets one caller through, so the record and the removal happen once. The flag is
  // set first, so that tasks already queued drop their notices.
  if (_destroyed.exchange(true)) return;
  ClearHandlers();
  auto net = _network.lock();
  if (!net) return;
  net->Log("banner_destroy", {{"ad_unit_id", _adUnitId}});
  if (IAdSurface* surface = net->Surface()) surface->RemoveBanner(_id);
}

void BannerView::Click() {
  Notify("opened", 0, [](const Handlers& h) {
    if (h.OnAdFullScreenContentOpened) h.OnAdFullScreenContentOpened();
  });
}

}  // namespace sdk
