#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Result.h"
#include "engine/prefs/PrefValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The SQLite file behind Preferences: one table of (key, type, value) rows in WAL mode,
// marked with our application id and file version. Only Preferences uses it; nothing
// else sees SQLite. Every statement is prepared once and takes its keys and values as
// bound parameters.
class PrefsDatabase {
 public:
  using Entries = std::vector<std::pair<std::string, PrefValue>>;

  // The mark in the SQLite header (PRAGMA application_id) of every file the store creates.
  static constexpr int32_t ApplicationId = 0x564C4D50;  // "VLMP"
  // The file version (PRAGMA user_version) this code writes and reads.
  static constexpr int32_t FileVersion = 1;

  // A key to write (value set) or to remove (value null) in one Commit.
  struct Change {
    const std::string* Key;
    const PrefValue* Value;
  };

  // What Open found at the path.
  enum class Found {
    // Our file, current or adopted (or created just now): Database is set.
    Store,
    // Our file but not writable here (a newer file version, a read-only file or folder):
    // Loaded holds its values, Database is null, Reason says why.
    ReadOnly,
    // Damaged (not a database, failing the integrity check, unreadable) or foreign (not
    // ours): nothing was read or written; Reason says what it is. The caller moves it
    // aside and opens again.
    Damaged,
    Foreign,
  };

  struct Opened {
    Found What = Found::Store;
    std::unique_ptr<PrefsDatabase> Database;
    Entries Loaded;
    // For ReadOnly, Damaged and Foreign: why, as words after the file name.
    std::string Reason;
    // Things worth a warning that did not stop the open: rows that could not be read as
    // a preference (skipped), a file system without WAL support.
    std::vector<std::string> Warnings;
  };

  // Looks at the file through a read-only connection first and writes to it only when it
  // is ours: a missing file is created whole (under a temporary name, then renamed into
  // place, so the path holds either no file or a complete store), an unmarked file of
  // the current layout is marked. Fails with a line naming the file when it cannot be
  // looked at (a folder at the path, locked by another program); the file is then left
  // as it was.
  static Result<Opened> Open(const std::filesystem::path& file);

  ~PrefsDatabase();
  PrefsDatabase(const PrefsDatabase&) = delete;
  PrefsDatabase& operator=(const PrefsDatabase&) = delete;

  // Writes the changes in one transaction, after removing every row first when
  // deleteAll is set. On failure nothing of it is kept in the file.
  Status Commit(bool deleteAll, const std::vector<Change>& changes);

 private:
  explicit PrefsDatabase(std::filesystem::path file) : _file(std::move(file)) {}

  static Status Create(const std::filesystem::path& file);
  Status OpenReadOnly(bool immutable);
  Status Inspect(Opened& out);
  Status OpenForWriting(bool adopt, Opened& out);
  Status Prepare();
  Status Load(Opened& out);
  Result<std::string> QueryText(const char* sql, const char* what);
  Status Run(sqlite3_stmt* statement, const char* what);
  Status Fail(const char* what) const;
  void Close();

  std::filesystem::path _file;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _begin = nullptr;
  sqlite3_stmt* _commit = nullptr;
  sqlite3_stmt* _rollback = nullptr;
  sqlite3_stmt* _selectAll = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  sqlite3_stmt* _deleteOne = nullptr;
  sqlite3_stmt* _deleteAll = nullptr;
  // The extended SQLite code of the last failed call, to tell damage from a passing fault.
  int _lastError = 0;
  // The file is ours but unmarked; opening it for writing marks it.
  bool _adopt = false;
};

}  // namespace engine
