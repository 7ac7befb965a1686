#pragma once

#include <functional>
#include <memory>

#include "src/services/IAdManager.h"
#include "src/services/VelmothApp.h"

namespace engine {
class World;
}

namespace sdk {
class MobileAds;
class SdkLog;
class SdkSettings;
}  // namespace sdk

namespace Velmoth::GameOps {

class AdCanvasSurface;

// The ad side of the app as the start-up assembles it: the ad network stand-in (settings
// section "mobile_ads", records in the SDK log), its test ads drawn in `world`'s window when
// `drawInWindow` (headless runs play them on the network's timers), and the factory the app
// host makes its AdManager with:
//
//   AdServices ads(settings, log, world, /*drawInWindow=*/hasWindow);
//   setup.MakeAdManager = ads.ManagerFactory();
//
// It must outlive the host (the manager talks to its network). Main thread.
class AdServices {
 public:
  AdServices(const sdk::SdkSettings& settings, sdk::SdkLog& log, engine::World& world,
             bool drawInWindow);
  ~AdServices();
  AdServices(const AdServices&) = delete;
  AdServices& operator=(const AdServices&) = delete;

  sdk::MobileAds& Network() { return *_network; }
  // For VelmothAppSetup::MakeAdManager.
  std::function<std::unique_ptr<IAdManager>(const AdManagerSettings&, IMainAppService&)>
  ManagerFactory();

 private:
  std::unique_ptr<sdk::MobileAds> _network;
  engine::World& _world;
  AdCanvasSurface* _surface = nullptr;
};

}  // namespace Velmoth::GameOps
