#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// What the SDK stand-ins were asked and what they answered, as JSON lines: one object per
// line, written whole and flushed at once, so a crash keeps every finished record:
//
//   {"time":"2026-12-25T08:45:03.120Z","seq":4,"sdk":"remote_config","record":"fetch",
//    "data":{"cache_expiration_s":3600}}
//
// "time" is the engine clock's UTC time; "seq" counts records from 1 per log. When the file
// would pass its size cap it moves to <file>.1 (replacing an older one) and a new file
// starts, so the two files hold at most twice the cap (a single record larger than the cap
// still goes whole into a file of its own). A file that cannot be opened is
// said once in the engine log; records are then kept in memory only. The latest records
// stay readable in memory (Recent), for tests and debugging. Any thread.
class SdkLog {
 public:
  static constexpr const char* kFileName = "sdk_log.jsonl";
  static constexpr size_t kDefaultMaxBytes = 1024 * 1024;
  static constexpr size_t kRecentKept = 512;

  // Memory only.
  SdkLog() = default;
  // Appends to `file`, creating its folder when missing.
  explicit SdkLog(std::filesystem::path file, size_t maxBytes = kDefaultMaxBytes);
  ~SdkLog();
  SdkLog(const SdkLog&) = delete;
  SdkLog& operator=(const SdkLog&) = delete;

  void Write(std::string_view sdk, std::string_view record,
             nlohmann::json data = nlohmann::json::object());

  // The latest records (at most kRecentKept), oldest first.
  std::vector<nlohmann::json> Recent() const;
  // The latest records of one stand-in with the given record name ("" for every name).
  std::vector<nlohmann::json> Recent(std::string_view sdk, std::string_view record) const;
  const std::filesystem::path& File() const { return _file; }

 private:
  void OpenLocked();
  void RotateLocked();

  mutable std::mutex _mutex;
  std::filesystem::path _file;
  size_t _maxBytes = kDefaultMaxBytes;
  std::FILE* _out = nullptr;
  size_t _size = 0;
  bool _failed = false;
  uint64_t _seq = 0;
  std::deque<nlohmann::json> _recent;
};

}  // namespace sdk
