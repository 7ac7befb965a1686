#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

// File moves around the preferences store: a database and its SQLite companions
// (-wal, -shm, -journal) move together, and no move ever replaces an existing file.
class PrefsFiles {
 public:
  // The companions SQLite keeps next to a database, which belong to it.
  static constexpr std::string_view CompanionSuffixes[] = {"-wal", "-shm", "-journal"};

  // True when the database or any of its companions exists.
  static bool AnyExists(const std::filesystem::path& file);

  // Renames `from` to `to`, failing with EEXIST (no rename) when `to` exists.
  static std::error_code MoveNoReplace(const std::filesystem::path& from,
                                       const std::filesystem::path& to);

  // Moves the database and its companions to `<file>.<label>-<stamp>` (then `-2`, `-3`,
  // ... when that name or one of its companions is taken), so that SQLite still reads
  // the moved set as one database. Companions without a database move too. Returns the
  // new name of the database.
  static Result<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                                 std::string_view label, std::string_view stamp);

  // The current UTC time as used in moved-aside names: 20240131T235959Z.
  static std::string UtcStamp();
};

}  // namespace engine
