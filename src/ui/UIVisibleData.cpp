/*
 * Fades a screen out and back through its CanvasGroup. HiddenCanvas doubles as the record that a
 * fade is in force: DisableUI sets it, and ActiveUI clears it and restores only that group.
 */
#include "src/ui/UIVisibleData.h"

#include "engine/canvas/CanvasGroup.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/UIController.h"

namespace Velmoth::Common::UI {

void ActiveControllerData::ActiveUI() {
  engine::CanvasGroup* group = HiddenCanvas.Get();
  HiddenCanvas.Reset();
  if (!group) return;
  group->Alpha = 1;
  group->Interactable = true;
  group->BlocksRaycasts = true;
}

void ActiveControllerData::DisableUI() {
  // A screen already hidden keeps its entry unchanged.
  if (HiddenCanvas) return;
  UIController* screen = Controller.Get();
  if (!screen) return;
  engine::SceneObject& object = screen->Object();
  auto* group = object.GetComponent<engine::CanvasGroup>();
  if (!group) group = object.AddComponent<engine::CanvasGroup>();
  HiddenCanvas = group;
  group->Alpha = 0;
  group->Interactable = false;
  group->BlocksRaycasts = false;
}

}  // namespace Velmoth::Common::UI
