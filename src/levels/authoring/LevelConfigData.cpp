/*
 * Turns the level-mix JSON into a list of checked entries. Each array element is read key by key,
 * and the first bad value ends the whole call with an error, so a caller gets either the complete
 * table or none of it.
 */
#include "src/levels/authoring/LevelConfigData.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "src/levels/JsonRead.h"

namespace Game {

engine::Result<std::vector<LevelConfigData>> LevelConfigData::ParseList(std::string_view text,
                                                                        std::string_view source) {
  using R = engine::Result<std::vector<LevelConfigData>>;
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // tested next.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return R::Fail(fmt::format("{}: level mix is not valid JSON", source));
  // LevelImporter reads the first entry without a size check of its own, so an empty table has to
  // be refused here.
  if (!json.is_array() || json.empty())
    return R::Fail(fmt::format("{}: level mix is not a non-empty JSON array", source));

  std::vector<LevelConfigData> out;
  for (size_t i = 0; i < json.size(); ++i) {
    const auto& item = json[i];
    auto bad = [&](std::string_view key,
                   std::string_view what = "is missing or of the wrong type") {
      return R::Fail(fmt::format("{}: entry {}: \"{}\" {}", source, i, key, what));
    };
    if (!item.is_object()) return R::Fail(fmt::format("{}: entry {} is not an object", source, i));
    LevelConfigData entry;
    // The contains test has to come first: the JSON is const, and operator[] on a const object
    // must not be given a missing key.
    auto level = item.contains("Level") ? JsonRead::Int(item["Level"]) : std::nullopt;
    if (!level) return bad("Level");
    entry.Level = *level;
    auto percentNew =
        item.contains("PercentNew") ? JsonRead::Percent(item["PercentNew"]) : std::nullopt;
    if (!percentNew) return bad("PercentNew", "is missing or not a number from 0 to 100");
    entry.PercentNew = *percentNew;
    auto delta =
        item.contains("PercentDelta") ? JsonRead::PercentChange(item["PercentDelta"]) : std::nullopt;
    if (!delta) return bad("PercentDelta", "is missing or not a number from -100 to 100");
    entry.PercentDelta = *delta;
    if (!item.contains("Groups") || !item["Groups"].is_array() || item["Groups"].empty())
      return bad("Groups");
    // An error inside a group names the entry's index but not the group's position.
    for (const auto& g : item["Groups"]) {
      if (!g.is_object() || !g.contains("Group") || !g["Group"].is_string())
        return bad("Groups.Group");
      auto percent = g.contains("Percent") ? JsonRead::Percent(g["Percent"]) : std::nullopt;
      if (!percent) return bad("Groups.Percent", "is missing or not a number from 0 to 100");
      entry.Groups.push_back({g["Group"].get<std::string>(), *percent});
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace Game
