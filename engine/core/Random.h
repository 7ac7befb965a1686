#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one process-wide random source of the game. Seed it in tests for repeatable runs.
// Main thread only.
class Random {
 public:
  static void Seed(uint32_t seed);
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  static float Value();
  static std::mt19937& Engine();
};

}  // namespace engine
