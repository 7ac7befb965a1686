#pragma once

namespace Velmoth::GameOps {

// The outcome of waiting for a full-screen ad slot to finish loading.
enum class PollFullscreenAdErrorCode : int {
  Success = 0,
  NotRequested = 1,  // no slot for that ad unit
  Failed = 2,
  Timeout = 3,
};

}  // namespace Velmoth::GameOps
