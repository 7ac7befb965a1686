/*
 * Converts between JSON and the engine's value types, reporting a misfit as an empty optional.
 * Number arrays go through ReadFloats, which passes each element to ReadFloat and so to
 * ReadDouble, where non-numbers and non-finite values are refused. The Write overloads give arrays
 * in the element order that the matching Read takes.
 */
#include "engine/templates/JsonValues.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {
// Reads exactly `n` numbers a float can hold from a JSON array into `out`.
bool ReadFloats(const nlohmann::json& j, size_t n, float* out) {
  // The length must match exactly and is checked before `out` is touched, which ReadColor relies
  // on. A bad element further on leaves the earlier ones already written.
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    auto f = JsonValues::ReadFloat(j[i]);
    if (!f) return false;
    out[i] = *f;
  }
  return true;
}
}  // namespace

std::optional<double> JsonValues::ReadDouble(const nlohmann::json& j) {
  if (!j.is_number()) return std::nullopt;
  const double d = j.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<float> JsonValues::ReadFloat(const nlohmann::json& j) {
  auto d = ReadDouble(j);
  // The range is tested while the value is still a double, since converting one beyond the float
  // range, such as 1e39, is undefined in C++.
  if (!d || std::fabs(*d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*d);
}

std::optional<Vector2> JsonValues::ReadVector2(const nlohmann::json& j) {
  float f[2];
  if (!ReadFloats(j, 2, f)) return std::nullopt;
  return Vector2(f[0], f[1]);
}

std::optional<Vector3> JsonValues::ReadVector3(const nlohmann::json& j) {
  float f[3];
  if (!ReadFloats(j, 3, f)) return std::nullopt;
  return Vector3(f[0], f[1], f[2]);
}

std::optional<Vector4> JsonValues::ReadVector4(const nlohmann::json& j) {
  float f[4];
  if (!ReadFloats(j, 4, f)) return std::nullopt;
  return Vector4(f[0], f[1], f[2], f[3]);
}

std::optional<Quaternion> JsonValues::ReadQuaternion(const nlohmann::json& j) {
  float f[4];
  // JSON order is x, y, z, w but the constructor takes w first: [0, 0, 0, 1] becomes Quaternion(1,
  // 0, 0, 0).
  if (ReadFloats(j, 4, f)) return Quaternion(f[3], f[0], f[1], f[2]);
  if (ReadFloats(j, 3, f)) return math::Euler(f[0], f[1], f[2]);
  return std::nullopt;
}

std::optional<Color> JsonValues::ReadColor(const nlohmann::json& j) {
  if (j.is_string()) return Color::FromHex(j.get_ref<const std::string&>());
  float f[4] = {1, 1, 1, 1};
  // Three numbers fail the first call on length alone, so f[3] is still 1 and the colour is
  // opaque: [1, 0, 0] gives (1, 0, 0, 1).
  if (ReadFloats(j, 4, f) || ReadFloats(j, 3, f)) return Color{f[0], f[1], f[2], f[3]};
  return std::nullopt;
}

nlohmann::json JsonValues::Write(const Vector2& v) {
  return nlohmann::json::array({v.x, v.y});
}
nlohmann::json JsonValues::Write(const Vector3& v) {
  return nlohmann::json::array({v.x, v.y, v.z});
}
nlohmann::json JsonValues::Write(const Vector4& v) {
  return nlohmann::json::array({v.x, v.y, v.z, v.w});
}
nlohmann::json JsonValues::Write(const Quaternion& q) {
  return nlohmann::json::array({q.x, q.y, q.z, q.w});
}
nlohmann::json JsonValues::Write(const Color& c) {
  return nlohmann::json::array({c.r, c.g, c.b, c.a});
}

std::string JsonValues::Describe(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "an integer";
    case nlohmann::json::value_t::number_float:
      return "a number";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      // The length is included so that a message can tell a two-number array from the three-number
      // one that was wanted.
      return fmt::format("an array of {}", j.size());
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

}  // namespace engine
