#pragma once

#include <memory>
#include <vector>

#include "engine/scene/SceneRef.h"

namespace engine {
class CanvasGroup;
}  // namespace engine

namespace Velmoth::Common::UI {

class UIController;

// One screen's entry in a set of screens shown together. HiddenCanvas is the group the
// manager faded out while an overlapping set hides the screen; unset while it is shown.
// Both are references: a screen destroyed behind the manager's back reads as null until the
// manager drops its entry.
struct ActiveControllerData {
  engine::SceneRef<UIController> Controller;
  engine::SceneRef<engine::CanvasGroup> HiddenCanvas;

  // Shows the screen again after DisableUI (alpha 1, interactable, blocking touches).
  void ActiveUI();
  // Fades the screen out and stops it taking touches (adds a CanvasGroup if it has none);
  // nothing for a screen that is gone.
  void DisableUI();
};

// A set of screens shown together on one layer, the last one on top, and the set it hides.
// The chain from the manager's visible set through HiddenData is the layer's stack.
// Background is the overlay picture drawn behind the set; it belongs to the layer, not to
// any of the set's screens, and goes back to the pool when the set empties.
struct UIVisibleData {
  std::vector<ActiveControllerData> ActiveControllers;
  std::shared_ptr<UIVisibleData> HiddenData;
  engine::SceneRef<engine::SceneObject> Background;
};

}  // namespace Velmoth::Common::UI
