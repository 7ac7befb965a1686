/*
 * Ties a Transform to an ordered list of components and offers typed lookups over the object tree.
 * Adding a component goes through Attach, which takes ownership, assigns an id and, on an active
 * object that is not under construction, wakes it at once. Activity is kept as the object's own
 * switch plus a cached result for the whole parent chain, which RefreshActivity recomputes.
 * Lookups match with dynamic_cast and pass over components whose destruction is pending.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class World;
using ObjectId = uint64_t;

// A named thing in the scene with a transform and components. Created and owned by a
// World (World::CreateObject); destroyed at the end of the frame by World::Destroy.
class SceneObject {
 public:
  SceneObject(World& world, ObjectId id, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  ObjectId Id() const { return _id; }
  World& GetWorld() const { return _world; }
  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  // Physics and render layer number (see Layers).
  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }

  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }

  // Can be true while an inactive ancestor keeps ActiveInHierarchy false.
  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);
  // Objects kept when the world loads another scene; roots only.
  bool Persistent() const { return _persistent; }
  void SetPersistent(bool persistent) { _persistent = persistent; }
  bool IsDestroyed() const { return _destroyPending; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    // T's constructor runs before Attach sets the owning object, so work that needs the object or
    // its siblings belongs in Awake.
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* Attach(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyPending) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  void OnParentChanged();
  void RefreshActivity();
  void RunAwake();

  World& _world;
  ObjectId _id;
  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  Transform _transform;
  // In attach order, which is also the order the hooks run in. Awake and OnEnable may attach more
  // components, so the loops running them go by index rather than iterator.
  std::vector<std::unique_ptr<Component>> _components;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _persistent = false;
  // While set, attaching and activity changes only record state; World::EndConstruction clears it
  // and then makes the postponed Awake and OnEnable calls.
  bool _constructing = false;
  // Set as soon as destruction is requested; the object itself stays in memory until
  // World::DestroyNow.
  bool _destroyPending = false;
  // Where the world keeps this object (its index in the world's list), so destroying one
  // object never searches the list.
  size_t _slot = 0;
};

template <class T>
T* Component::GetComponent() const {
  return _object ? _object->GetComponent<T>() : nullptr;
}

// Depth first: a match anywhere below the first child wins over one on the second child itself.
template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  // Descendants of an inactive object are inactive too, so the whole subtree can be skipped here.
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* c : _transform.Children())
    if (auto* t = c->Object().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !_activeInHierarchy) return out;
  for (auto& c : _components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyPending) out.push_back(t);
  for (Transform* c : _transform.Children()) {
    auto more = c->Object().GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  // Starts at the object itself and ignores activity, so a component on an inactive ancestor is
  // found as well.
  for (const Transform* t = &_transform; t; t = t->Parent())
    if (auto* c = t->Object().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
