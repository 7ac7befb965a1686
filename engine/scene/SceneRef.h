#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

// A reference to a scene object or a component that may outlive its target. It keeps the
// target's world and id (for a component: its object's id and its own), never reads through
// a stored pointer, and answers "still there?" with one O(1) lookup in the world's id
// index (a component is then found among its object's few components by id).
//
// Contract:
// - Get() gives the target, or null once the target is destroyed: from the moment
//   World::Destroy (or DestroyImmediate) is called on it, its object or an ancestor, not only
//   after the end-of-frame destroy has run. A target whose destroy is pending is gone to the
//   game already; only engine code that finishes the destroy still sees it. An inactive
//   (pooled, hidden) target is still there.
// - Ids are never reused in a world, so a reference never comes back to life and never names
//   a newer object.
// - A reference names one object of one world: it does not resolve against another world,
//   however the ids compare. It must not be read after its world is destroyed (like every
//   other handle into that world, it is meant for objects and services that live in it).
// - Equality compares the target named (world and ids), not its liveness: two references
//   to the same object stay equal after it dies. A default-constructed reference names
//   nothing and equals a reference made from null.
// - Main thread only, as the world is.
//
// T is SceneObject or a Component type (Transform lives and dies with its object: refer to
// the object instead).
// T may be incomplete where a SceneRef<T> is only declared (a member, a list); it must be
// complete where one is made or read.
template <class T>
class SceneRef {
 public:
  SceneRef() = default;
  SceneRef(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): null converts freely
  // Refers to `target` (null: nothing). A component not attached to an object yet names
  // nothing. Implicit, as a pointer converts to a weak handle.
  SceneRef(T* target) {  // NOLINT(google-explicit-constructor)
    CheckType();
    if (!target) return;
    if constexpr (IsComponent()) {
      const Component* c = target;
      if (c->Id() == 0) return;
      _world = &c->GetWorld();
      _objectId = c->Object().Id();
      _componentId = c->Id();
    } else {
      _world = &target->GetWorld();
      _objectId = target->Id();
    }
  }

  // The target, or null when it is destroyed (or pending destroy) or none was given.
  T* Get() const {
    CheckType();
    if (!_world) return nullptr;
    SceneObject* object = _world->FindById(_objectId);
    if (!object || object->IsDestroyed()) return nullptr;
    if constexpr (IsComponent()) {
      for (const auto& c : object->Components())
        if (c->Id() == _componentId) return c->IsDestroyed() ? nullptr : static_cast<T*>(c.get());
      return nullptr;
    } else {
      return object;
    }
  }
  bool IsAlive() const { return Get() != nullptr; }
  explicit operator bool() const { return IsAlive(); }
  // The target, which must be alive (check first, or use Get()).
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  // Whether this reference names `target` (a live pointer, or null for "names nothing"),
  // without looking anything up: a few compares, for searching lists of references.
  bool Names(const T* target) const {
    CheckType();
    if (!target) return !IsSet();
    if constexpr (IsComponent()) {
      const Component* c = target;
      return c->Id() != 0 && _componentId == c->Id() && _objectId == c->Object().Id() &&
             _world == &c->GetWorld();
    } else {
      return _objectId == target->Id() && _world == &target->GetWorld();
    }
  }

  // Whether a target was given, alive or not.
  bool IsSet() const { return _world != nullptr; }
  void Reset() { *this = SceneRef(); }
  World* GetWorld() const { return _world; }
  // The id of the target's object (of the object itself for a SceneObject); 0 when unset.
  ObjectId ObjectIdOf() const { return _objectId; }

  friend bool operator==(const SceneRef& a, const SceneRef& b) {
    return a._world == b._world && a._objectId == b._objectId && a._componentId == b._componentId;
  }

 private:
  static constexpr bool IsComponent() { return std::is_base_of_v<Component, T>; }
  static constexpr void CheckType() {
    static_assert(std::is_same_v<T, SceneObject> || std::is_base_of_v<Component, T>,
                  "SceneRef names a SceneObject or a Component type");
  }

  World* _world = nullptr;
  ObjectId _objectId = 0;
  uint64_t _componentId = 0;
};

}  // namespace engine
