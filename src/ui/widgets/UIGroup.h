#pragma once

#include "engine/scene/Component.h"

namespace engine {
class CanvasGroup;
}

namespace Velmoth::UI {

// A part of a screen that can be switched off without deactivating its object: switched
// off it is invisible and takes no touches (group alpha 0, not interactable, not blocking),
// switched on it is shown again. Also remembers whether it belongs to the scene that is
// showing (UpdateSceneStatus). Subclasses react through OnSwitch and OnVisible.
class UIGroup : public engine::Component {
  VELMOTH_COMPONENT(UIGroup)
 public:
  void Fields(engine::FieldVisitor& v) override;

  // On: activates the object when it is inactive. Off: an active object without a known
  // group-visibility component gets one (found or added); an inactive one gets none. A
  // known group is then set to alpha 1/0 and interactable and blocking to `active`; this
  // component is enabled to match, and OnSwitch(active) runs.
  void Switch(bool active);
  // Sets the visible and current-scene flags; OnVisible() runs when `visible`.
  void UpdateSceneStatus(bool visible);
  bool IsVisible() const { return _isVisible; }
  engine::CanvasGroup* Group() const { return canvasGroup; }

 protected:
  virtual void OnVisible() {}
  virtual void OnSwitch(bool /*active*/) {}

 private:
  bool _isVisible = false;
  engine::CanvasGroup* canvasGroup = nullptr;
  bool _isCurrentScene = false;
};

}  // namespace Velmoth::UI
