/*
 * Folds the CanvasGroup settings found between an object and the root of its tree into one State.
 */
#include "engine/canvas/CanvasGroup.h"

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void CanvasGroup::Fields(FieldVisitor& v) {
  v.Field("alpha", Alpha);
  v.Field("interactable", Interactable);
  v.Field("blocksRaycasts", BlocksRaycasts);
  v.Field("ignoreParentGroups", IgnoreParentGroups);
}

CanvasGroup::State CanvasGroup::Effective(const SceneObject& object) {
  State s;
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    auto* g = t->Object().GetComponent<CanvasGroup>();
    if (!g || !g->Enabled()) continue;
    s.Alpha *= g->Alpha;
    s.Interactable = s.Interactable && g->Interactable;
    s.BlocksRaycasts = s.BlocksRaycasts && g->BlocksRaycasts;
    // The break comes after this group's own values are folded in: alpha 0.5 under a parent's 0.8
    // gives 0.4, but 0.5 when this group ignores its parents.
    if (g->IgnoreParentGroups) break;
  }
  return s;
}

}  // namespace engine
