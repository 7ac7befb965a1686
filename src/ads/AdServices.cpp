/*
 * Owns the ad network and, when drawing is wanted, gives it a surface in the world. Managers built
 * by the factory all share that one network.
 */
#include "src/ads/AdServices.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "sdk/ads/MobileAds.h"
#include "src/ads/AdCanvasSurface.h"
#include "src/ads/AdManager.h"

namespace Velmoth::GameOps {

AdServices::AdServices(const sdk::SdkSettings& settings, sdk::SdkLog& log, engine::World& world,
                       bool drawInWindow)
    : _network(std::make_unique<sdk::MobileAds>(settings, log)), _world(world) {
  if (drawInWindow) {
    _surface = AdCanvasSurface::Create(world);
    _network->SetSurface(_surface);
  }
}

AdServices::~AdServices() {
  // Detached first, so the network no longer holds the surface when its object is destroyed below.
  _network->SetSurface(nullptr);
  if (_surface && _world.IsAlive(_surface->Object().Id()))
    _world.DestroyImmediate(&_surface->Object());
}

std::function<std::unique_ptr<IAdManager>(const AdManagerSettings&, IMainAppService&)>
AdServices::ManagerFactory() {
  // The factory captures a plain pointer, not ownership, so both calling it and using a manager it
  // made need this object still alive.
  sdk::MobileAds* network = _network.get();
  return [network](const AdManagerSettings& s, IMainAppService& host) {
    return std::make_unique<AdManager>(s.EnablePaddingBanner, s.UseAdaptiveBanner, s.BannerAdId,
                                       s.InterstitialAdId, s.RewardedAdId, s.OpenAdId, host,
                                       s.HideBannerWhenAppPaused, s.HideBannerWhenAppLowPerformance,
                                       s.PauseAppOnBackgroundIOS, *network);
  };
}

}  // namespace Velmoth::GameOps
