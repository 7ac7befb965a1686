#pragma once

namespace Velmoth::GameOps {

// The load state of one full-screen ad slot.
enum class FullscreenAdState : int {
  Null = 0,  // never loaded
  Loading = 1,
  LoadFailed = 2,
  Loaded = 3,  // an ad is ready to show
  Used = 4,    // the ad was shown or discarded; a new load is needed
};

}  // namespace Velmoth::GameOps
