#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace play_bench {

// Per-frame times in nanoseconds, reported as counters in microseconds: median, p90, p99
// and max (nearest rank), with `prefix` before each name ("cpu_p50_us").
class FrameTimes {
 public:
  void Add(int64_t nanos) { _samples.push_back(nanos); }
  size_t Count() const { return _samples.size(); }
  int64_t Last() const { return _samples.empty() ? 0 : _samples.back(); }
  int64_t Sum() const {
    int64_t s = 0;
    for (int64_t v : _samples) s += v;
    return s;
  }

  // The sample at `q` (0..1) of the sorted samples, nearest rank.
  double QuantileMicros(double q) const {
    if (_samples.empty()) return 0;
    std::vector<int64_t> sorted = _samples;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return static_cast<double>(sorted[std::min(rank, sorted.size() - 1)]) / 1000.0;
  }

  void Report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "_p50_us"] = QuantileMicros(0.5);
    state.counters[prefix + "_p90_us"] = QuantileMicros(0.9);
    state.counters[prefix + "_p99_us"] = QuantileMicros(0.99);
    state.counters[prefix + "_max_us"] = QuantileMicros(1.0);
  }

 private:
  std::vector<int64_t> _samples;
};

}  // namespace play_bench
