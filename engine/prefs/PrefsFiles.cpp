/*
 * Gives a SQLite database and its companion files new names as one set, without overwriting
 * anything already there. MoveAside picks a target name for which neither database nor companion
 * exists, then passes each file to MoveNoReplace, which tries three ways of renaming in turn. The
 * existence checks only choose names; a name taken in between is caught by the move itself where
 * the file system supports that.
 */
#include "engine/prefs/PrefsFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <fmt/format.h>

namespace engine {
namespace {

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += std::string(suffix);
  return result;
}

// Does not follow symbolic links, so a dangling link counts as a taken name. A lookup that fails
// for another reason, such as a denied folder, also counts as existing.
bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

bool PrefsFiles::AnyExists(const std::filesystem::path& file) {
  if (Exists(file)) return true;
  for (std::string_view suffix : CompanionSuffixes) {
    if (Exists(WithSuffix(file, suffix))) return true;
  }
  return false;
}

std::error_code PrefsFiles::MoveNoReplace(const std::filesystem::path& from,
                                          const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // Only these two codes mean the flag or the call is unsupported. Others, EEXIST among them, go
  // back unchanged, and the generic category lets callers compare them with std::errc.
  if (errno != EINVAL && errno != ENOSYS) return {errno, std::generic_category()};
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing name too.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return {};
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) return {errno, std::generic_category()};
  // No hard links either (FAT and the like): look, then rename.
  if (Exists(to)) return std::make_error_code(std::errc::file_exists);
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return ec;
}

Result<std::filesystem::path> PrefsFiles::MoveAside(const std::filesystem::path& file,
                                                    std::string_view label,
                                                    std::string_view stamp) {
  const std::string base = fmt::format("{}.{}-{}", file.string(), label, stamp);
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    const std::filesystem::path target = attempt == 1 ? base : fmt::format("{}-{}", base, attempt);
    // A lone "-wal" under the new name rules it out too, since SQLite would pair it with the moved
    // database.
    if (AnyExists(target)) continue;
    // The database first: once it has moved, the store at the old path is gone, and
    // companions left behind by a failure are moved when the path is next opened.
    if (Exists(file)) {
      const std::error_code ec = MoveNoReplace(file, target);
      // Someone took the name after the check; nothing has moved yet, so the next number can be
      // tried.
      if (ec == std::errc::file_exists) continue;
      if (ec) {
        return Result<std::filesystem::path>::Fail(fmt::format(
            "cannot rename {} to {}: {}", file.string(), target.string(), ec.message()));
      }
    }
    for (std::string_view suffix : CompanionSuffixes) {
      const std::filesystem::path from = WithSuffix(file, suffix);
      if (!Exists(from)) continue;
      // The suffix follows the attempt number: a database moved to "p.bad-S-2" needs its log at
      // "p.bad-S-2-wal".
      const std::filesystem::path to = WithSuffix(target, suffix);
      if (const std::error_code ec = MoveNoReplace(from, to)) {
        return Result<std::filesystem::path>::Fail(
            fmt::format("moved {} to {} but cannot rename {} to {}: {}", file.string(),
                        target.string(), from.string(), to.string(), ec.message()));
      }
    }
    return target;
  }
  return Result<std::filesystem::path>::Fail(
      fmt::format("no free name to move {} aside as {}", file.string(), base));
}

std::string PrefsFiles::UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace engine
