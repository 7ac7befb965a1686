#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"

namespace engine {

class SceneObject;
class Component;
template <class T>
class SceneRef;

// Tests whether a component is of the type a reference field expects.
using ComponentTypeTest = bool (*)(const Component*);

// A reference field to one component; `IsType` tells which components it may hold.
struct ComponentField {
  Component** Ref;
  ComponentTypeTest IsType;
};
// A list of references to components, all of the type `IsType` tests.
struct ComponentListField {
  std::vector<Component*>* Refs;
  ComponentTypeTest IsType;
};

// Every kind of field a component can declare, as a pointer to the field. This list is the
// one place the kinds are named: visitors handle it with one std::visit, and the Field()
// overloads below accept exactly the types listed here. SceneObject** and the component
// fields are references to objects inside the same template or scene; nlohmann::json holds
// free-form data (animation clips, tables).
using FieldRef =
    std::variant<bool*, int32_t*, int64_t*, float*, double*, std::string*, Vector2*, Vector3*,
                 Vector4*, Quaternion*, Color*, std::vector<int32_t>*, std::vector<float>*,
                 std::vector<std::string>*, nlohmann::json*, SceneObject**,
                 std::vector<SceneObject*>*, ComponentField, ComponentListField>;

namespace field_detail {
template <class T, class Variant>
struct IsAlternative;
template <class T, class... A>
struct IsAlternative<T, std::variant<A...>> : std::disjunction<std::is_same<T, A>...> {};
}  // namespace field_detail

// Whether `T` is a value kind Field() takes (bool, int32_t, ..., nlohmann::json).
template <class T>
concept FieldValueType = field_detail::IsAlternative<T*, FieldRef>::value;

// Each component lists its data fields once, in `Fields(FieldVisitor&)`; the same list
// serves loading from a JSON template, copying a live object (with references inside the
// copy remapped to the copy) and debugging:
//
//   void Fields(FieldVisitor& v) override {
//     v.Field("speed", _speed);
//     v.Ref("target", _target);          // SceneObject*, a component pointer or a SceneRef
//     v.Enum("mode", _mode);
//   }
//
// Every declaration ends in one call of Visit(name, FieldRef). A visitor may read the field
// (save, copy out) or write it (load, copy in), through the pointer it is given, during
// that call only.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  // The one hook a visitor implements.
  virtual void Visit(std::string_view name, FieldRef field) = 0;

  template <FieldValueType T>
  void Field(std::string_view name, T& value) {
    Visit(name, FieldRef(std::in_place_type<T*>, &value));
  }

  // An enumeration field, visited as its 32-bit number; one with names (NamedEnum) goes
  // through VisitEnum, so a reader can take a member's name too.
  template <class E>
  requires std::is_enum_v<E>
  void Enum(std::string_view name, E& value) {
    auto raw = static_cast<int32_t>(value);
    if constexpr (NamedEnum<E>)
      VisitEnum(name, raw, EnumNames(value));
    else
      Field(name, raw);
    value = static_cast<E>(raw);
  }

  // An enumeration field with its member names. Visitors that only move numbers keep this
  // default, which visits the number as an int32_t field.
  virtual void VisitEnum(std::string_view name, int32_t& value, std::span<const EnumName> names) {
    (void)names;
    Field(name, value);
  }

  void Ref(std::string_view name, SceneObject*& ref) {
    Visit(name, FieldRef(std::in_place_type<SceneObject**>, &ref));
  }
  void Ref(std::string_view name, std::vector<SceneObject*>& refs) {
    Visit(name, FieldRef(std::in_place_type<std::vector<SceneObject*>*>, &refs));
  }

  template <class T>
  requires std::is_base_of_v<Component, T>
  void Ref(std::string_view name, T*& ref) {
    Component* base = ref;
    Visit(name, ComponentField{&base, &IsType<T>});
    ref = static_cast<T*>(base);
  }

  template <class T>
  requires std::is_base_of_v<Component, T>
  void Ref(std::string_view name, std::vector<T*>& refs) {
    std::vector<Component*> base(refs.begin(), refs.end());
    Visit(name, ComponentListField{&base, &IsType<T>});
    refs.clear();
    for (Component* c : base) refs.push_back(static_cast<T*>(c));
  }

  // A SceneRef field is visited as the pointer it reads as: a target that died is written
  // and copied as null, never as a dangling pointer. (Include engine/scene/SceneRef.h.)
  template <class T>
  void Ref(std::string_view name, SceneRef<T>& ref) {
    T* target = ref.Get();
    Ref(name, target);
    ref = SceneRef<T>(target);
  }

  template <class T>
  static bool IsType(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
};

// Builds a visitor for std::visit from lambdas: std::visit(Overloaded{[](bool*) {...}, ...}, f).
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace engine
