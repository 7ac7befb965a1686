#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "sdk/common/SdkSection.h"

namespace sdk {

// The settings of every SDK stand-in, from one JSON file in the data folder
// (sdk_settings.json) or handed over by a test:
//
//   { "seed": 7,
//     "firebase_app": { "ready_after_ms": 300 },
//     "firebase_remote_config": { "source": "file", "fetch_latency_ms": [50, 400] } }
//
// "seed" makes every stand-in's random choices repeatable (default 1). A missing file means
// the defaults everywhere; a file that cannot be read or is not a JSON object is logged as
// an error naming it, and the defaults are used. Copyable; read-only after construction.
class SdkSettings {
 public:
  static constexpr const char* kFileName = "sdk_settings.json";
  // Larger files are refused rather than read.
  static constexpr size_t kMaxFileBytes = 256 * 1024;

  // The defaults everywhere.
  SdkSettings() = default;
  // Settings given whole, as tests do; anything but an object is logged and gives defaults.
  explicit SdkSettings(nlohmann::json root);
  // Reads `dataFolder`/sdk_settings.json.
  static SdkSettings LoadFrom(const std::filesystem::path& dataFolder);

  uint32_t Seed() const { return _seed; }
  // The object named `name` (empty when missing).
  SdkSection Section(std::string_view name) const;

 private:
  nlohmann::json _root = nlohmann::json::object();
  uint32_t _seed = 1;
};

}  // namespace sdk
