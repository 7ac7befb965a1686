#pragma once

#include <cstdint>
#include <string_view>

#include "engine/routine/RoutineOwner.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class FieldVisitor;

// Declares a component class's type name, used by templates and the registry:
//   class Spinner : public Component { VELMOTH_COMPONENT(Spinner) ... };
#define VELMOTH_COMPONENT(Type)                        \
 public:                                               \
  static constexpr std::string_view StaticTypeName() { \
    return #Type;                                      \
  }                                                    \
  std::string_view TypeName() const override {         \
    return StaticTypeName();                           \
  }                                                    \
                                                       \
 private:

// Behaviour attached to a scene object. Created by SceneObject::AddComponent (or a template),
// owned by its object. Hooks, all on the main thread:
// - Awake: once, when the object is first active (right after AddComponent, or after a
//   template's fields are all set);
// - OnEnable / OnDisable: when the component becomes active-and-enabled, or stops being so;
// - Start: once, before its first Update;
// - Update, LateUpdate: each frame while active and enabled;
// - OnDestroy: at the end of the frame in which it or its object was destroyed.
// Its routines stop when the object goes inactive or the component is destroyed.
class Component : public RoutineOwner {
 public:
  Component() = default;
  ~Component() override;

  virtual std::string_view TypeName() const = 0;
  // Lists the fields templates and copies carry; see FieldVisitor.
  virtual void Fields(FieldVisitor&) {}
  // Called on a copy made by instantiating a live object, after its fields were copied,
  // with the component it was copied from (always of the same type). Components holding
  // data no field can carry (shared meshes, hulls, textures) share it here.
  virtual void CopyShared(const Component& /*original*/) {}

  SceneObject& Object() const { return *_object; }
  Transform& GetTransform() const;
  World& GetWorld() const;
  template <class T>
  T* GetComponent() const;

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return _destroyPending; }
  // Unique among the components of its world, given when the component is attached to an
  // object (0 before) and never reused. SceneRef names a component by it.
  uint64_t Id() const { return _id; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 protected:
  RoutineScheduler* SchedulerForStart() override;

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* _object = nullptr;
  uint64_t _id = 0;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enableCalled = false;
  bool _destroyPending = false;
  bool _destroyed = false;
};

}  // namespace engine
