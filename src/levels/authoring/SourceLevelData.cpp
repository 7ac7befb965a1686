/*
 * Reads the source level list into a map keyed by level number, so the export can look up each
 * number and notice gaps; the first bad key or value ends the parse with an error.
 */
#include "src/levels/authoring/SourceLevelData.h"

#include <fmt/format.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "src/levels/JsonRead.h"

namespace Game {

engine::Result<std::map<int32_t, SourceLevelData>> SourceLevelData::ParseList(
    std::string_view text, std::string_view source) {
  using R = engine::Result<std::map<int32_t, SourceLevelData>>;
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded())
    return R::Fail(fmt::format("{}: source level list is not valid JSON", source));
  if (!json.is_object())
    return R::Fail(fmt::format("{}: source level list is not a JSON object", source));

  std::map<int32_t, SourceLevelData> out;
  for (const auto& [key, value] : json.items()) {
    int32_t number = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
    // from_chars stops at the first character that is not part of the number, so the end test
    // refuses a key such as "12a"; ec covers empty and out-of-range keys.
    if (ec != std::errc() || end != key.data() + key.size())
      return R::Fail(fmt::format("{}: key \"{}\" is not a level number", source, key));
    if (!value.is_object() || !value.contains("Models") || !value["Models"].is_array())
      return R::Fail(
          fmt::format("{}: level \"{}\": \"Models\" is missing or not an array", source, key));
    auto time = value.contains("Time") ? JsonRead::Int(value["Time"]) : std::nullopt;
    if (!time)
      return R::Fail(
          fmt::format("{}: level \"{}\": \"Time\" is missing or not an integer", source, key));
    // The array's length is kept, not its contents. Keys "7" and "07" both give 7, and the one
    // visited later replaces the other.
    out[number] = {static_cast<int32_t>(value["Models"].size()), *time};
  }
  return out;
}

}  // namespace Game
