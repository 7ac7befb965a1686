#include "engine/prefs/PrefsDatabase.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "engine/prefs/PrefsFiles.h"

namespace engine {
namespace {

// Stored in the type column, so a float that happens to be whole stays a float.
enum class StoredType : int { Int = 0, Float = 1, String = 2 };

// The table as SQLite keeps it in sqlite_schema; a file of ours holds nothing else.
constexpr const char* TableSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

// How long a save waits for another process (a second copy of the game) holding the
// write lock before it reports failure.
constexpr int BusyTimeoutMs = 1000;

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return text == nullptr ? std::string_view{} : std::string_view(text, static_cast<size_t>(size));
}

// Errors that say the file's bytes are wrong or cannot be read at all; others (busy,
// locked, out of memory) may pass and leave the file alone.
bool IsDamage(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
    case SQLITE_PERM:
      return true;
    default:
      return false;
  }
}

// A file: URI for the path, for the parameters a plain path cannot carry.
std::string FileUri(const std::filesystem::path& file, const char* query) {
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
      uri += static_cast<char>(c);
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  return uri + "?" + query;
}

bool EmptyOrMissing(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec || size == 0;
}

}  // namespace

Result<PrefsDatabase::Opened> PrefsDatabase::Open(const std::filesystem::path& file) {
  // Twice at most: a missing file is created, then looked at like any other.
  for (int pass = 0; pass < 2; ++pass) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
      if (PrefsFiles::AnyExists(file)) {
        Opened out;
        out.What = Found::Damaged;
        out.Reason = "is missing but its journal files are there";
        return out;
      }
      if (Status created = Create(file); !created)
        return Result<Opened>::Fail(created.ErrorMessage());
      continue;
    }
    if (status.type() != std::filesystem::file_type::regular) {
      return Result<Opened>::Fail(fmt::format("preferences file {}: cannot open: {}", file.string(),
                                              ec ? ec.message() : "not a regular file"));
    }
    std::unique_ptr<PrefsDatabase> db(new PrefsDatabase(file));
    Opened out;
    if (Status s = db->Inspect(out); !s) return Result<Opened>::Fail(s.ErrorMessage());
    if (out.What != Found::Store) return out;
    if (Status s = db->OpenForWriting(db->_adopt, out); !s) {
      return Result<Opened>::Fail(s.ErrorMessage());
    }
    if (out.What == Found::Store) out.Database = std::move(db);
    return out;
  }
  return Result<Opened>::Fail(
      fmt::format("preferences file {}: cannot open: created but gone again", file.string()));
}

PrefsDatabase::~PrefsDatabase() {
  Close();
}

void PrefsDatabase::Close() {
  for (sqlite3_stmt** s :
       {&_begin, &_commit, &_rollback, &_selectAll, &_upsert, &_deleteOne, &_deleteAll}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  // The last connection to close folds the WAL back into the main file.
  sqlite3_close(_db);
  _db = nullptr;
}

Status PrefsDatabase::Create(const std::filesystem::path& file) {
  // Built whole under a name of this process, then renamed into place: the path holds no
  // file or a complete store, whenever the process dies.
  const std::filesystem::path temp = fmt::format("{}.new-{}", file.string(), getpid());
  std::error_code ec;
  std::filesystem::remove(temp, ec);  // left by a killed process of the same id
  for (std::string_view suffix : PrefsFiles::CompanionSuffixes)
    std::filesystem::remove(temp.string() + std::string(suffix), ec);

  PrefsDatabase db(temp);
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  Status status = sqlite3_open_v2(temp.c_str(), &db._db, flags, nullptr) == SQLITE_OK
                      ? Status{}
                      : db.Fail("cannot create");
  const std::string setup =
      fmt::format("BEGIN; {}; PRAGMA application_id={}; PRAGMA user_version={}; COMMIT", TableSql,
                  ApplicationId, FileVersion);
  if (status && sqlite3_exec(db._db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    status = db.Fail("cannot create");
  }
  // Born in WAL mode, so no later write of ours leaves a rollback journal behind. A file
  // system without WAL keeps the rollback journal; opening it says so.
  if (status) {
    Result<std::string> mode = db.QueryText("PRAGMA journal_mode=WAL", "cannot create");
    if (!mode) status = Status::Fail(mode.ErrorMessage());
  }
  db.Close();  // folds the log into the file and removes it
  if (status) {
    const std::error_code moved = PrefsFiles::MoveNoReplace(temp, file);
    // Another copy of the game created it meanwhile: use theirs.
    if (moved && moved != std::errc::file_exists) {
      status = Status::Fail(fmt::format("preferences file {}: cannot create: cannot rename {}: {}",
                                        file.string(), temp.string(), moved.message()));
    }
  }
  std::filesystem::remove(temp, ec);
  return status;
}

Status PrefsDatabase::OpenReadOnly(bool immutable) {
  Close();
  int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
  std::string name = _file.string();
  if (immutable) {
    flags |= SQLITE_OPEN_URI;
    name = FileUri(_file, "immutable=1");
  }
  const int rc = sqlite3_open_v2(name.c_str(), &_db, flags, nullptr);
  _lastError = rc;
  if (rc != SQLITE_OK) return Fail("cannot open");
  sqlite3_extended_result_codes(_db, 1);
  sqlite3_busy_timeout(_db, BusyTimeoutMs);
  return {};
}

Status PrefsDatabase::Inspect(Opened& out) {
  // Read-only: nothing here can change the file, whatever it turns out to be.
  const auto unreadable = [&](const Status& failure) -> Status {
    if (!IsDamage(_lastError)) return failure;
    out.What = Found::Damaged;
    out.Reason = fmt::format("cannot be read ({})", sqlite3_errstr(_lastError));
    return {};
  };
  bool immutable = false;
  if (Status s = OpenReadOnly(false); !s) return unreadable(s);
  Result<std::string> id = QueryText("PRAGMA application_id", "cannot read the file");
  // A WAL file in a folder where SQLite cannot create its index file: with nothing in a
  // log to apply, the file alone is the whole store and may be read as it is.
  const int primary = _lastError & 0xff;
  if (!id && _lastError != SQLITE_READONLY_ROLLBACK &&
      (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) &&
      EmptyOrMissing(_file.string() + "-wal")) {
    immutable = true;
    if (Status s = OpenReadOnly(true); !s) return unreadable(s);
    id = QueryText("PRAGMA application_id", "cannot read the file");
  }
  if (!id) return unreadable(Status::Fail(id.ErrorMessage()));
  Result<std::string> check = QueryText("PRAGMA quick_check", "cannot check the file");
  if (!check) return unreadable(Status::Fail(check.ErrorMessage()));
  if (*check != "ok") {
    out.What = Found::Damaged;
    out.Reason = fmt::format("fails the integrity check ({})", *check);
    return {};
  }
  Result<std::string> version = QueryText("PRAGMA user_version", "cannot read the file version");
  if (!version) return unreadable(Status::Fail(version.ErrorMessage()));
  Result<std::string> schema = QueryText(
      "SELECT group_concat(type || ' ' || name || ': ' || ifnull(sql, ''), '; ') FROM "
      "(SELECT * FROM sqlite_schema ORDER BY name)",
      "cannot read the file layout");
  if (!schema) return unreadable(Status::Fail(schema.ErrorMessage()));

  const auto applicationId = static_cast<int32_t>(std::stoll(*id));
  const int64_t fileVersion = std::stoll(*version);
  const bool ourLayout = *schema == fmt::format("table prefs: {}", TableSql);
  const std::string tables = schema->empty() ? std::string("no tables") : *schema;
  if (applicationId == ApplicationId) {
    if (fileVersion > FileVersion) {
      out.What = Found::ReadOnly;
      out.Reason = fmt::format(
          "was written by a newer version of the game (file version {}, this one writes {})",
          fileVersion, FileVersion);
      Result<std::string> columns = QueryText(
          "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('prefs') "
          "ORDER BY cid)",
          "cannot read the file layout");
      if (columns && *columns == "key,type,value") {
        if (Status s = Load(out); !s) return unreadable(s);
        return {};
      }
      out.Reason += " in a layout this one cannot read";
      return {};
    }
    if (fileVersion != FileVersion || !ourLayout) {
      out.What = Found::Damaged;
      out.Reason = fmt::format("is marked as a preferences file but has file version {} and {}",
                               fileVersion, tables);
      return {};
    }
  } else if (applicationId != 0) {
    out.What = Found::Foreign;
    out.Reason = fmt::format("belongs to another program (application id {:#010x})",
                             static_cast<uint32_t>(applicationId));
    return {};
  } else if (fileVersion != FileVersion || !ourLayout) {
    out.What = Found::Foreign;
    out.Reason =
        fmt::format("is not a preferences file (file version {}, {})", fileVersion, tables);
    return {};
  } else {
    // Written before files were marked: the players' saves, taken over as they are.
    _adopt = true;
  }
  if (Status s = Load(out); !s) return unreadable(s);
  if (immutable) {
    out.What = Found::ReadOnly;
    out.Reason = "is in a folder that cannot be written";
  }
  return {};
}

Status PrefsDatabase::OpenForWriting(bool adopt, Opened& out) {
  Close();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(_file.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
    return Fail("cannot open");
  }
  sqlite3_extended_result_codes(_db, 1);
  sqlite3_busy_timeout(_db, BusyTimeoutMs);
  if (sqlite3_db_readonly(_db, "main") == 1) {
    out.What = Found::ReadOnly;
    out.Reason = "cannot be written (read-only file)";
    Close();
    return {};
  }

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
  if (adopt) {
    const std::string mark = fmt::format("PRAGMA application_id={}", ApplicationId);
    Result<std::string> marked = QueryText(mark.c_str(), "cannot mark the file");
    if (!marked) return Status::Fail(marked.ErrorMessage());
  }
  return Prepare();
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
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(_db, "SELECT key, type, value FROM prefs", -1, &select, nullptr) !=
      SQLITE_OK) {
    _lastError = sqlite3_extended_errcode(_db);
    return Fail("cannot read the stored preferences");
  }
  _selectAll = select;
  for (;;) {
    const int rc = sqlite3_step(_selectAll);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      _lastError = sqlite3_extended_errcode(_db);
      Status failed = Fail("cannot read the stored preferences");
      sqlite3_finalize(_selectAll);
      _selectAll = nullptr;
      return failed;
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
  sqlite3_finalize(_selectAll);
  _selectAll = nullptr;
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
    _lastError = sqlite3_extended_errcode(_db);
    return Result<std::string>::Fail(Fail(what).ErrorMessage());
  }
  std::string text;
  int rc = sqlite3_step(statement);
  while (rc == SQLITE_ROW) {
    if (text.empty()) text = std::string(ColumnText(statement, 0));
    rc = sqlite3_step(statement);
  }
  _lastError = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(_db);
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
