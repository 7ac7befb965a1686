// What the store does with the file it finds at its path: its own files are used, files
// it cannot or must not write are read only, and anything else is moved aside, kept
// byte for byte, while a new store takes the path.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/prefs/PrefsFiles.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {

using engine::LogCapture;
using engine::Preferences;
using prefstest::Names;
using prefstest::ReadBytes;
using prefstest::TempFolder;
using prefstest::WriteBytes;

namespace fs = std::filesystem;

// Runs SQL on the file through a connection of its own, as another program would.
void Exec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The file format: the application id the store marks its files with and the table
// every version so far has written.
constexpr int32_t OurApplicationId = 0x564C4D50;  // "VLMP"
constexpr const char* OurTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

// A store file written by raw SQL with the given mark, version and journal mode, holding
// COIN = 250 (int), VOLUME = 0.5 (float) and NAME = "ada" (string).
void WriteStore(const fs::path& file, int32_t applicationId, int version,
                const char* journal = "WAL", const char* table = OurTable) {
  Exec(file, std::string("PRAGMA journal_mode=") + journal + ";" + table +
                 ";INSERT INTO prefs VALUES ('COIN', 0, 250), ('VOLUME', 1, 0.5), "
                 "('NAME', 2, 'ada');PRAGMA user_version=" +
                 std::to_string(version) +
                 ";PRAGMA application_id=" + std::to_string(applicationId));
}

// Copies the database and its write-ahead log while a connection still holds commits in
// the log, as a process killed after saving leaves them.
void WriteWithUnfoldedLog(const fs::path& file, const std::string& sql) {
  const fs::path source = file.string() + ".source";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  fs::copy_file(source, file);
  fs::copy_file(source.string() + "-wal", file.string() + "-wal");
  sqlite3_close(db);
  fs::remove(source);
}

int32_t PragmaInt(const fs::path& file, const char* pragma) {
  sqlite3* db = nullptr;
  int32_t value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("PRAGMA ") + pragma;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      value = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

std::string QueryText(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string text = "(cannot open)";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      text = t ? t : "";
    } else {
      text = std::string("(") + sqlite3_errmsg(db) + ")";
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return text;
}

bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The moved-aside databases for a label ("damaged", "foreign"), without their
// companions.
std::vector<fs::path> MovedAside(const fs::path& file, const std::string& label) {
  std::vector<fs::path> found;
  const std::string prefix = file.filename().string() + "." + label + "-";
  for (const std::string& name : Names(file.parent_path())) {
    if (name.rfind(prefix, 0) != 0) continue;
    if (EndsWith(name, "-wal") || EndsWith(name, "-shm") || EndsWith(name, "-journal")) continue;
    found.push_back(file.parent_path() / name);
  }
  return found;
}

void ClearFolder(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), ec);
}

// A file the store must not adopt: it is moved aside unchanged, one error names both
// paths, and the player's next progress is saved in a new store at the original path.
TEST(PreferencesFileTest, FileThatIsNotOursIsMovedAsideAndANewStoreSaves) {
  struct Row {
    const char* name;
    const char* label;
    void (*prepare)(const fs::path&);
    // A query the moved-aside file still answers as before; null to skip.
    const char* keptQuery;
    const char* keptAnswer;
  };
  const Row rows[] = {
      {"sqlite file without our table", "foreign",
       [](const fs::path& f) {
         Exec(f,
              "CREATE TABLE scores (player TEXT, points INTEGER);"
              "INSERT INTO scores VALUES ('ada', 10)");
       },
       "SELECT player FROM scores", "ada"},
      {"prefs table of another layout", "foreign",
       [](const fs::path& f) {
         Exec(f, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', 'b')");
       },
       "SELECT data FROM prefs", "b"},
      {"our table under another application id", "foreign",
       [](const fs::path& f) { WriteStore(f, 0x12345678, 1); }, "SELECT value FROM prefs", "250"},
      {"our table, no mark, no file version", "foreign",
       [](const fs::path& f) { WriteStore(f, 0, 0); }, "SELECT value FROM prefs", "250"},
      {"our table, no mark, unknown file version", "foreign",
       [](const fs::path& f) { WriteStore(f, 0, 3); }, "SELECT value FROM prefs", "250"},
      {"our table and an extra one, no mark", "foreign",
       [](const fs::path& f) {
         WriteStore(f, 0, 1);
         Exec(f, "CREATE TABLE extra (x)");
       },
       "SELECT value FROM prefs", "250"},
      {"sqlite file with unfolded log", "foreign",
       [](const fs::path& f) {
         WriteWithUnfoldedLog(f,
                              "CREATE TABLE scores (player TEXT);"
                              "INSERT INTO scores VALUES ('bob')");
       },
       "SELECT player FROM scores", "bob"},
      {"empty file", "foreign", [](const fs::path& f) { WriteBytes(f, ""); }, nullptr, nullptr},
      {"text file", "damaged",
       [](const fs::path& f) {
         WriteBytes(f, "these are not the preferences you are looking for\n");
       },
       nullptr, nullptr},
      {"damaged table page", "damaged",
       [](const fs::path& f) {
         {
           Preferences prefs(f);
           for (int i = 0; i < 50; ++i) prefs.SetString("K" + std::to_string(i), "value");
           EXPECT_TRUE(prefs.Save());
         }
         std::string bytes = ReadBytes(f);
         EXPECT_GE(bytes.size(), 4096u * 2);
         // Page 2 is the root of the table: overwrite its header.
         for (size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\xee';
         WriteBytes(f, bytes);
       },
       nullptr, nullptr},
      {"truncated store", "damaged",
       [](const fs::path& f) {
         {
           Preferences prefs(f);
           for (int i = 0; i < 200; ++i) prefs.SetString("K" + std::to_string(i), "value");
           EXPECT_TRUE(prefs.Save());
         }
         std::string bytes = ReadBytes(f);
         bytes.resize(bytes.size() / 2);
         WriteBytes(f, bytes);
       },
       nullptr, nullptr},
  };
  TempFolder folder;
  const fs::path file = folder.Path() / "prefs.sqlite";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearFolder(folder.Path());
    row.prepare(file);
    const std::string before = ReadBytes(file);
    const fs::path wal = file.string() + "-wal";
    const bool hadWal = fs::exists(wal);
    const std::string walBefore = hadWal ? ReadBytes(wal) : std::string();

    LogCapture log;
    {
      Preferences prefs(file);
      EXPECT_TRUE(prefs.IsPersistent());
      EXPECT_FALSE(prefs.HasKey("COIN")) << "values of a file that is not ours were read";
      prefs.SetInt("LEVEL", 7);
      EXPECT_TRUE(prefs.Save());
    }
    const std::vector<fs::path> aside = MovedAside(file, row.label);
    if (aside.size() != 1 || log.Errors().size() != 1) {
      ADD_FAILURE() << "not moved aside with one error; folder: "
                    << testing::PrintToString(Names(folder.Path()))
                    << ", log: " << testing::PrintToString(log.Lines())
                    << (ReadBytes(file) == before ? ", file unchanged" : ", FILE CHANGED");
      continue;
    }
    EXPECT_NE(log.Errors().front().find(file.string()), std::string::npos) << log.Errors().front();
    EXPECT_NE(log.Errors().front().find(aside.front().string()), std::string::npos)
        << log.Errors().front();
    EXPECT_TRUE(ReadBytes(aside.front()) == before) << "the file was changed";
    if (hadWal) {
      EXPECT_TRUE(ReadBytes(aside.front().string() + "-wal") == walBefore)
          << "the file's log did not move with it";
    }
    if (row.keptQuery) {
      EXPECT_EQ(QueryText(aside.front(), row.keptQuery), row.keptAnswer);
    }

    log.Clear();
    Preferences reopened(file);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(reopened.GetInt("LEVEL"), 7);
    EXPECT_FALSE(reopened.HasKey("COIN"));
    EXPECT_EQ(PragmaInt(file, "application_id"), OurApplicationId);
    EXPECT_EQ(MovedAside(file, row.label).size(), 1u);
  }
}

// Files the current game wrote before it marked them: the same table and file version,
// no application id. They are the players' saves and are adopted as they are.
TEST(PreferencesFileTest, UnmarkedFileOfOurOwnIsAdopted) {
  struct Row {
    const char* name;
    void (*prepare)(const fs::path&);
  };
  const Row rows[] = {
      {"closed cleanly", [](const fs::path& f) { WriteStore(f, 0, 1); }},
      {"in rollback journal mode", [](const fs::path& f) { WriteStore(f, 0, 1, "DELETE"); }},
      {"killed with commits in the log",
       [](const fs::path& f) {
         WriteWithUnfoldedLog(f, std::string(OurTable) +
                                     ";PRAGMA user_version=1;"
                                     "INSERT INTO prefs VALUES ('COIN', 0, 250), "
                                     "('VOLUME', 1, 0.5), ('NAME', 2, 'ada')");
       }},
  };
  TempFolder folder;
  const fs::path file = folder.Path() / "prefs.sqlite";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearFolder(folder.Path());
    row.prepare(file);
    LogCapture log;
    {
      Preferences prefs(file);
      EXPECT_TRUE(prefs.IsPersistent());
      EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
      EXPECT_EQ(prefs.GetInt("COIN"), 250);
      EXPECT_EQ(prefs.GetFloat("VOLUME"), 0.5f);
      EXPECT_EQ(prefs.GetString("NAME"), "ada");
      prefs.SetInt("COIN", 300);
      EXPECT_TRUE(prefs.Save());
    }
    EXPECT_EQ(PragmaInt(file, "application_id"), OurApplicationId);
    EXPECT_EQ(PragmaInt(file, "user_version"), 1);
    EXPECT_TRUE(MovedAside(file, "foreign").empty());
    EXPECT_TRUE(MovedAside(file, "damaged").empty());
    Preferences reopened(file);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(reopened.GetInt("COIN"), 300);
    EXPECT_EQ(reopened.GetString("NAME"), "ada");
  }
}

// Checks a store that reads its file but must not write it: the values are there,
// saves fail without touching the file, and one line says so. Returns what went wrong
// ("" when nothing), so it can also run in a child process.
std::string CheckReadOnly(const fs::path& file, bool valuesReadable) {
  std::string problems;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) problems += what + "\n";
  };
  const std::string before = ReadBytes(file);
  const std::vector<std::string> namesBefore = Names(file.parent_path());
  LogCapture log;
  {
    Preferences prefs(file);
    expect(!prefs.IsPersistent(), "reports itself persistent");
    if (valuesReadable) {
      expect(prefs.GetInt("COIN") == 250, "COIN not read");
      expect(prefs.GetString("NAME") == "ada", "NAME not read");
    }
    prefs.SetInt("COIN", 300);
    expect(!prefs.Save(), "first save reported success");
    expect(!prefs.Save(), "second save reported success");
    expect(prefs.GetInt("COIN") == 300, "the unsaved value is gone from memory");
    expect(prefs.HasUnsavedChanges(), "the unsaved change was dropped");
  }
  expect(log.Lines().size() == 1, "log lines: " + testing::PrintToString(log.Lines()));
  if (!log.Lines().empty()) {
    expect(log.Lines().front().find(file.string()) != std::string::npos,
           "the line does not name the file: " + log.Lines().front());
  }
  expect(ReadBytes(file) == before, "the file was changed");
  // A read-only folder keeps its names; elsewhere only SQLite's own index files may
  // appear next to the file.
  for (const std::string& name : Names(file.parent_path())) {
    const bool known = std::find(namesBefore.begin(), namesBefore.end(), name) != namesBefore.end();
    expect(known || EndsWith(name, "-shm") || EndsWith(name, "-wal"), "new file " + name);
    if (EndsWith(name, "-wal")) {
      expect(fs::file_size(file.parent_path() / name) == 0, "the log was written: " + name);
    }
  }
  return problems;
}

// A file written by a later version of the game: read, never written.
TEST(PreferencesFileTest, NewerVersionFileIsReadButNeverWritten) {
  struct Row {
    const char* name;
    const char* table;
    bool valuesReadable;
  };
  const Row rows[] = {
      {"same table", OurTable, true},
      {"table of another layout", "CREATE TABLE prefs (name TEXT, kind INTEGER, data)", false},
  };
  TempFolder folder;
  const fs::path file = folder.Path() / "prefs.sqlite";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearFolder(folder.Path());
    // A rollback-journal file shows any switch to WAL in its header bytes.
    WriteStore(file, OurApplicationId, 2, "DELETE", row.table);
    EXPECT_EQ(CheckReadOnly(file, row.valuesReadable), "");
    EXPECT_EQ(PragmaInt(file, "user_version"), 2);
  }
}

// Runs the check as an unprivileged user, where file permissions apply: as root in a
// forked child that drops to "nobody", otherwise as is. Returns what went wrong.
std::string RunUnprivileged(const std::function<std::string()>& check) {
  if (geteuid() != 0) return check();
  int fds[2];
  if (pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string problems;
    if (setgid(65534) != 0 || setuid(65534) != 0) {
      problems = std::string("cannot drop to nobody: ") + std::strerror(errno);
    } else {
      problems = check();
    }
    const ssize_t ignored = write(fds[1], problems.data(), problems.size());
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  std::string problems;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    problems.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problems += "child did not exit cleanly\n";
  return problems;
}

// A store the player cannot write (a read-only file, or a folder where SQLite cannot
// place its journal): its values are read and saves fail cleanly.
TEST(PreferencesFileTest, ReadOnlyFileIsReadAndSavesFailCleanly) {
  struct Row {
    const char* name;
    mode_t fileMode;
    mode_t folderMode;
  };
  const Row rows[] = {
      {"read-only file", 0444, 0777},
      {"read-only folder", 0666, 0555},
  };
  TempFolder folder;
  fs::permissions(folder.Path(), fs::perms(0755));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path sub = folder.Path() / row.name;
    fs::create_directory(sub);
    const fs::path file = sub / "prefs.sqlite";
    WriteStore(file, OurApplicationId, 1);
    chmod(file.c_str(), row.fileMode);
    chmod(sub.c_str(), row.folderMode);
    EXPECT_EQ(RunUnprivileged([&] { return CheckReadOnly(file, true); }), "");
    chmod(sub.c_str(), 0755);
  }
}

// Every moved-aside file stays: a later one never takes an earlier one's name, even
// within the same second.
TEST(PreferencesFileTest, MovedAsideFilesNeverReplaceEarlierOnes) {
  TempFolder folder;
  const fs::path file = folder.Path() / "prefs.sqlite";
  std::vector<std::string> contents;
  for (int i = 0; i < 3; ++i) {
    contents.push_back("damaged file number " + std::to_string(i) + "\n");
    WriteBytes(file, contents.back());
    Preferences prefs(file);
    prefs.SetInt("I", i);
    EXPECT_TRUE(prefs.Save());
    fs::remove(file);
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
  }
  std::vector<std::string> kept;
  for (const fs::path& aside : MovedAside(file, "damaged")) kept.push_back(ReadBytes(aside));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, contents) << testing::PrintToString(Names(folder.Path()));
}

// A moved-aside set takes the first name of which neither the database nor any companion
// exists, so it never replaces an earlier file nor pairs with another database's log.
TEST(PreferencesFileTest, MoveAsideTakesTheFirstFreeNameForTheWholeSet) {
  struct Row {
    const char* name;
    std::vector<std::string> taken;  // suffixes after "prefs.sqlite.damaged-T"
    std::string expected;
  };
  const Row rows[] = {
      {"nothing taken", {}, ""},
      {"database name taken", {""}, "-2"},
      {"only a log of that name taken", {"-wal"}, "-2"},
      {"two names taken", {"", "-shm", "-2-journal"}, "-3"},
  };
  TempFolder folder;
  const fs::path file = folder.Path() / "prefs.sqlite";
  const std::string base = file.string() + ".damaged-T";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearFolder(folder.Path());
    WriteBytes(file, "database");
    WriteBytes(file.string() + "-wal", "log");
    for (const std::string& taken : row.taken) WriteBytes(base + taken, "earlier " + taken);

    auto moved = engine::PrefsFiles::MoveAside(file, "damaged", "T");
    ASSERT_TRUE(moved) << moved.ErrorMessage();
    EXPECT_EQ(moved->string(), base + row.expected);
    EXPECT_EQ(ReadBytes(*moved), "database");
    EXPECT_EQ(ReadBytes(moved->string() + "-wal"), "log");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    for (const std::string& taken : row.taken)
      EXPECT_EQ(ReadBytes(base + taken), "earlier " + taken);
  }
}

}  // namespace
