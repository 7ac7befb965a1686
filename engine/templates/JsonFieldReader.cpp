/*
 * Fills the fields of one component from a JSON object while the component's Fields() visits them.
 * A visited field is looked up by Find(), checked against the JSON type it needs and written only
 * once its whole value has converted, so an absent or rejected field keeps the value it had. The
 * reads return no status: the first failure is stored in _error, makes later lookups yield nothing
 * and comes out of Finish(). Finish() has to follow the visit, because it also compares the JSON
 * keys with the names looked up until then. Object and component references are resolved by path
 * from _refBase, so the tree they point into must already be built.
 */
#include "engine/templates/JsonFieldReader.h"

#include <fmt/format.h>

#include <limits>

#include "engine/core/Assert.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/JsonValues.h"

namespace engine {

// `refBase` is the object that paths start from, and "." names it. `context` goes in front of
// every message, giving for instance "<context>, field 'size': 3000000000 is out of range".
JsonFieldReader::JsonFieldReader(const nlohmann::json& fields, SceneObject* refBase,
                                 std::string context)
    : _fields(fields), _refBase(refBase), _context(std::move(context)) {}

// Returns null for an absent field, and for every field once an error is stored, which callers
// treat alike by leaving the value alone. The name is recorded even when nothing is found;
// Finish() reports any key whose name never came through here.
const nlohmann::json* JsonFieldReader::Find(std::string_view name) {
  VELMOTH_ASSERT(!IsReservedKey(name), "'type' and 'enabled' cannot be component field names");
  _seen.emplace(name);
  if (_error || !_fields.is_object()) return nullptr;
  auto it = _fields.find(name);
  return it == _fields.end() ? nullptr : &*it;
}

// Keeps the first error only, so the message names the field where reading went wrong.
void JsonFieldReader::Fail(std::string_view name, const std::string& what) {
  if (!_error) _error = fmt::format("{}, field '{}': {}", _context, name, what);
}

void JsonFieldReader::WrongType(std::string_view name, std::string_view expected,
                                const nlohmann::json& got) {
  Fail(name, fmt::format("expected {}, got {}", expected, JsonValues::Describe(got)));
}

// Stores a JSON integer in T only if it fits, and otherwise fails with `out` untouched. A number
// written with a fraction or exponent, such as 3.0, is a float to the JSON library and is refused
// as the wrong type.
template <class T>
bool JsonFieldReader::ReadInteger(std::string_view name, const nlohmann::json& j, T& out) {
  // Must come before the signed test, since is_number_integer() is true for unsigned values too.
  // Comparing as uint64_t keeps large values from wrapping: 3000000000 read into an int32_t
  // exceeds 2147483647 and fails here instead of turning negative.
  if (j.is_number_unsigned()) {
    auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
      Fail(name, fmt::format("{} is out of range", v));
      return false;
    }
    out = static_cast<T>(v);
    return true;
  }
  // In parsed JSON this is the branch for negative numbers, as non-negative ones are held as
  // unsigned. Both limits are still tested, because a value built in code can be signed and
  // positive.
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
      Fail(name, fmt::format("{} is out of range", v));
      return false;
    }
    out = static_cast<T>(v);
    return true;
  }
  WrongType(name, "an integer", j);
  return false;
}

void JsonFieldReader::Read(std::string_view name, bool& value) {
  if (auto* j = Find(name)) {
    if (j->is_boolean())
      value = j->get<bool>();
    else
      WrongType(name, "a boolean", *j);
  }
}

void JsonFieldReader::Read(std::string_view name, int32_t& value) {
  if (auto* j = Find(name)) ReadInteger(name, *j, value);
}

void JsonFieldReader::Read(std::string_view name, int64_t& value) {
  if (auto* j = Find(name)) ReadInteger(name, *j, value);
}

void JsonFieldReader::Read(std::string_view name, float& value) {
  if (auto* j = Find(name)) {
    // ReadFloat() can refuse a value that is a number, so the message separates that case from a
    // value of another type.
    if (auto f = JsonValues::ReadFloat(*j))
      value = *f;
    else
      WrongType(name, j->is_number() ? "a number a float can hold" : "a number", *j);
  }
}

void JsonFieldReader::Read(std::string_view name, double& value) {
  if (auto* j = Find(name)) {
    if (auto d = JsonValues::ReadDouble(*j))
      value = *d;
    else
      WrongType(name, j->is_number() ? "a finite number" : "a number", *j);
  }
}

void JsonFieldReader::Read(std::string_view name, std::string& value) {
  if (auto* j = Find(name)) {
    if (j->is_string())
      value = j->get<std::string>();
    else
      WrongType(name, "a string", *j);
  }
}

void JsonFieldReader::Read(std::string_view name, Vector2& value) {
  if (auto* j = Find(name)) {
    if (auto v = JsonValues::ReadVector2(*j))
      value = *v;
    else
      WrongType(name, "an array of 2 numbers", *j);
  }
}

void JsonFieldReader::Read(std::string_view name, Vector3& value) {
  if (auto* j = Find(name)) {
    if (auto v = JsonValues::ReadVector3(*j))
      value = *v;
    else
      WrongType(name, "an array of 3 numbers", *j);
  }
}

void JsonFieldReader::Read(std::string_view name, Vector4& value) {
  if (auto* j = Find(name)) {
    if (auto v = JsonValues::ReadVector4(*j))
      value = *v;
    else
      WrongType(name, "an array of 4 numbers", *j);
  }
}

void JsonFieldReader::Read(std::string_view name, Quaternion& value) {
  if (auto* j = Find(name)) {
    if (auto v = JsonValues::ReadQuaternion(*j))
      value = *v;
    else
      WrongType(name, "[x, y, z, w] or 3 Euler angles", *j);
  }
}

void JsonFieldReader::Read(std::string_view name, Color& value) {
  if (auto* j = Find(name)) {
    if (auto v = JsonValues::ReadColor(*j))
      value = *v;
    else
      WrongType(name, "a colour ([r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\")", *j);
  }
}

// Elements are gathered in a local list and moved over at the end. With [1, "x", 3] the error
// names element [1] and the field keeps its old list, not a half-filled one.
void JsonFieldReader::Read(std::string_view name, std::vector<int32_t>& value) {
  auto* j = Find(name);
  if (!j) return;
  if (!j->is_array()) return WrongType(name, "an array of integers", *j);
  std::vector<int32_t> out(j->size());
  for (size_t i = 0; i < j->size(); ++i)
    if (!ReadInteger(fmt::format("{}[{}]", name, i), (*j)[i], out[i])) return;
  value = std::move(out);
}

void JsonFieldReader::Read(std::string_view name, std::vector<float>& value) {
  auto* j = Find(name);
  if (!j) return;
  if (!j->is_array()) return WrongType(name, "an array of numbers", *j);
  std::vector<float> out;
  for (size_t i = 0; i < j->size(); ++i) {
    auto f = JsonValues::ReadFloat((*j)[i]);
    if (!f)
      return WrongType(fmt::format("{}[{}]", name, i),
                       (*j)[i].is_number() ? "a number a float can hold" : "a number", (*j)[i]);
    out.push_back(*f);
  }
  // Reached only when every element converted; an empty array gets here too and clears the list.
  value = std::move(out);
}

void JsonFieldReader::Read(std::string_view name, std::vector<std::string>& value) {
  auto* j = Find(name);
  if (!j) return;
  if (!j->is_array()) return WrongType(name, "an array of strings", *j);
  std::vector<std::string> out;
  for (size_t i = 0; i < j->size(); ++i) {
    if (!(*j)[i].is_string()) return WrongType(fmt::format("{}[{}]", name, i), "a string", (*j)[i]);
    out.push_back((*j)[i].get<std::string>());
  }
  value = std::move(out);
}

// Takes the value as it stands, null included, so the component has to check its shape itself.
void JsonFieldReader::Read(std::string_view name, nlohmann::json& value) {
  if (auto* j = Find(name)) value = *j;
}

// Turns a path into an object. Null is a valid answer that clears the reference, so success is
// told by the return value and not by `out`.
bool JsonFieldReader::ResolveObject(std::string_view name, const nlohmann::json& j,
                                    SceneObject*& out) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  if (!j.is_string()) {
    WrongType(name, "an object path string or null", j);
    return false;
  }
  // A view into the string held by `j`, so stripping the prefixes copies nothing. "././A" becomes
  // "A", and "./" becomes empty, which counts as the base object like ".".
  std::string_view path = j.get_ref<const std::string&>();
  while (path.substr(0, 2) == "./") path.remove_prefix(2);
  if (path.empty() || path == ".") {
    out = _refBase;
    return true;
  }
  Transform* t = _refBase ? _refBase->GetTransform().Find(path) : nullptr;
  if (!t) {
    Fail(name, fmt::format("path '{}' names no object in the template", path));
    return false;
  }
  out = &t->Object();
  return true;
}

// Accepts null, a path string, or an object with a required 'path' and an optional 'type'. Other
// keys are refused, so a misspelt 'type' is reported instead of silently widening the search.
bool JsonFieldReader::ResolveComponent(std::string_view name, const nlohmann::json& j,
                                       ComponentTypeTest isType, Component*& out) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  const nlohmann::json* pathJson = &j;
  std::string typeName;
  if (j.is_object()) {
    for (auto& [key, v] : j.items()) {
      if (key != "path" && key != "type") {
        Fail(name, fmt::format("unknown key '{}' in a component reference", key));
        return false;
      }
    }
    auto p = j.find("path");
    if (p == j.end()) {
      Fail(name, "a component reference needs a 'path'");
      return false;
    }
    pathJson = &*p;
    if (auto t = j.find("type"); t != j.end()) {
      if (!t->is_string()) {
        WrongType(name, "a component type name in 'type'", *t);
        return false;
      }
      typeName = t->get<std::string>();
    }
  } else if (!j.is_string()) {
    WrongType(name, "a component reference ({\"path\", \"type\"} or a path) or null", j);
    return false;
  }
  // ResolveObject() would accept this null and hand back a null object, which the component loop
  // below dereferences. A reference is cleared by making the whole value null.
  if (pathJson->is_null()) {
    Fail(name, "a component reference needs a path, not null");
    return false;
  }
  SceneObject* object = nullptr;
  if (!ResolveObject(name, *pathJson, object)) return false;
  // The path is a string by now: null was refused above and ResolveObject() fails on every other
  // type.
  std::string where = object == _refBase ? std::string("the root object")
                                         : fmt::format("'{}'", pathJson->get<std::string>());
  // Without a type name, the first component that passes isType wins and others are skipped. With
  // one, the first component of that name decides: if the field cannot hold it, the read fails at
  // once, with a clearer message than finding nothing.
  for (const auto& c : object->Components()) {
    if (!typeName.empty() && c->TypeName() != typeName) continue;
    if (!isType(c.get())) {
      if (typeName.empty()) continue;
      Fail(name,
           fmt::format("component {} on {} is not of the type this field holds", typeName, where));
      return false;
    }
    out = c.get();
    return true;
  }
  Fail(name, typeName.empty()
                 ? fmt::format("{} has no component of the type this field holds", where)
                 : fmt::format("{} has no component {}", where, typeName));
  return false;
}

void JsonFieldReader::Read(std::string_view name, SceneObject*& ref) {
  if (auto* j = Find(name)) {
    SceneObject* out = nullptr;
    if (ResolveObject(name, *j, out)) ref = out;
  }
}

void JsonFieldReader::Read(std::string_view name, std::vector<SceneObject*>& refs) {
  auto* j = Find(name);
  if (!j) return;
  if (!j->is_array()) return WrongType(name, "an array of object paths", *j);
  // Sized up front so that positions match the JSON: ["A", null, "B"] gives three entries with a
  // null in the middle.
  std::vector<SceneObject*> out(j->size(), nullptr);
  for (size_t i = 0; i < j->size(); ++i)
    if (!ResolveObject(fmt::format("{}[{}]", name, i), (*j)[i], out[i])) return;
  refs = std::move(out);
}

// `out` stands between the lookup and the field, so *field.Ref changes only on success, to null if
// the JSON says null.
void JsonFieldReader::Read(std::string_view name, const ComponentField& field) {
  if (auto* j = Find(name)) {
    Component* out = nullptr;
    if (ResolveComponent(name, *j, field.IsType, out)) *field.Ref = out;
  }
}

void JsonFieldReader::Read(std::string_view name, const ComponentListField& field) {
  auto* j = Find(name);
  if (!j) return;
  if (!j->is_array()) return WrongType(name, "an array of component references", *j);
  std::vector<Component*> out(j->size(), nullptr);
  for (size_t i = 0; i < j->size(); ++i)
    if (!ResolveComponent(fmt::format("{}[{}]", name, i), (*j)[i], field.IsType, out[i])) return;
  *field.Refs = std::move(out);
}

// Sends each kind of field to its Read() overload. The two component kinds are structs that carry
// a type test and are passed whole; the others are plain pointers, whose pointee type picks the
// overload.
void JsonFieldReader::Visit(std::string_view name, FieldRef field) {
  std::visit(Overloaded{[&](const ComponentField& f) { Read(name, f); },
                        [&](const ComponentListField& f) { Read(name, f); },
                        [&](auto* value) { Read(name, *value); }},
             field);
}

// Accepts a member name, looked up in `names`, or an integer, which only has to fit an int32_t.
void JsonFieldReader::VisitEnum(std::string_view name, int32_t& value,
                                std::span<const EnumName> names) {
  const nlohmann::json* j = Find(name);
  if (!j) return;
  if (!j->is_string()) {
    if (j->is_number_integer())
      ReadInteger(name, *j, value);
    else
      WrongType(name, "a member name or an integer", *j);
    return;
  }
  const auto text = j->get<std::string>();
  if (auto member = EnumValueOf(names, text))
    value = *member;
  else
    Fail(name, fmt::format("\"{}\" is not a member ({})", text, EnumNameList(names)));
}

// A stored error wins over unknown keys. Without one, the first key that is neither reserved nor
// looked up fails the read, which catches misspelt fields; a field the component visits only under
// some condition counts as unknown when it was not visited.
Status JsonFieldReader::Finish() const {
  if (_error) return Status::Fail(*_error);
  if (_fields.is_object()) {
    for (auto& [key, value] : _fields.items()) {
      if (IsReservedKey(key) || _seen.count(key)) continue;
      return Status::Fail(fmt::format("{}: unknown field '{}'", _context, key));
    }
  }
  return {};
}

}  // namespace engine
