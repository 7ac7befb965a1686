#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

class SceneObject;
class Component;

// Tests whether a component is of the type a reference field expects.
using ComponentTypeTest = bool (*)(const Component*);

// Each component lists its data fields once, in `Fields(FieldVisitor&)`; the same list
// serves loading from a JSON template, copying a live object (with references inside the
// copy remapped to the copy) and debugging:
//
//   void Fields(FieldVisitor& v) override {
//     v.Field("speed", _speed);
//     v.Ref("target", _target);          // SceneObject* or a component pointer
//     v.Enum("mode", _mode);
//   }
//
// A visitor may read the field (save, copy out) or write it (load, copy in).
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Field(std::string_view name, bool& value) = 0;
  virtual void Field(std::string_view name, int32_t& value) = 0;
  virtual void Field(std::string_view name, int64_t& value) = 0;
  virtual void Field(std::string_view name, float& value) = 0;
  virtual void Field(std::string_view name, double& value) = 0;
  virtual void Field(std::string_view name, std::string& value) = 0;
  virtual void Field(std::string_view name, Vector2& value) = 0;
  virtual void Field(std::string_view name, Vector3& value) = 0;
  virtual void Field(std::string_view name, Vector4& value) = 0;
  virtual void Field(std::string_view name, Quaternion& value) = 0;
  virtual void Field(std::string_view name, Color& value) = 0;
  virtual void Field(std::string_view name, std::vector<int32_t>& value) = 0;
  virtual void Field(std::string_view name, std::vector<float>& value) = 0;
  virtual void Field(std::string_view name, std::vector<std::string>& value) = 0;
  // Free-form data (animation clips, tables) kept as JSON.
  virtual void Field(std::string_view name, nlohmann::json& value) = 0;

  // References to objects inside the same template or scene.
  virtual void ObjectRef(std::string_view name, SceneObject*& ref) = 0;
  virtual void ObjectRefs(std::string_view name, std::vector<SceneObject*>& refs) = 0;
  virtual void ComponentRef(std::string_view name, Component*& ref, ComponentTypeTest isType) = 0;
  virtual void ComponentRefs(std::string_view name, std::vector<Component*>& refs,
                             ComponentTypeTest isType) = 0;

  template <class E>
  requires std::is_enum_v<E>
  void Enum(std::string_view name, E& value) {
    auto raw = static_cast<int32_t>(value);
    Field(name, raw);
    value = static_cast<E>(raw);
  }

  void Ref(std::string_view name, SceneObject*& ref) { ObjectRef(name, ref); }
  void Ref(std::string_view name, std::vector<SceneObject*>& refs) { ObjectRefs(name, refs); }

  template <class T>
  requires std::is_base_of_v<Component, T>
  void Ref(std::string_view name, T*& ref) {
    Component* base = ref;
    ComponentRef(name, base, &IsType<T>);
    ref = static_cast<T*>(base);
  }

  template <class T>
  requires std::is_base_of_v<Component, T>
  void Ref(std::string_view name, std::vector<T*>& refs) {
    std::vector<Component*> base(refs.begin(), refs.end());
    ComponentRefs(name, base, &IsType<T>);
    refs.clear();
    for (Component* c : base) refs.push_back(static_cast<T*>(c));
  }

  template <class T>
  static bool IsType(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
};

}  // namespace engine
