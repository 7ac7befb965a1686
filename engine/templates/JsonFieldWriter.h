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

  void Visit(std::string_view name, FieldRef field) override;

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
