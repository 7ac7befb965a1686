#include "engine/templates/JsonFieldWriter.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/JsonFieldReader.h"
#include "engine/templates/JsonValues.h"

namespace engine {

JsonFieldWriter::JsonFieldWriter(nlohmann::json& out, const SceneObject& refRoot,
                                 std::string context)
    : _out(out), _refRoot(refRoot), _context(std::move(context)) {
  if (!_out.is_object()) _out = nlohmann::json::object();
}

void JsonFieldWriter::Set(std::string_view name, nlohmann::json value) {
  VELMOTH_ASSERT(!JsonFieldReader::IsReservedKey(name),
                 "'type' and 'enabled' cannot be component field names");
  _out[std::string(name)] = std::move(value);
}

void JsonFieldWriter::Field(std::string_view n, bool& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, int32_t& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, int64_t& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, float& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, double& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, std::string& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, Vector2& v) {
  Set(n, JsonValues::Write(v));
}
void JsonFieldWriter::Field(std::string_view n, Vector3& v) {
  Set(n, JsonValues::Write(v));
}
void JsonFieldWriter::Field(std::string_view n, Vector4& v) {
  Set(n, JsonValues::Write(v));
}
void JsonFieldWriter::Field(std::string_view n, Quaternion& v) {
  Set(n, JsonValues::Write(v));
}
void JsonFieldWriter::Field(std::string_view n, Color& v) {
  Set(n, JsonValues::Write(v));
}
void JsonFieldWriter::Field(std::string_view n, std::vector<int32_t>& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, std::vector<float>& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, std::vector<std::string>& v) {
  Set(n, v);
}
void JsonFieldWriter::Field(std::string_view n, nlohmann::json& v) {
  Set(n, v);
}

std::optional<std::string> JsonFieldWriter::PathOf(const SceneObject& root,
                                                   const SceneObject& target) {
  if (&target == &root) return std::string(".");
  std::vector<std::string_view> names;
  const Transform* t = &target.GetTransform();
  for (; t && t != &root.GetTransform(); t = t->Parent()) names.push_back(t->Object().Name());
  if (!t) return std::nullopt;
  std::reverse(names.begin(), names.end());
  std::string path = fmt::format("{}", fmt::join(names, "/"));
  // Siblings may share a name; then the path finds the first of them.
  if (root.GetTransform().Find(path) != &target.GetTransform()) return std::nullopt;
  return path;
}

nlohmann::json JsonFieldWriter::WriteObject(std::string_view name, const SceneObject* target) {
  if (!target) return nullptr;
  if (auto path = PathOf(_refRoot, *target)) return *path;
  _warnings.push_back(fmt::format("{}, field '{}': '{}' cannot be named by a path from '{}'",
                                  _context, name, target->Name(), _refRoot.Name()));
  return nullptr;
}

nlohmann::json JsonFieldWriter::WriteComponent(std::string_view name, const Component* target) {
  if (!target) return nullptr;
  const SceneObject& object = target->Object();
  auto path = PathOf(_refRoot, object);
  const Component* first = nullptr;
  for (const auto& c : object.Components())
    if (c->TypeName() == target->TypeName()) {
      first = c.get();
      break;
    }
  if (!path || first != target) {
    _warnings.push_back(
        fmt::format("{}, field '{}': component {} on '{}' cannot be named by a "
                    "path from '{}'",
                    _context, name, target->TypeName(), object.Name(), _refRoot.Name()));
    return nullptr;
  }
  return nlohmann::json{{"path", *path}, {"type", std::string(target->TypeName())}};
}

void JsonFieldWriter::ObjectRef(std::string_view n, SceneObject*& ref) {
  Set(n, WriteObject(n, ref));
}

void JsonFieldWriter::ObjectRefs(std::string_view n, std::vector<SceneObject*>& refs) {
  auto a = nlohmann::json::array();
  for (size_t i = 0; i < refs.size(); ++i)
    a.push_back(WriteObject(fmt::format("{}[{}]", n, i), refs[i]));
  Set(n, std::move(a));
}

void JsonFieldWriter::ComponentRef(std::string_view n, Component*& ref, ComponentTypeTest) {
  Set(n, WriteComponent(n, ref));
}

void JsonFieldWriter::ComponentRefs(std::string_view n, std::vector<Component*>& refs,
                                    ComponentTypeTest) {
  auto a = nlohmann::json::array();
  for (size_t i = 0; i < refs.size(); ++i)
    a.push_back(WriteComponent(fmt::format("{}[{}]", n, i), refs[i]));
  Set(n, std::move(a));
}

}  // namespace engine
