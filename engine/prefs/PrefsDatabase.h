#pragma once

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

// The SQLite file behind Preferences: one table of (key, type, value) rows in WAL mode.
// Only Preferences uses it; nothing else sees SQLite. Every statement is prepared once
// and takes its keys and values as bound parameters.
class PrefsDatabase {
 public:
  using Entries = std::vector<std::pair<std::string, PrefValue>>;

  // A key to write (value set) or to remove (value null) in one Commit.
  struct Change {
    const std::string* Key;
    const PrefValue* Value;
  };

  struct Opened {
    std::unique_ptr<PrefsDatabase> Database;
    Entries Loaded;
    // Things worth a warning that did not stop the open: rows that could not be read as
    // a preference (skipped), a file system without WAL support.
    std::vector<std::string> Warnings;
  };

  // Opens or creates the file (its folder must exist) and reads every row. Fails with a
  // line naming the file when it is not a database, has a foreign layout or cannot be
  // opened; the file is then left as it was.
  static Result<Opened> Open(const std::filesystem::path& file);

  ~PrefsDatabase();
  PrefsDatabase(const PrefsDatabase&) = delete;
  PrefsDatabase& operator=(const PrefsDatabase&) = delete;

  // Writes the changes in one transaction, after removing every row first when
  // deleteAll is set. On failure nothing of it is kept in the file.
  Status Commit(bool deleteAll, const std::vector<Change>& changes);

 private:
  explicit PrefsDatabase(std::filesystem::path file) : _file(std::move(file)) {}

  Status Configure(Opened& out);
  Status Prepare();
  Status Load(Opened& out);
  Result<std::string> QueryText(const char* sql, const char* what);
  Status Run(sqlite3_stmt* statement, const char* what);
  Status Fail(const char* what) const;

  std::filesystem::path _file;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _begin = nullptr;
  sqlite3_stmt* _commit = nullptr;
  sqlite3_stmt* _rollback = nullptr;
  sqlite3_stmt* _selectAll = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  sqlite3_stmt* _deleteOne = nullptr;
  sqlite3_stmt* _deleteAll = nullptr;
};

}  // namespace engine
