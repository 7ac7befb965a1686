#include "src/flow/rules/ResourceConfigs.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace Game {
namespace {

using Parsed = engine::Result<ResourceConfigs>;

// The JSON parser stores a non-negative whole number as unsigned and one with a minus sign as
// signed, so each kind is range-checked in its own type before narrowing. 2147483647 passes;
// 2147483648, -1 and 3.0 give nullopt, the last because it is stored as a float.
std::optional<int32_t> NonNegativeInt(const nlohmann::json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    if (v > uint64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  const auto v = value.get<int64_t>();
  if (v < 0 || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace

ResourceConfigs::ResourceConfigs(const std::vector<ResourceConfig>& records) {
  for (const ResourceConfig& record : records) {
    if (!_configs.emplace(record.ID, record).second)
      engine::Log::Warning("Resource configs: a second record of {} is left out; the first counts",
                           ToString(record.ID));
  }
}

engine::Result<ResourceConfigs> ResourceConfigs::Parse(std::string_view text,
                                                       std::string_view source) {
  // With exceptions turned off the parser returns a discarded value for bad text, which becomes an
  // ordinary error below.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return Parsed::Fail(fmt::format("{}: not valid JSON", source));
  if (!json.is_array())
    return Parsed::Fail(fmt::format("{}: not a JSON array of resource records", source));

  std::vector<ResourceConfig> records;
  for (size_t i = 0; i < json.size(); ++i) {
    const nlohmann::json& entry = json[i];
    // Starts each message about this entry; the resource's name is added once the ID is known, as
    // in "entry 2 (Hint)".
    std::string where = fmt::format("{}: entry {}", source, i);
    if (!entry.is_object()) return Parsed::Fail(fmt::format("{}: not a JSON object", where));

    // Only the names asked for are looked up, so extra keys in an entry pass without an error.
    auto field = [&](const char* key) -> const nlohmann::json* {
      auto it = entry.find(key);
      return it == entry.end() ? nullptr : &*it;
    };
    ResourceConfig record;
    const nlohmann::json* id = field("ID");
    if (!id) return Parsed::Fail(fmt::format("{}: \"ID\" is missing", where));
    if (!id->is_string())
      return Parsed::Fail(fmt::format("{}: \"ID\" is not a resource name", where));
    record.ID = ResourceIDFromName(id->get<std::string>());
    if (record.ID == ResourceID::None)
      return Parsed::Fail(
          fmt::format("{}: \"ID\" \"{}\" names no resource (Coin, Hint, Time, Undo)", where,
                      id->get<std::string>()));
    where += fmt::format(" ({})", ToString(record.ID));

    for (auto [key, out] :
         {std::pair{"Name", &record.Name}, std::pair{"Description", &record.Description},
          std::pair{"Sprite", &record.Sprite}}) {
      const nlohmann::json* value = field(key);
      if (!value) return Parsed::Fail(fmt::format("{}: \"{}\" is missing", where, key));
      if (!value->is_string())
        return Parsed::Fail(fmt::format("{}: \"{}\" is not a string", where, key));
      *out = value->get<std::string>();
    }
    // Description and Sprite may be empty strings; only Name must have text.
    if (record.Name.empty()) return Parsed::Fail(fmt::format("{}: \"Name\" is empty", where));

    for (auto [key, out] : {std::pair{"LevelUnlock", &record.LevelUnlock},
                            std::pair{"DefaultValue", &record.DefaultValue},
                            std::pair{"BasePrice", &record.BasePrice}}) {
      const nlohmann::json* value = field(key);
      if (!value) return Parsed::Fail(fmt::format("{}: \"{}\" is missing", where, key));
      auto number = NonNegativeInt(*value);
      if (!number)
        return Parsed::Fail(
            fmt::format("{}: \"{}\" is not a whole number from 0 to 2147483647", where, key));
      *out = *number;
    }
    records.push_back(std::move(record));
  }
  return ResourceConfigs(records);
}

engine::Result<ResourceConfigs> ResourceConfigs::Load() {
  auto text = engine::Resources::LoadText(ResourcePath);
  if (!text) return Parsed::Fail(text.ErrorMessage());
  return Parse(*text, ResourcePath);
}

const ResourceConfig* ResourceConfigs::Find(ResourceID id) const {
  auto it = _configs.find(id);
  return it == _configs.end() ? nullptr : &it->second;
}

const ResourceConfig& ResourceConfigs::Get(ResourceID id) const {
  if (const ResourceConfig* found = Find(id)) return *found;
  // try_emplace adds only on the first ask for an ID, so the fill and the error log happen once
  // and later asks return the same entry. With LevelUnlock at the largest int, a level below that
  // never reaches it.
  auto [it, added] = _missing.try_emplace(id);
  if (added) {
    ResourceConfig& standIn = it->second;
    standIn.ID = id;
    standIn.Name = std::string(ToString(id));
    standIn.LevelUnlock = std::numeric_limits<int32_t>::max();
    standIn.DefaultValue = 0;
    standIn.BasePrice = std::numeric_limits<int32_t>::max();
    engine::Log::Error(
        "Resource configs: no record of {}; it counts 0, costs the most and never unlocks",
        ToString(id));
  }
  return it->second;
}

}  // namespace Game
