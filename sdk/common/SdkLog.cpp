/*
 * Writes each record as a JSON line to an appended file and keeps the newest ones in memory. Write
 * builds the record, then takes the mutex to number it, rotate the file if needed, append and
 * flush the line, and store the record in the recent list. That mutex covers the file handle, its
 * size, the counter and the list; the methods ending in Locked expect it to be held.
 */
#include "sdk/common/SdkLog.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace sdk {
namespace {

std::string UtcText(engine::TimePoint t) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Rounds down for times before 1970: -1 ms gives second -1 and 999 millis, where plain division
  // would give second 0.
  auto secs = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  int millis = static_cast<int>(((ms % 1000) + 1000) % 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

}  // namespace

SdkLog::SdkLog(std::filesystem::path file, size_t maxBytes)
    : _file(std::move(file)), _maxBytes(maxBytes) {
  std::lock_guard lock(_mutex);
  OpenLocked();
}

SdkLog::~SdkLog() {
  if (_out) std::fclose(_out);
}

void SdkLog::OpenLocked() {
  std::error_code ec;
  if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
  _out = std::fopen(_file.c_str(), "ae");
  if (!_out) {
    if (!_failed)
      engine::Log::Error("sdk log: cannot write {} ({}); records stay in memory only",
                         _file.string(), std::strerror(errno));
    _failed = true;
    return;
  }
  // Append mode need not start with the position at the end, so the seek makes ftell report the
  // size of what an earlier run left.
  std::fseek(_out, 0, SEEK_END);
  long at = std::ftell(_out);
  _size = at > 0 ? static_cast<size_t>(at) : 0;
}

void SdkLog::RotateLocked() {
  std::fclose(_out);
  _out = nullptr;
  std::error_code ec;
  std::filesystem::path older = _file;
  older += ".1";
  std::filesystem::rename(_file, older, ec);
  if (ec) {
    // Without the move the file would only grow; start it afresh instead.
    engine::Log::Warning("sdk log: cannot move {} aside ({}); it starts afresh", _file.string(),
                         ec.message());
    std::filesystem::remove(_file, ec);
  }
  OpenLocked();
}

void SdkLog::Write(std::string_view sdk, std::string_view record, nlohmann::json data) {
  nlohmann::json line = nlohmann::json::object();
  line["time"] = UtcText(engine::Clock::UtcNow());
  line["sdk"] = sdk;
  line["record"] = record;
  line["data"] = std::move(data);

  std::lock_guard lock(_mutex);
  // Numbered under the lock so that seq follows the order of lines in the file; the time was taken
  // before it and may not.
  line["seq"] = ++_seq;
  // Text from outside (fetched values, file names) may not be valid UTF-8; it is written
  // with replacement characters rather than dropped.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  if (_out) {
    // With a cap of 1000, 900 bytes plus 150 rotates and 850 plus 150 does not. An empty file is
    // not rotated, whatever the record's size.
    if (_size > 0 && _size + text.size() > _maxBytes) RotateLocked();
    // Checked again because rotation closes the file and may fail to reopen it.
    if (_out) {
      std::fwrite(text.data(), 1, text.size(), _out);
      std::fflush(_out);
      _size += text.size();
    }
  }
  _recent.push_back(std::move(line));
  if (_recent.size() > kRecentKept) _recent.pop_front();
}

std::vector<nlohmann::json> SdkLog::Recent() const {
  std::lock_guard lock(_mutex);
  return {_recent.begin(), _recent.end()};
}

std::vector<nlohmann::json> SdkLog::Recent(std::string_view sdk, std::string_view record) const {
  std::lock_guard lock(_mutex);
  std::vector<nlohmann::json> out;
  for (const auto& r : _recent)
    if (r.at("sdk").get_ref<const std::string&>() == sdk &&
        (record.empty() || r.at("record").get_ref<const std::string&>() == record))
      out.push_back(r);
  return out;
}

}  // namespace sdk
