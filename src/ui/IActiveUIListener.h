#pragma once

namespace Velmoth::Common::UI {

class UIController;

// Hears a screen's life-cycle changes; registered with UIController::RegisterActiveListener.
// Every call gets the screen itself.
class IActiveUIListener {
 public:
  virtual ~IActiveUIListener() = default;
  virtual void OnStartUI(UIController* controller) = 0;
  virtual void OnActiveUI(UIController* controller) = 0;
  virtual void OnDeactiveUI(UIController* controller) = 0;
  virtual void OnRemoveUI(UIController* controller) = 0;
};

}  // namespace Velmoth::Common::UI
