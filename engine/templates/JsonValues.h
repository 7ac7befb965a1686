#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

// Conversions between template JSON values and engine value types. Each Read returns
// nothing when the JSON value has the wrong shape; Describe names what a value is, for
// error messages ("a string", "an array of 2").
class JsonValues {
 public:
  // A JSON number that stays finite in the type that keeps it: 1e300 is a finite double
  // but an infinite float; JSON texts may also spell numbers beyond any double (1e400).
  static std::optional<float> ReadFloat(const nlohmann::json& j);
  static std::optional<double> ReadDouble(const nlohmann::json& j);
  static std::optional<Vector2> ReadVector2(const nlohmann::json& j);
  static std::optional<Vector3> ReadVector3(const nlohmann::json& j);
  static std::optional<Vector4> ReadVector4(const nlohmann::json& j);
  // [x, y, z, w], or [ex, ey, ez] as Euler degrees.
  static std::optional<Quaternion> ReadQuaternion(const nlohmann::json& j);
  // [r, g, b] or [r, g, b, a] in [0, 1], or "#RRGGBB[AA]".
  static std::optional<Color> ReadColor(const nlohmann::json& j);

  static nlohmann::json Write(const Vector2& v);
  static nlohmann::json Write(const Vector3& v);
  static nlohmann::json Write(const Vector4& v);
  // Written as [x, y, z, w].
  static nlohmann::json Write(const Quaternion& q);
  static nlohmann::json Write(const Color& c);

  static std::string Describe(const nlohmann::json& j);
};

}  // namespace engine
