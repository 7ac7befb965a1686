#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/scene/FieldVisitor.h"

namespace engine {

// Sets a component's fields from its JSON entry in a template. Fields missing from the
// JSON keep their defaults; a value of the wrong JSON type, or a reference path that finds
// nothing, records one error (the first) and leaves the field as it was. References are
// '/'-paths of object names relative to `refBase` ("" or "." for `refBase` itself);
// component references are {"path": ..., "type": ...} or a bare path (the first component
// of the expected type). Keys the component never visited are reported by Finish().
class JsonFieldReader : public FieldVisitor {
 public:
  // `context` starts every error ("UI/Home: object 'Panel', component Button").
  JsonFieldReader(const nlohmann::json& fields, SceneObject* refBase, std::string context);

  void Visit(std::string_view name, FieldRef field) override;
  // An enumeration takes its number or the name of one of its members; any other name is
  // an error naming the field, the value and the members.
  void VisitEnum(std::string_view name, int32_t& value, std::span<const EnumName> names) override;

  // The first error, or an error naming a JSON key that no field of the component matched.
  Status Finish() const;

  // Keys of a component entry that are not fields.
  static bool IsReservedKey(std::string_view key) { return key == "type" || key == "enabled"; }

 private:
  // The JSON value of a field, or null when it is absent or an error was already recorded.
  const nlohmann::json* Find(std::string_view name);
  void Fail(std::string_view name, const std::string& what);
  void WrongType(std::string_view name, std::string_view expected, const nlohmann::json& got);
  bool ResolveObject(std::string_view name, const nlohmann::json& j, SceneObject*& out);
  bool ResolveComponent(std::string_view name, const nlohmann::json& j, ComponentTypeTest isType,
                        Component*& out);
  // One per kind of field; Visit dispatches to them.
  void Read(std::string_view name, bool& value);
  void Read(std::string_view name, int32_t& value);
  void Read(std::string_view name, int64_t& value);
  void Read(std::string_view name, float& value);
  void Read(std::string_view name, double& value);
  void Read(std::string_view name, std::string& value);
  void Read(std::string_view name, Vector2& value);
  void Read(std::string_view name, Vector3& value);
  void Read(std::string_view name, Vector4& value);
  void Read(std::string_view name, Quaternion& value);
  void Read(std::string_view name, Color& value);
  void Read(std::string_view name, std::vector<int32_t>& value);
  void Read(std::string_view name, std::vector<float>& value);
  void Read(std::string_view name, std::vector<std::string>& value);
  void Read(std::string_view name, nlohmann::json& value);
  void Read(std::string_view name, SceneObject*& ref);
  void Read(std::string_view name, std::vector<SceneObject*>& refs);
  void Read(std::string_view name, const ComponentField& field);
  void Read(std::string_view name, const ComponentListField& field);
  template <class T>
  bool ReadInteger(std::string_view name, const nlohmann::json& j, T& out);

  const nlohmann::json& _fields;
  SceneObject* _refBase;
  std::string _context;
  std::set<std::string, std::less<>> _seen;
  std::optional<std::string> _error;
};

}  // namespace engine
