/*
 * Turns the fields a component presents to the visitor into keys of one JSON object, each by way
 * of Visit and then Set. Plain values are stored directly, maths types go through JsonValues, and
 * object and component references become paths found by PathOf. A reference that no path can
 * express becomes null and leaves a warning, so a dump runs on to its end instead of failing. The
 * output object and the reference root are held by reference and must outlive the writer's calls.
 */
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
  // Keys already in an object survive, which lets DumpNode put 'type' and 'enabled' in before the
  // fields; anything else, such as null, is replaced by an empty object.
  if (!_out.is_object()) _out = nlohmann::json::object();
}

void JsonFieldWriter::Set(std::string_view name, nlohmann::json value) {
  VELMOTH_ASSERT(!JsonFieldReader::IsReservedKey(name),
                 "'type' and 'enabled' cannot be component field names");
  _out[std::string(name)] = std::move(value);
}

std::optional<std::string> JsonFieldWriter::PathOf(const SceneObject& root,
                                                   const SceneObject& target) {
  if (&target == &root) return std::string(".");
  // Names are gathered from the target upwards and then reversed: for Icon under Panel under the
  // root, [Icon, Panel] becomes "Panel/Icon". The root's own name is left out, and running out of
  // parents means the target lies outside the tree.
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
  // A path and a type name can single out just the first component of that type on an object, so
  // the second of two is written as null with a warning.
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

void JsonFieldWriter::Visit(std::string_view n, FieldRef field) {
  // For the reference kinds the exact overloads win over the generic lambda, which takes the rest.
  std::visit(Overloaded{[&](SceneObject** ref) { Set(n, WriteObject(n, *ref)); },
                        [&](std::vector<SceneObject*>* refs) {
                          auto a = nlohmann::json::array();
                          // Null entries keep their slot, so the list keeps its length; the
                          // indexed name, such as "targets[2]", tells a warning which entry was
                          // lost.
                          for (size_t i = 0; i < refs->size(); ++i)
                            a.push_back(WriteObject(fmt::format("{}[{}]", n, i), (*refs)[i]));
                          Set(n, std::move(a));
                        },
                        [&](const ComponentField& f) { Set(n, WriteComponent(n, *f.Ref)); },
                        [&](const ComponentListField& f) {
                          auto a = nlohmann::json::array();
                          for (size_t i = 0; i < f.Refs->size(); ++i)
                            a.push_back(WriteComponent(fmt::format("{}[{}]", n, i), (*f.Refs)[i]));
                          Set(n, std::move(a));
                        },
                        [&](auto* value) {
                          // Maths types and colours have a template form of their own.
                          using T = std::remove_pointer_t<decltype(value)>;
                          if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                                        std::is_same_v<T, Vector4> ||
                                        std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>)
                            Set(n, JsonValues::Write(*value));
                          else
                            Set(n, *value);
                        }},
             field);
}

}  // namespace engine
