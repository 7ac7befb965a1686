#pragma once

#include "engine/scene/Component.h"

namespace engine {

class SceneObject;

// Group visibility for a subtree: Alpha multiplies into every graphic below it (and into
// nested groups, unless IgnoreParentGroups), Interactable switches every control below
// it on or off, BlocksRaycasts false lets touches pass through the whole subtree. A group
// whose effective alpha is 0 is not touchable either: nothing invisible takes touches.
class CanvasGroup : public Component {
  VELMOTH_COMPONENT(CanvasGroup)
 public:
  float Alpha = 1;
  bool Interactable = true;
  bool BlocksRaycasts = true;
  bool IgnoreParentGroups = false;

  void Fields(FieldVisitor& v) override;

  // The combined state of every enabled group from `object` up to the root (or up to the
  // first group that ignores its parents).
  struct State {
    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;
  };
  static State Effective(const SceneObject& object);
};

}  // namespace engine
