#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/core/BunbleType.h"
#include "src/core/PurchaseType.h"
#include "src/core/ResourceID.h"

namespace Game {

// One shop entry, special offer or piggy-bank tier, as the shop tables write it. Values[i]
// is the amount of ResourceIDs[i]; for a piggy tier Values[0] is both the bank amount at
// which it breaks and the coins it pays. Price is the table's text until the store's
// localised price replaces it.
struct IAPData {
  int32_t Order = 0;
  std::string Name;
  PurchaseType TypePurchase = PurchaseType::Free;
  BunbleType TypeBundle = BunbleType::Normal;
  std::string BundleID;
  std::vector<ResourceID> ResourceIDs;
  std::vector<int32_t> Values;
  std::string Price;
  std::string Tag;
  // End of an offer, local time "MM/dd/yyyy HH:mm:ss"; empty for entries without one.
  std::string ExpireDate;
};

}  // namespace Game
