#include "engine/scene/SceneObject.h"

#include "engine/scene/World.h"

namespace engine {

SceneObject::SceneObject(World& world, ObjectId id, std::string name)
    : _world(world), _id(id), _name(std::move(name)), _transform(*this) {}

SceneObject::~SceneObject() = default;

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->_object = this;
  c->_id = _world.NewComponentId();
  _components.push_back(std::move(component));
  if (!_constructing && _activeInHierarchy) {
    c->_awoken = true;
    c->Awake();
    if (c->_enabled && !c->_destroyPending && _activeInHierarchy && !c->_enableCalled) {
      c->_enableCalled = true;
      c->OnEnable();
    }
  }
  return c;
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  RefreshActivity();
}

void SceneObject::OnParentChanged() {
  RefreshActivity();
}

void SceneObject::RunAwake() {
  for (size_t i = 0; i < _components.size(); ++i) {
    Component* c = _components[i].get();
    if (c->_destroyPending) continue;
    if (!c->_awoken) {
      c->_awoken = true;
      c->Awake();
    }
  }
}

// Recomputes whether this object and its descendants are active in the hierarchy and runs
// Awake / OnEnable / OnDisable where that changed. Routines of objects that went inactive
// stop, as they would if the object were destroyed.
void SceneObject::RefreshActivity() {
  Transform* parent = _transform.Parent();
  bool now = _activeSelf && !_destroyPending && (!parent || parent->Object()._activeInHierarchy);
  if (_constructing) {
    _activeInHierarchy = now;
    for (Transform* child : _transform.Children()) child->Object().RefreshActivity();
    return;
  }
  bool was = _activeInHierarchy;
  _activeInHierarchy = now;
  if (now && !was) {
    RunAwake();
    for (size_t i = 0; i < _components.size(); ++i) {
      Component* c = _components[i].get();
      if (c->_enabled && !c->_destroyPending && !c->_enableCalled && _activeInHierarchy) {
        c->_enableCalled = true;
        c->OnEnable();
      }
    }
  } else if (!now && was) {
    for (size_t i = 0; i < _components.size(); ++i) {
      Component* c = _components[i].get();
      if (c->_enableCalled) {
        c->_enableCalled = false;
        c->OnDisable();
      }
      c->StopAllRoutines();
    }
  }
  // Children may have been changed by the hooks above; walk a copy.
  auto children = _transform.Children();
  for (Transform* child : children) child->Object().RefreshActivity();
}

}  // namespace engine
