#include "src/ui/UIVisibleData.h"

#include "engine/canvas/CanvasGroup.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/UIController.h"

namespace Velmoth::Common::UI {

void ActiveControllerData::ActiveUI() {
  if (!HiddenCanvas) return;
  HiddenCanvas->Alpha = 1;
  HiddenCanvas->Interactable = true;
  HiddenCanvas->BlocksRaycasts = true;
  HiddenCanvas = nullptr;
}

void ActiveControllerData::DisableUI() {
  if (HiddenCanvas) return;
  engine::SceneObject& object = Controller->Object();
  HiddenCanvas = object.GetComponent<engine::CanvasGroup>();
  if (!HiddenCanvas) HiddenCanvas = object.AddComponent<engine::CanvasGroup>();
  HiddenCanvas->Alpha = 0;
  HiddenCanvas->Interactable = false;
  HiddenCanvas->BlocksRaycasts = false;
}

}  // namespace Velmoth::Common::UI
