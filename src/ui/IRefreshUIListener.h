#pragma once

namespace Velmoth::Common::UI {

class UIController;

// Hears the per-frame refresh of a visible screen; registered with
// UIController::RegisterRefreshListener.
class IRefreshUIListener {
 public:
  virtual ~IRefreshUIListener() = default;
  virtual void OnRefreshUI(UIController* controller) = 0;
};

}  // namespace Velmoth::Common::UI
