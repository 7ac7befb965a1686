/*
 * Links a component to its object's world and keeps its enable hooks paired, with _enableCalled
 * remembering which was called last.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
  return _object->GetTransform();
}
World& Component::GetWorld() const {
  return _object->GetWorld();
}

bool Component::IsActiveAndEnabled() const {
  return _object && _enabled && !_destroyPending && _object->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // The new flag is kept, but no hook runs while the object is under construction or inactive, or
  // before Awake.
  if (!_object || _object->_constructing || !_object->ActiveInHierarchy() || !_awoken) return;
  if (enabled && !_enableCalled) {
    // Set before the hook, so a SetEnabled(false) inside OnEnable still reaches OnDisable.
    _enableCalled = true;
    OnEnable();
  } else if (!enabled && _enableCalled) {
    _enableCalled = false;
    OnDisable();
  }
}

RoutineScheduler* Component::SchedulerForStart() {
  // _enabled is not tested: a disabled component on an active object can still start routines.
  if (!_object || _destroyPending || !_object->ActiveInHierarchy()) {
    Log::Warning("routine not started: {} on '{}' is inactive", TypeName(),
                 _object ? _object->Name() : std::string("?"));
    return nullptr;
  }
  return &_object->GetWorld().Routines();
}

}  // namespace engine
