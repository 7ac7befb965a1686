#pragma once

#include <cstdint>

namespace Game {

// How a shop entry is paid: free, with coins, by watching a rewarded ad, or with real
// money through the platform store (USD).
enum class PurchaseType : int32_t { Free = 0, Coin = 1, Ads = 2, USD = 3 };

}  // namespace Game
