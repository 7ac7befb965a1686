#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

// Small typed readers over parsed level tables. Each returns nothing when the value is
// absent or of another type, so callers can name the file and key in their error.
class JsonRead {
 public:
  static std::optional<int32_t> Int(const nlohmann::json& value) {
    if (value.is_number_integer()) {
      const auto v = value.get<int64_t>();
      if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT32_MAX))
        return std::nullopt;
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
      return static_cast<int32_t>(v);
    }
    return std::nullopt;
  }

  // A number within [min, max] (finite, so it fits the float that keeps it).
  static std::optional<float> Float(const nlohmann::json& value,
                                    float min = -std::numeric_limits<float>::max(),
                                    float max = std::numeric_limits<float>::max()) {
    if (!value.is_number()) return std::nullopt;
    const double v = value.get<double>();
    if (!(v >= min && v <= max)) return std::nullopt;
    return static_cast<float>(v);
  }
  // A share in percent: 0 to 100.
  static std::optional<float> Percent(const nlohmann::json& value) { return Float(value, 0, 100); }
  // A change of a share in percent: -100 to 100.
  static std::optional<float> PercentChange(const nlohmann::json& value) {
    return Float(value, -100, 100);
  }

  static std::optional<std::vector<int32_t>> IntArray(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<int32_t> out;
    for (const auto& item : value) {
      auto v = Int(item);
      if (!v) return std::nullopt;
      out.push_back(*v);
    }
    return out;
  }

  static std::optional<std::vector<std::string>> StringArray(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : value) {
      if (!item.is_string()) return std::nullopt;
      out.push_back(item.get<std::string>());
    }
    return out;
  }
};

}  // namespace Game
