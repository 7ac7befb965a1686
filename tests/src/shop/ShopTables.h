#pragma once

#include <map>
#include <string>

namespace shoptest {

// Small tables of our own for the shop's tests: a free entry whose table value is 30, an ad
// entry, a coin entry, two store entries (500 coins and 2 hints; 1000 coins), an offer and
// two piggy tiers.
inline std::map<std::string, std::string> TestTables() {
  return {
      {"Data/shop_data", R"([
  {"Order": 0, "Name": "Free", "TypePurchase": "Free", "BundleID": "free", "ResourceIDs": ["Coin"], "Values": [30], "Price": "Free"},
  {"Order": 1, "Name": "Ad", "TypePurchase": 2, "BundleID": "ad", "ResourceIDs": [0], "Values": [7], "Price": "Watch"},
  {"Order": 2, "Name": "Hints for coins", "TypePurchase": "Coin", "BundleID": "coin_hints", "ResourceIDs": ["Hint"], "Values": [3], "Price": "900"},
  {"Order": 3, "Name": "Pack", "TypePurchase": "USD", "TypeBundle": "Bundle", "BundleID": "test.pack", "ResourceIDs": ["Coin", "Hint"], "Values": [500, 2], "Price": "$1.99"},
  {"Order": 4, "Name": "Coins", "TypePurchase": "USD", "BundleID": "test.coins", "ResourceIDs": ["Coin"], "Values": [1000], "Price": "$0.99"}
])"},
      {"Data/offer_data", R"([
  {"Name": "Offer", "TypePurchase": "USD", "TypeBundle": "Offer", "BundleID": "test.offer", "ResourceIDs": ["Coin", "Undo"], "Values": [3000, 4], "Price": "$3.99", "ExpireDate": "01/31/2027 23:59:59"}
])"},
      {"Data/piggy_data", R"([
  {"Name": "Piggy", "TypePurchase": "USD", "BundleID": "test.piggy", "ResourceIDs": ["Coin"], "Values": [1500], "Price": "$1.99"},
  {"Name": "Piggy", "TypePurchase": "USD", "BundleID": "test.piggy_big", "ResourceIDs": ["Coin"], "Values": [6000], "Price": "$4.99"}
])"},
  };
}

}  // namespace shoptest
