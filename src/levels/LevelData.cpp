/*
 * Converts a level record to JSON text and back. Writing puts out all three keys, while reading
 * lets each be absent but rejects a present key of the wrong type.
 */
#include "src/levels/LevelData.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "src/levels/JsonRead.h"

namespace Game {

// Strings in Board must be valid UTF-8, or dump() throws.
std::string LevelData::ToJson() const {
  // ordered_json keeps the keys in the order written.
  nlohmann::ordered_json json;
  json["Index"] = Index;
  json["Board"] = Board;
  json["Duration"] = Duration;
  return json.dump();
}

engine::Result<LevelData> LevelData::FromJson(std::string_view text, std::string_view source) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded())
    return engine::Result<LevelData>::Fail(fmt::format("{}: level text is not valid JSON", source));
  if (!json.is_object())
    return engine::Result<LevelData>::Fail(
        fmt::format("{}: level text is not a JSON object", source));

  // Starts from the defaults, so {"Duration": -1} gives Index 0, an empty Board and a tutorial
  // level. Unknown keys are ignored.
  LevelData level;
  // An absent key and a null one differ: without "Index" the default stays, while "Index": null is
  // an error.
  if (auto it = json.find("Index"); it != json.end()) {
    auto v = JsonRead::Int(*it);
    if (!v)
      return engine::Result<LevelData>::Fail(
          fmt::format("{}: \"Index\" is not a 32-bit integer", source));
    level.Index = *v;
  }
  if (auto it = json.find("Board"); it != json.end()) {
    auto v = JsonRead::StringArray(*it);
    if (!v)
      return engine::Result<LevelData>::Fail(
          fmt::format("{}: \"Board\" is not an array of strings", source));
    level.Board = std::move(*v);
  }
  // The whole 32-bit range is accepted, since zero and negative durations have meanings of their
  // own.
  if (auto it = json.find("Duration"); it != json.end()) {
    auto v = JsonRead::Int(*it);
    if (!v)
      return engine::Result<LevelData>::Fail(
          fmt::format("{}: \"Duration\" is not a 32-bit integer", source));
    level.Duration = *v;
  }
  return level;
}

}  // namespace Game
