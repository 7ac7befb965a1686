#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "src/core/ResourceID.h"
#include "src/flow/rules/ResourceConfig.h"

namespace Game {

// The resource records by ID. Loaded once at start-up from the game data
// ("Data/resource_configs": a JSON array of objects with every field of ResourceConfig,
// ID written as the member's name, "Hint"); fixed afterwards. When two records carry the
// same ID the first one wins. Main thread only.
class ResourceConfigs {
 public:
  static constexpr std::string_view ResourcePath = "Data/resource_configs";

  ResourceConfigs() = default;
  // The records in list order; a later record with an ID already seen is left out.
  explicit ResourceConfigs(const std::vector<ResourceConfig>& records);

  // The records of a data text. Text that is not a JSON array, an entry that is not an
  // object, a missing field or one of the wrong type, an ID that names no resource (or
  // None), or a negative level, count or price is an error naming `source` and the entry
  // (its position from 0, and its ID when known).
  static engine::Result<ResourceConfigs> Parse(std::string_view text, std::string_view source);
  // Parse of the shipped file at ResourcePath.
  static engine::Result<ResourceConfigs> Load();

  // The record of `id`, or null.
  const ResourceConfig* Find(ResourceID id) const;
  // The record of `id`. Without one (the data lacks a booster) the answer is a stand-in
  // that keeps the game going without giving anything away: named after the member, no
  // icon, a stock of 0, unlocked at no level and priced at the largest int, so it is
  // never offered; the first ask for each missing ID logs an error.
  const ResourceConfig& Get(ResourceID id) const;

  size_t Count() const { return _configs.size(); }

 private:
  std::map<ResourceID, ResourceConfig> _configs;
  // Stand-ins handed out so far; std::map keeps the references Get returns valid.
  mutable std::map<ResourceID, ResourceConfig> _missing;
};

}  // namespace Game
