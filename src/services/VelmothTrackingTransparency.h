#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace Velmoth::GameOps {

class IMainAppService;

// The platform's app-tracking permission (iOS's App Tracking Transparency). Off iOS there
// is no permission to ask: the component does nothing at creation and reports the state as
// not applicable. The app host adds it to a child object of its own, named
// "VelmothTrackingTransparency", and sets the service right away.
class VelmothTrackingTransparency : public engine::Component {
  VELMOTH_COMPONENT(VelmothTrackingTransparency)

 public:
  // What the platform answered about tracking. NotApplicable: no such permission here.
  enum class TrackingStatus : int32_t {
    NotApplicable = -1,
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
  };

  void Setup(IMainAppService& appService) { _appService = &appService; }
  IMainAppService* AppService() const { return _appService; }
  TrackingStatus Status() const { return TrackingStatus::NotApplicable; }

 private:
  IMainAppService* _appService = nullptr;
};

}  // namespace Velmoth::GameOps
