/*
 * Reads typed settings out of one JSON object. The typed readers look the key up with Find, check
 * its type and any range, and on a mismatch call Refuse to log the value, then return the caller's
 * default. A value out of range is replaced, not clamped, and the default itself is not checked.
 * The methods are const and change nothing after construction, so they need no lock.
 */
#include "sdk/common/SdkSection.h"

#include <cmath>

#include "engine/core/Log.h"

namespace sdk {
namespace {

// A setting as the log shows it: short, and valid UTF-8 whatever the file held.
std::string Shown(const nlohmann::json& value) {
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > 60) text = text.substr(0, 60) + "...";
  return text;
}

}  // namespace

SdkSection::SdkSection(std::string name, nlohmann::json values) : _name(std::move(name)) {
  // Null counts as a section that is not there and gives no warning; in both refused cases _values
  // stays an empty object, so Find still works.
  if (values.is_object()) {
    _values = std::move(values);
  } else if (!values.is_null()) {
    engine::Log::Warning("sdk settings: [{}] is not an object; its defaults are used", _name);
  }
}

const nlohmann::json* SdkSection::Find(std::string_view key) const {
  auto it = _values.find(key);
  return it == _values.end() ? nullptr : &*it;
}

bool SdkSection::Has(std::string_view key) const {
  return Find(key) != nullptr;
}

void SdkSection::Refuse(std::string_view key, const nlohmann::json& value,
                        std::string_view why) const {
  engine::Log::Warning("sdk settings: {}.{} = {} {}; the default is used", _name, key, Shown(value),
                       why);
}

double SdkSection::Number(std::string_view key, double defaultValue, double min, double max) const {
  const nlohmann::json* v = Find(key);
  if (!v) return defaultValue;
  if (!v->is_number()) {
    Refuse(key, *v, "is not a number");
    return defaultValue;
  }
  double d = v->get<double>();
  // NaN makes both comparisons false, so only the isfinite test stops it.
  if (!std::isfinite(d) || d < min || d > max) {
    Refuse(key, *v, fmt::format("is outside [{}, {}]", min, max));
    return defaultValue;
  }
  return d;
}

int64_t SdkSection::Integer(std::string_view key, int64_t defaultValue, int64_t min,
                            int64_t max) const {
  const nlohmann::json* v = Find(key);
  if (!v) return defaultValue;
  // A value written as 5.0 parses as floating point and is refused here, whole number or not.
  if (!v->is_number_integer()) {
    Refuse(key, *v, "is not an integer");
    return defaultValue;
  }
  // An unsigned value above the signed range would wrap in get<int64_t>.
  if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(max)) {
    Refuse(key, *v, fmt::format("is outside [{}, {}]", min, max));
    return defaultValue;
  }
  int64_t i = v->get<int64_t>();
  if (i < min || i > max) {
    Refuse(key, *v, fmt::format("is outside [{}, {}]", min, max));
    return defaultValue;
  }
  return i;
}

bool SdkSection::Flag(std::string_view key, bool defaultValue) const {
  const nlohmann::json* v = Find(key);
  if (!v) return defaultValue;
  if (!v->is_boolean()) {
    Refuse(key, *v, "is not true or false");
    return defaultValue;
  }
  return v->get<bool>();
}

std::string SdkSection::Text(std::string_view key, std::string_view defaultValue) const {
  const nlohmann::json* v = Find(key);
  if (!v) return std::string(defaultValue);
  // A key present with a null value is refused with a warning, unlike a missing key.
  if (!v->is_string()) {
    Refuse(key, *v, "is not a text");
    return std::string(defaultValue);
  }
  return v->get<std::string>();
}

const nlohmann::json& SdkSection::Raw(std::string_view key) const {
  // Static, so the reference stays valid after the call; a reference to a found value lasts only
  // as long as this section.
  static const nlohmann::json none;
  const nlohmann::json* v = Find(key);
  return v ? *v : none;
}

}  // namespace sdk
