/*
 * Replaces a JSON state file by way of a temporary neighbour, and sets a damaged one aside under a
 * new name. Failures come back as a result or a log line, not as filesystem exceptions.
 */
#include "sdk/common/SdkStateFile.h"

#include <cstdio>
#include <system_error>

#include "engine/core/Log.h"

namespace sdk {

bool SdkStateFile::Write(const std::filesystem::path& file, const nlohmann::json& root) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".tmp";
  const std::string text = root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::FILE* out = std::fopen(temp.c_str(), "we");
  bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Buffered bytes may reach the disk only at the close, so a failing fclose also counts as a
  // failed write.
  if (out && std::fclose(out) != 0) written = false;
  if (written) std::filesystem::rename(temp, file, ec);
  // After a complete write, ec holds the rename's result, which has replaced any error from
  // create_directories.
  if (written && !ec) return true;
  std::filesystem::remove(temp, ec);
  return false;
}

void SdkStateFile::MoveAside(const std::filesystem::path& file, std::string_view sdk,
                             std::string_view why, std::string_view outcome) {
  std::filesystem::path aside = file;
  aside += ".damaged";
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  engine::Log::Error("{}: {} {}; moved to {}, {}", sdk, file.string(), why,
                     ec ? std::string("(could not be moved)") : aside.string(), outcome);
}

}  // namespace sdk
