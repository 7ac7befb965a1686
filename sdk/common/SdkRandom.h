#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <string_view>

namespace sdk {

// The random choices of one SDK stand-in (latencies, failures, fill), repeatable under the
// settings' seed: each stand-in draws from its own stream, seeded by the seed and its name,
// so adding draws to one stand-in changes no other. Any thread.
class SdkRandom {
 public:
  SdkRandom(uint32_t seed, std::string_view streamName);

  // True with probability `p` (0 never draws true, 1 always does).
  bool Chance(double p);
  // A whole number in [min, max]; min when max <= min.
  int64_t Between(int64_t min, int64_t max);

 private:
  std::mutex _mutex;
  std::mt19937_64 _engine;
};

}  // namespace sdk
