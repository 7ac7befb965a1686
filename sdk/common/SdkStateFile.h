#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sdk {

// A stand-in's state kept across runs in one JSON file of the data folder (the activated
// remote values, the scheduled notices). Writes go to a temporary file beside it that is then
// renamed over the old one, so a crash mid-write leaves the earlier state whole; a file found
// damaged is moved aside to "<file>.damaged", never deleted. Any thread; the caller keeps two
// writers of one file apart.
class SdkStateFile {
 public:
  // Writes `root` to `file`, making the folder when needed; false when it could not be
  // written (the old file, if any, is left as it was).
  static bool Write(const std::filesystem::path& file, const nlohmann::json& root);
  // Moves `file` aside and logs one error: "<sdk>: <file> <why>; moved to <aside>, <outcome>".
  static void MoveAside(const std::filesystem::path& file, std::string_view sdk,
                        std::string_view why, std::string_view outcome);
};

}  // namespace sdk
