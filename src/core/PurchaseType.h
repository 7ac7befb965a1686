#pragma once

#include <cstdint>
#include <span>

#include "engine/core/EnumNames.h"

namespace Game {

// How a shop entry is paid: free, with coins, by watching a rewarded ad, or with real
// money through the platform store (USD).
enum class PurchaseType : int32_t { Free = 0, Coin = 1, Ads = 2, USD = 3 };

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr engine::EnumName kPurchaseTypeNames[] = {
    {"Free", 0}, {"Coin", 1}, {"Ads", 2}, {"USD", 3}};
constexpr std::span<const engine::EnumName> EnumNames(PurchaseType) {
  return kPurchaseTypeNames;
}

}  // namespace Game
