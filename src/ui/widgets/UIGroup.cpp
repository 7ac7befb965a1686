/*
 * Shows or hides a part of a screen through a canvas group while its object stays active. Switch
 * finds or adds the group when it first hides an active object, and keeps it for later calls.
 * UpdateSceneStatus is separate: it changes only the flags, not what is drawn.
 */
#include "src/ui/widgets/UIGroup.h"

#include "engine/canvas/CanvasGroup.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace Velmoth::UI {

void UIGroup::Fields(engine::FieldVisitor& v) {
  v.Field("isVisible", _isVisible);
  v.Ref("canvasGroup", canvasGroup);
  v.Field("isCurrentScene", _isCurrentScene);
}

void UIGroup::Switch(bool active) {
  engine::SceneObject& object = Object();
  if (active) {
    if (!object.ActiveSelf()) object.SetActive(true);
  } else if (object.ActiveSelf() && !canvasGroup) {
    canvasGroup = object.GetComponent<engine::CanvasGroup>();
    if (!canvasGroup) canvasGroup = object.AddComponent<engine::CanvasGroup>();
  }
  if (canvasGroup) {
    canvasGroup->Alpha = active ? 1.0f : 0.0f;
    canvasGroup->Interactable = active;
    canvasGroup->BlocksRaycasts = active;
  }
  if (Enabled() != active) SetEnabled(active);
  // Runs last, so a subclass finds the group and the enabled state already updated.
  OnSwitch(active);
}

void UIGroup::UpdateSceneStatus(bool visible) {
  _isVisible = visible;
  _isCurrentScene = visible;
  if (visible) OnVisible();
}

}  // namespace Velmoth::UI
