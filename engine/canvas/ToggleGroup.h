#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class Toggle;

// Keeps at most one of its toggles on: turning one on turns the others off. Without
// AllowSwitchOff a tap on the toggle that is on leaves it on.
class ToggleGroup : public Component {
  VELMOTH_COMPONENT(ToggleGroup)
 public:
  bool AllowSwitchOff = false;

  ~ToggleGroup() override;
  void Fields(FieldVisitor& v) override;

  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  // Called by a toggle that was turned on: the others go off (and say so).
  void NotifyToggleOn(Toggle* toggle);
  Toggle* ActiveToggle() const;

 private:
  std::vector<Toggle*> _toggles;
};

}  // namespace engine
