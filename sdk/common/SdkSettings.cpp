/*
 * Turns one JSON object into the settings that the SDK classes read in their constructors.
 * LoadFrom vets the file and hands its object to the constructor, which stores it and takes the
 * seed; Section then cuts out one named part.
 */
#include "sdk/common/SdkSettings.h"

#include <system_error>

#include "engine/core/FileRead.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace sdk {

SdkSettings::SdkSettings(nlohmann::json root) {
  if (!root.is_object()) {
    if (!root.is_null())
      engine::Log::Error("sdk settings: not a JSON object; the defaults are used");
    return;
  }
  // _root is replaced only by an object, so Section can search it without checking its type.
  _root = std::move(root);
  SdkSection top("sdk settings", _root);
  _seed = static_cast<uint32_t>(top.Integer("seed", 1, 0, UINT32_MAX));
}

SdkSettings SdkSettings::LoadFrom(const std::filesystem::path& dataFolder) {
  const std::filesystem::path file = dataFolder / kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return SdkSettings();
  auto text = engine::ReadTextFile(file, kMaxFileBytes);
  if (!text) {
    engine::Log::Error("sdk settings: {}; the defaults are used", text.ErrorMessage());
    return SdkSettings();
  }
  // Depth is measured on the raw text, before the parser meets the nesting.
  if (engine::JsonNestingDepth(*text) > engine::MaxJsonDepth) {
    engine::Log::Error("sdk settings: {} nests too deeply; the defaults are used", file.string());
    return SdkSettings();
  }
  nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
  // Checked here so the error can name the file, and because the constructor accepts a null
  // without logging.
  if (root.is_discarded() || !root.is_object()) {
    engine::Log::Error("sdk settings: {} is not a JSON object; the defaults are used",
                       file.string());
    return SdkSettings();
  }
  return SdkSettings(std::move(root));
}

SdkSection SdkSettings::Section(std::string_view name) const {
  auto it = _root.find(name);
  return SdkSection(std::string(name), it == _root.end() ? nlohmann::json() : *it);
}

}  // namespace sdk
