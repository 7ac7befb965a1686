/*
 * Times a preferences store on disk: a batch of mixed reads, and repeated saves of a few changed
 * keys. Each benchmark fills a store in its own temporary folder and saves it once before its
 * timed loop, so set-up stays out of the measurement. The folder object is declared before the
 * store, so the store is destroyed first and the folder removed after it.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/prefs/Preferences.h"

namespace {

// A preferences file in a fresh temporary folder, removed afterwards.
class TempPrefsFile {
 public:
  TempPrefsFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-bench-XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's, so it needs the string's own writable
    // buffer.
    char* made = mkdtemp(pattern.data());
    _dir = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
  }
  ~TempPrefsFile() {
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
  }
  std::filesystem::path File() const { return _dir / "prefs.sqlite"; }

 private:
  std::filesystem::path _dir;
};

std::vector<std::string> Keys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("KEY_BENCH_" + std::to_string(i));
  return keys;
}

// 10,000 reads of saved int, float and string keys.
void BM_PrefsReads(benchmark::State& state) {
  TempPrefsFile temp;
  engine::Preferences prefs(temp.File());
  auto keys = Keys(300);
  for (size_t i = 0; i < keys.size(); ++i) {
    prefs.SetInt(keys[i] + "_I", static_cast<int>(i));
    prefs.SetFloat(keys[i] + "_F", static_cast<float>(i));
    prefs.SetString(keys[i] + "_S", "value");
  }
  if (!prefs.Save()) {
    state.SkipWithError("the preferences file cannot be written");
    return;
  }
  std::vector<std::string> names;
  // Suffix order matches the switch below, and 900 names divide by 3, so wrapping keeps type and
  // key together: i = 901 reads names[1], KEY_BENCH_0_F, as a float.
  for (const auto& k : keys)
    for (const char* suffix : {"_I", "_F", "_S"}) names.push_back(k + suffix);
  for (auto _ : state) {
    long sum = 0;
    for (int i = 0; i < 10000; ++i) {
      const std::string& key = names[static_cast<size_t>(i) % names.size()];
      switch (i % 3) {
        case 0:
          sum += prefs.GetInt(key, -1);
          break;
        case 1:
          sum += static_cast<long>(prefs.GetFloat(key, -1));
          break;
        default:
          sum += static_cast<long>(prefs.GetString(key).size());
          break;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["reads"] = 10000;
}
// The time reported is for a whole batch: 50 us would mean 5 ns a read.
BENCHMARK(BM_PrefsReads)->Unit(benchmark::kMicrosecond);

// Changing 50 keys of a store of 1,000 and saving them (one transaction on disk).
void BM_PrefsSaveFiftyChanges(benchmark::State& state) {
  TempPrefsFile temp;
  engine::Preferences prefs(temp.File());
  auto keys = Keys(1000);
  for (size_t i = 0; i < keys.size(); ++i) prefs.SetInt(keys[i], static_cast<int>(i));
  if (!prefs.Save()) {
    state.SkipWithError("the preferences file cannot be written");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    ++round;
    // Round 1 writes keys 50 to 99 and round 20 wraps to 0 to 49, so a block returns after 20
    // rounds with a value 20 higher.
    for (int i = 0; i < 50; ++i)
      prefs.SetInt(keys[static_cast<size_t>((round * 50 + i) % 1000)], round);
    auto status = prefs.Save();
    if (!status.Ok()) state.SkipWithError(status.ErrorMessage().c_str());
  }
  state.counters["keys/save"] = 50;
}
BENCHMARK(BM_PrefsSaveFiftyChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
