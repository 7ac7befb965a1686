/*
 * Reads the level generation table into records, checking every entry in full before it is added.
 * The first bad entry fails the whole table, so callers get either all entries or an error.
 */
#include "src/levels/LevelGenerateData.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "src/levels/JsonRead.h"

namespace Game {

engine::Result<std::vector<LevelGenerateData>> LevelGenerateData::ParseTable(
    std::string_view text, std::string_view source) {
  using R = engine::Result<std::vector<LevelGenerateData>>;
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded())
    return R::Fail(fmt::format("{}: generation table is not valid JSON", source));
  if (!json.is_array() || json.empty())
    return R::Fail(fmt::format("{}: generation table is not a non-empty JSON array", source));

  std::vector<LevelGenerateData> out;
  for (size_t i = 0; i < json.size(); ++i) {
    const auto& item = json[i];
    // Builds the error for one key of the current entry, for example: entry 2: "Range" needs an
    // array of two integers.
    auto bad = [&](std::string_view key, std::string_view what) {
      return R::Fail(fmt::format("{}: entry {}: \"{}\" {}", source, i, key, what));
    };
    if (!item.is_object()) return R::Fail(fmt::format("{}: entry {} is not an object", source, i));
    LevelGenerateData entry;
    // contains() has to come first: `item` is const, and operator[] on a const object must not be
    // given a missing key.
    auto level = item.contains("Level") ? JsonRead::Int(item["Level"]) : std::nullopt;
    if (!level) return bad("Level", "is missing or not an integer");
    entry.Level = *level;
    auto percentNew =
        item.contains("PercentNew") ? JsonRead::Percent(item["PercentNew"]) : std::nullopt;
    // Both ends are allowed and fractions pass, so 0, 12.5 and 100 are fine, whereas a Level of
    // 12.5 is refused.
    if (!percentNew) return bad("PercentNew", "is missing or not a number from 0 to 100");
    entry.PercentNew = *percentNew;
    auto delta =
        item.contains("PercentDelta") ? JsonRead::PercentChange(item["PercentDelta"]) : std::nullopt;
    if (!delta) return bad("PercentDelta", "is missing or not a number from -100 to 100");
    entry.PercentDelta = *delta;
    // Both bounds are needed to draw from a range.
    auto range = item.contains("Range") ? JsonRead::IntArray(item["Range"]) : std::nullopt;
    // [5] fails and [5, 8] passes. [5, 8, 9] passes too and keeps its third element. The order of
    // the two bounds is not checked here.
    if (!range || range->size() < 2) return bad("Range", "needs an array of two integers");
    entry.Range = std::move(*range);
    auto duration = item.contains("Duration") ? JsonRead::IntArray(item["Duration"]) : std::nullopt;
    if (!duration || duration->size() < 2) return bad("Duration", "needs an array of two integers");
    entry.Duration = std::move(*duration);
    // Entries keep the table's order, which matters because an entry's lower level limit comes
    // from the one before it.
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace Game
