/*
 * Tracks registered toggles without owning them, and clears their back links if the group is
 * destroyed first.
 */
#include "engine/canvas/ToggleGroup.h"

#include <algorithm>

#include "engine/canvas/Toggle.h"
#include "engine/scene/FieldVisitor.h"

namespace engine {

ToggleGroup::~ToggleGroup() {
  for (Toggle* t : _toggles) t->_registeredIn = nullptr;
}

void ToggleGroup::Fields(FieldVisitor& v) {
  v.Field("allowSwitchOff", AllowSwitchOff);
}

void ToggleGroup::Register(Toggle* toggle) {
  if (std::find(_toggles.begin(), _toggles.end(), toggle) == _toggles.end())
    _toggles.push_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
  std::erase(_toggles, toggle);
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
  // Loops over a copy, because SetIsOn runs listeners that may enable or disable toggles and so
  // change _toggles.
  auto others = _toggles;
  for (Toggle* t : others)
    if (t != toggle && t->IsOn()) t->SetIsOn(false);
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : _toggles)
    if (t->IsOn()) return t;
  return nullptr;
}

}  // namespace engine
