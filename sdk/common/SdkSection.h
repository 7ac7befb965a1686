#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sdk {

// The settings of one SDK stand-in: one object of sdk_settings.json. Every reader names its
// default and, for numbers, the range the setting means; a value of the wrong type or out
// of range is logged as a warning naming the section and key, and the default is used.
// A missing key is the default, silently. Copyable; any thread.
class SdkSection {
 public:
  SdkSection() = default;
  SdkSection(std::string name, nlohmann::json values);

  const std::string& Name() const { return _name; }
  bool Has(std::string_view key) const;

  double Number(std::string_view key, double defaultValue, double min, double max) const;
  int64_t Integer(std::string_view key, int64_t defaultValue, int64_t min, int64_t max) const;
  bool Flag(std::string_view key, bool defaultValue) const;
  std::string Text(std::string_view key, std::string_view defaultValue) const;
  // The value as it stands (null when missing), for settings with a shape of their own.
  const nlohmann::json& Raw(std::string_view key) const;

 private:
  const nlohmann::json* Find(std::string_view key) const;
  void Refuse(std::string_view key, const nlohmann::json& value, std::string_view why) const;

  std::string _name;
  nlohmann::json _values = nlohmann::json::object();
};

}  // namespace sdk
