#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/FieldVisitor.h"

namespace engine {

// Writes a component's fields into a JSON object in the template format, for dumps and
// round trips. References become paths relative to `refRoot`; a reference that points
// outside that tree, or to an object a path cannot name uniquely, is written as null and
// noted in Warnings().
class JsonFieldWriter : public FieldVisitor {
 public:
  JsonFieldWriter(nlohmann::json& out, const SceneObject& refRoot, std::string context);

  void Field(std::string_view name, bool& value) override;
  void Field(std::string_view name, int32_t& value) override;
  void Field(std::string_view name, int64_t& value) override;
  void Field(std::string_view name, float& value) override;
  void Field(std::string_view name, double& value) override;
  void Field(std::string_view name, std::string& value) override;
  void Field(std::string_view name, Vector2& value) override;
  void Field(std::string_view name, Vector3& value) override;
  void Field(std::string_view name, Vector4& value) override;
  void Field(std::string_view name, Quaternion& value) override;
  void Field(std::string_view name, Color& value) override;
  void Field(std::string_view name, std::vector<int32_t>& value) override;
  void Field(std::string_view name, std::vector<float>& value) override;
  void Field(std::string_view name, std::vector<std::string>& value) override;
  void Field(std::string_view name, nlohmann::json& value) override;
  void ObjectRef(std::string_view name, SceneObject*& ref) override;
  void ObjectRefs(std::string_view name, std::vector<SceneObject*>& refs) override;
  void ComponentRef(std::string_view name, Component*& ref, ComponentTypeTest isType) override;
  void ComponentRefs(std::string_view name, std::vector<Component*>& refs,
                     ComponentTypeTest isType) override;

  const std::vector<std::string>& Warnings() const { return _warnings; }

  // The path of `target` relative to `root` ("." for the root itself), or nothing when
  // `target` is outside the tree or a path would find another object first.
  static std::optional<std::string> PathOf(const SceneObject& root, const SceneObject& target);

 private:
  nlohmann::json WriteObject(std::string_view name, const SceneObject* target);
  nlohmann::json WriteComponent(std::string_view name, const Component* target);
  void Set(std::string_view name, nlohmann::json value);

  nlohmann::json& _out;
  const SceneObject& _refRoot;
  std::string _context;
  std::vector<std::string> _warnings;
};

}  // namespace engine
