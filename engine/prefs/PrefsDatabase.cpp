#include "engine/prefs/PrefsDatabase.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace engine {
namespace {

// Stored in the type column, so a float that happens to be whole stays a float.
enum class StoredType : int { Int = 0, Float = 1, String = 2 };

constexpr int SchemaVersion = 1;

// How long a save waits for another process (a second copy of the game) holding the
// write lock before it reports failure.
constexpr int BusyTimeoutMs = 1000;

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return text == nullptr ? std::string_view{} : std::string_view(text, static_cast<size_t>(size));
}

}  // namespace

Result<PrefsDatabase::Opened> PrefsDatabase::Open(const std::filesystem::path& file) {
  std::unique_ptr<PrefsDatabase> db(new PrefsDatabase(file));
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db->_db, flags, nullptr) != SQLITE_OK) {
    return Result<Opened>::Fail(db->Fail("cannot open").ErrorMessage());
  }
  sqlite3_extended_result_codes(db->_db, 1);
  sqlite3_busy_timeout(db->_db, BusyTimeoutMs);

  Opened out;
  if (Status s = db->Configure(out); !s) return Result<Opened>::Fail(s.ErrorMessage());
  if (Status s = db->Prepare(); !s) return Result<Opened>::Fail(s.ErrorMessage());
  if (Status s = db->Load(out); !s) return Result<Opened>::Fail(s.ErrorMessage());
  out.Database = std::move(db);
  return out;
}

PrefsDatabase::~PrefsDatabase() {
  for (sqlite3_stmt* s :
       {_begin, _commit, _rollback, _selectAll, _upsert, _deleteOne, _deleteAll}) {
    sqlite3_finalize(s);
  }
  // The last connection to close folds the WAL back into the main file.
  sqlite3_close(_db);
}

Status PrefsDatabase::Configure(Opened& out) {
  // Everything that could reject the file is read before anything is written, so a file
  // that is not ours is left exactly as it was. A file that is not a database fails at
  // this first read.
  Result<std::string> layout = QueryText(
      "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('prefs') "
      "ORDER BY cid)",
      "cannot read the file");
  if (!layout) return Status::Fail(layout.ErrorMessage());
  if (!layout->empty() && *layout != "key,type,value") {
    return Status::Fail(
        fmt::format("preferences file {}: not a preferences file (its prefs "
                    "table has the columns {})",
                    _file.string(), *layout));
  }
  Result<std::string> version = QueryText("PRAGMA user_version", "cannot read the file version");
  if (!version) return Status::Fail(version.ErrorMessage());

  Result<std::string> mode = QueryText("PRAGMA journal_mode=WAL", "cannot set the journal mode");
  if (!mode) return Status::Fail(mode.ErrorMessage());
  // WAL with synchronous=NORMAL: a commit is in the WAL file once it returns, so a killed
  // process keeps it, and WAL never leaves a half-written database behind. Only a power
  // loss or OS crash may drop the last commits (the file still opens). Without WAL (a
  // file system lacking shared memory) the rollback journal needs FULL for the same
  // promise.
  const bool wal = *mode == "wal";
  if (!wal) {
    out.Warnings.push_back(fmt::format(
        "preferences file {}: WAL journal unavailable (mode '{}'), using a rollback journal",
        _file.string(), *mode));
  }
  Result<std::string> sync = QueryText(
      wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", "cannot set synchronous mode");
  if (!sync) return Status::Fail(sync.ErrorMessage());

  Result<std::string> created = QueryText(
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
      "value) WITHOUT ROWID",
      "cannot create the preferences table");
  if (!created) return Status::Fail(created.ErrorMessage());
  if (*version == "0") {
    Result<std::string> set = QueryText("PRAGMA user_version=1", "cannot write the file version");
    if (!set) return Status::Fail(set.ErrorMessage());
  } else if (*version != std::to_string(SchemaVersion)) {
    out.Warnings.push_back(
        fmt::format("preferences file {}: unknown file version {}", _file.string(), *version));
  }
  return {};
}

Status PrefsDatabase::Prepare() {
  struct Item {
    sqlite3_stmt** Target;
    const char* Sql;
  };
  const Item items[] = {
      {&_begin, "BEGIN IMMEDIATE"},
      {&_commit, "COMMIT"},
      {&_rollback, "ROLLBACK"},
      {&_selectAll, "SELECT key, type, value FROM prefs"},
      {&_upsert,
       "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&_deleteOne, "DELETE FROM prefs WHERE key = ?1"},
      {&_deleteAll, "DELETE FROM prefs"},
  };
  for (const Item& item : items) {
    if (sqlite3_prepare_v3(_db, item.Sql, -1, SQLITE_PREPARE_PERSISTENT, item.Target, nullptr) !=
        SQLITE_OK) {
      return Fail("cannot prepare a statement");
    }
  }
  return {};
}

Status PrefsDatabase::Load(Opened& out) {
  for (;;) {
    const int rc = sqlite3_step(_selectAll);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      sqlite3_reset(_selectAll);
      return Fail("cannot read the stored preferences");
    }
    std::string key(ColumnText(_selectAll, 0));
    const int type = sqlite3_column_int(_selectAll, 1);
    const int storage = sqlite3_column_type(_selectAll, 2);
    bool ok = false;
    switch (static_cast<StoredType>(type)) {
      case StoredType::Int:
        if (storage == SQLITE_INTEGER) {
          const sqlite3_int64 v = sqlite3_column_int64(_selectAll, 2);
          if (v >= std::numeric_limits<int32_t>::min() &&
              v <= std::numeric_limits<int32_t>::max()) {
            out.Loaded.emplace_back(std::move(key), static_cast<int32_t>(v));
            ok = true;
          }
        }
        break;
      case StoredType::Float:
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
          out.Loaded.emplace_back(std::move(key),
                                  static_cast<float>(sqlite3_column_double(_selectAll, 2)));
          ok = true;
        } else if (storage == SQLITE_NULL) {
          // SQLite stores a bound NaN as NULL.
          out.Loaded.emplace_back(std::move(key), std::numeric_limits<float>::quiet_NaN());
          ok = true;
        }
        break;
      case StoredType::String:
        if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(_selectAll, 2));
          const int size = sqlite3_column_bytes(_selectAll, 2);
          out.Loaded.emplace_back(
              std::move(key),
              bytes == nullptr ? std::string() : std::string(bytes, static_cast<size_t>(size)));
          ok = true;
        }
        break;
    }
    if (!ok) {
      out.Warnings.push_back(fmt::format(
          "preferences file {}: skipped key '{}' with unreadable value (type {}, storage {})",
          _file.string(), std::string(ColumnText(_selectAll, 0)), type, storage));
    }
  }
  sqlite3_reset(_selectAll);
  return {};
}

Status PrefsDatabase::Commit(bool deleteAll, const std::vector<Change>& changes) {
  Status status = Run(_begin, "cannot start a transaction");
  if (status && deleteAll) status = Run(_deleteAll, "cannot delete all keys");
  for (const Change& change : changes) {
    if (!status) break;
    const std::string& key = *change.Key;
    if (change.Value == nullptr) {
      sqlite3_bind_text(_deleteOne, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      status = Run(_deleteOne, "cannot delete a key");
      continue;
    }
    sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int32_t>(change.Value)) {
      sqlite3_bind_int(_upsert, 2, static_cast<int>(StoredType::Int));
      sqlite3_bind_int64(_upsert, 3, *i);
    } else if (const auto* f = std::get_if<float>(change.Value)) {
      sqlite3_bind_int(_upsert, 2, static_cast<int>(StoredType::Float));
      sqlite3_bind_double(_upsert, 3, static_cast<double>(*f));
    } else {
      const std::string& s = std::get<std::string>(*change.Value);
      sqlite3_bind_int(_upsert, 2, static_cast<int>(StoredType::String));
      sqlite3_bind_text(_upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    status = Run(_upsert, "cannot write a key");
  }
  if (status) status = Run(_commit, "cannot commit");
  // Some errors (disk full, I/O) end the transaction by themselves; roll back whatever
  // is still open so the next save starts clean.
  if (!status && sqlite3_get_autocommit(_db) == 0) {
    sqlite3_step(_rollback);
    sqlite3_reset(_rollback);
  }
  return status;
}

Result<std::string> PrefsDatabase::QueryText(const char* sql, const char* what) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    return Result<std::string>::Fail(Fail(what).ErrorMessage());
  }
  std::string text;
  int rc = sqlite3_step(statement);
  while (rc == SQLITE_ROW) {
    if (text.empty()) text = std::string(ColumnText(statement, 0));
    rc = sqlite3_step(statement);
  }
  Result<std::string> result = rc == SQLITE_DONE
                                   ? Result<std::string>(std::move(text))
                                   : Result<std::string>::Fail(Fail(what).ErrorMessage());
  sqlite3_finalize(statement);
  return result;
}

Status PrefsDatabase::Run(sqlite3_stmt* statement, const char* what) {
  const int rc = sqlite3_step(statement);
  // The error text must be read before reset, which may replace it.
  Status status = rc == SQLITE_DONE ? Status{} : Fail(what);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return status;
}

Status PrefsDatabase::Fail(const char* what) const {
  const char* detail = _db != nullptr ? sqlite3_errmsg(_db) : "out of memory";
  return Status::Fail(fmt::format("preferences file {}: {}: {}", _file.string(), what, detail));
}

}  // namespace engine
