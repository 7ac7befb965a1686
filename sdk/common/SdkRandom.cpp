#include "sdk/common/SdkRandom.h"

namespace sdk {
namespace {

// FNV-1a: the same stream for the same name on every platform and run.
uint64_t NameHash(std::string_view name) {
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

SdkRandom::SdkRandom(uint32_t seed, std::string_view streamName)
    : _engine(NameHash(streamName) ^ (static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull)) {}

bool SdkRandom::Chance(double p) {
  if (!(p > 0)) return false;
  if (p >= 1) return true;
  std::lock_guard lock(_mutex);
  return std::uniform_real_distribution<double>(0.0, 1.0)(_engine) < p;
}

int64_t SdkRandom::Between(int64_t min, int64_t max) {
  if (max <= min) return min;
  std::lock_guard lock(_mutex);
  return std::uniform_int_distribution<int64_t>(min, max)(_engine);
}

}  // namespace sdk
