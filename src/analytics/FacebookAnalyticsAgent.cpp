#include "src/analytics/FacebookAnalyticsAgent.h"

#include "engine/core/Log.h"
#include "sdk/facebook/FacebookSdk.h"

namespace Velmoth::GameOps {

FacebookAnalyticsAgent::FacebookAnalyticsAgent(IMainAppService& appService,
                                               sdk::FacebookSdk& facebook)
    : _appService(appService), _facebook(facebook) {
  _facebook.Init([this, alive = _alive, app = &_appService] {
    // The SDK answers on its worker; the agent is only touched on the main thread, and
    // only while it lives.
    app->RunOnMainThread([this, alive] {
      if (alive->load()) OnInitComplete();
    });
  });
}

FacebookAnalyticsAgent::~FacebookAnalyticsAgent() {
  _alive->store(false);
}

void FacebookAnalyticsAgent::OnInitComplete() {
  if (_facebook.IsInitialized()) {
    engine::Log::Info("[FacebookSDK] Init Completed!");
    _facebook.ActivateApp();
  } else {
    engine::Log::Warning("F[FacebookSDK] Init Failed!");
  }
}

}  // namespace Velmoth::GameOps
