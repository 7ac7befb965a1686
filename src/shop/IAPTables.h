#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

#include "src/core/IAPData.h"

namespace Game {

// Reads the shop tables ("Data/shop_data", "Data/offer_data", "Data/piggy_data"): a JSON
// array of objects with the keys of IAPData; PurchaseType, BunbleType and ResourceID values
// are written as numbers or as member names. Bad data never stops the shop: an entry that
// does not read (a wrong type, an unknown resource or purchase type, a resource twice in one
// entry, Values not matching ResourceIDs) is logged as an error naming the table and the
// entry, and left out; a table that is missing or not an array is logged and read as empty.
class IAPTables {
 public:
  static std::vector<IAPData> Parse(std::string_view table, std::string_view text);
  // Reads a table's text by resource path; the engine's text assets unless a test says else.
  using Reader = std::function<engine::Result<std::string>(std::string_view resourcePath)>;
  // Reads the table at `resourcePath` (with `reader`, or the text assets when empty) and
  // parses it.
  static std::vector<IAPData> Load(std::string_view resourcePath, const Reader& reader = {});
};

}  // namespace Game
