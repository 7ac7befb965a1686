/*
 * Exercises the Preferences store on real SQLite files: values go in through the setters, reach
 * the disk with Save, and are read back through another store opened on the same path. Tests about
 * persistence mostly put the first store in an inner block, so it is destroyed before the file is
 * opened again. Rows that the setters would not write are inserted with plain SQL. Tests that
 * count messages create the LogCapture before the step that should log.
 */
#include "engine/prefs/Preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {

using engine::LogCapture;
using engine::Preferences;
using engine::PrefValue;
using prefstest::ReadBytes;
using prefstest::TempFolder;
using prefstest::WriteBytes;

// GoogleTest builds a new fixture for each test, so no test sees another's file. The members are
// public because the lambdas in UnusableFileFallsBackToMemory reach them through a PreferencesTest
// reference, which protected access from the derived test class would not allow.
class PreferencesTest : public ::testing::Test {
 public:
  std::filesystem::path File() const { return _folder.Path() / "prefs.sqlite"; }
  // Each call makes an independent store on the same file, and some tests hold two at once.
  std::unique_ptr<Preferences> Open() const { return std::make_unique<Preferences>(File()); }

  // Runs SQL on the file through a connection of its own, as another program would.
  void Exec(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // A check that does not return, so the message is freed and the connection closed even when
    // the SQL fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // The message is null after success, and sqlite3_free accepts that.
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // Destroyed after the test body has ended, so stores local to a test are closed before their
  // folder is removed.
  TempFolder _folder;
};

// get_if gives null for a type the variant does not hold, so at most one setter runs.
void SetValue(Preferences& prefs, const std::string& key, const PrefValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) prefs.SetInt(key, *i);
  if (const auto* f = std::get_if<float>(&value)) prefs.SetFloat(key, *f);
  if (const auto* s = std::get_if<std::string>(&value)) prefs.SetString(key, *s);
}

// Reads the key with the getter of the value's type; defaults that cannot be confused
// with the stored value show a missing key.
void ExpectValue(const Preferences& prefs, const std::string& key, const PrefValue& value) {
  EXPECT_TRUE(prefs.HasKey(key));
  if (const auto* i = std::get_if<int32_t>(&value)) {
    // A stored 7 is read with default 8 and any other number with default 7, so a getter that fell
    // back to its default cannot pass.
    EXPECT_EQ(prefs.GetInt(key, *i == 7 ? 8 : 7), *i);
  }
  if (const auto* f = std::get_if<float>(&value)) {
    const float got = prefs.GetFloat(key, *f == 7.0f ? 8.0f : 7.0f);
    // Compares bits because == would fail for NaN, which differs from itself, and would accept 0.0
    // for a stored -0.0.
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(*f)) << got << " vs " << *f;
  }
  if (const auto* s = std::get_if<std::string>(&value)) {
    EXPECT_EQ(prefs.GetString(key, *s == "x" ? "y" : "x"), *s);
  }
}

TEST_F(PreferencesTest, ValuesRoundTripThroughTheFile) {
  struct Row {
    const char* name;
    std::string key;
    PrefValue value;
  };
  // The rows sit at the edges of each type. The string with a NUL is built with its length, 3,
  // since the constructor without one would stop at the NUL and keep only "a".
  const std::vector<Row> rows = {
      {"int zero", "INT_ZERO", int32_t{0}},
      {"int negative", "INT_NEG", int32_t{-1}},
      {"int min", "INT_MIN", std::numeric_limits<int32_t>::min()},
      {"int max", "INT_MAX", std::numeric_limits<int32_t>::max()},
      {"float fraction", "FLOAT_HALF", 0.1f},
      {"float whole", "FLOAT_WHOLE", 3.0f},
      {"float negative zero", "FLOAT_NEG_ZERO", -0.0f},
      {"float infinity", "FLOAT_INF", std::numeric_limits<float>::infinity()},
      {"float minus infinity", "FLOAT_NEG_INF", -std::numeric_limits<float>::infinity()},
      {"float NaN", "FLOAT_NAN", std::numeric_limits<float>::quiet_NaN()},
      {"float denormal", "FLOAT_DENORM", std::numeric_limits<float>::denorm_min()},
      {"float max", "FLOAT_MAX", std::numeric_limits<float>::max()},
      {"string empty", "STR_EMPTY", std::string()},
      {"string json", "KEY_LEVEL_GENERATION", std::string(R"({"Index":-1,"Board":[]})")},
      {"string with NUL", "STR_NUL", std::string("a\0b", 3)},
      {"string utf-8", "STR_UTF8", std::string("h\xc3\xa9llo \xe2\x9c\x93")},
      {"string SQL text", "STR_SQL", std::string("'); DROP TABLE prefs; --")},
      {"string large", "STR_LARGE", std::string(300000, 'z')},
      {"key with quotes", "it's \"quoted\"; --", int32_t{5}},
      {"empty key", "", std::string("empty key")},
  };
  {
    auto prefs = Open();
    ASSERT_TRUE(prefs->IsPersistent());
    // All rows are set before the first is checked, so a key that overwrote another would show.
    for (const Row& row : rows) SetValue(*prefs, row.key, row.value);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + " (in memory)");
      ExpectValue(*prefs, row.key, row.value);
    }
    ASSERT_TRUE(prefs->Save());
  }
  auto reopened = Open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectValue(*reopened, row.key, row.value);
  }
}

TEST_F(PreferencesTest, MissingKeysAndOtherTypesReadAsTheDefault) {
  {
    auto prefs = Open();
    prefs->SetInt("AN_INT", 4);
    prefs->SetFloat("A_FLOAT", 2.0f);
    prefs->SetString("A_STRING", "12");
    ASSERT_TRUE(prefs->Save());
  }
  // The stored type survives the file: a whole float does not come back as an int.
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "after reopening" : "as written");
    auto prefs = Open();
    // The first pass sets the values the file already holds and does not save; the second pass
    // depends on what the block above saved.
    if (!reopened) {
      prefs->SetInt("AN_INT", 4);
      prefs->SetFloat("A_FLOAT", 2.0f);
      prefs->SetString("A_STRING", "12");
    }
    // Without a default argument the getters give zero or an empty string.
    EXPECT_EQ(prefs->GetInt("MISSING"), 0);
    EXPECT_EQ(prefs->GetFloat("MISSING"), 0.0f);
    EXPECT_EQ(prefs->GetString("MISSING"), "");
    EXPECT_EQ(prefs->GetInt("MISSING", 9), 9);
    EXPECT_EQ(prefs->GetFloat("MISSING", 1.5f), 1.5f);
    EXPECT_EQ(prefs->GetString("MISSING", "dflt"), "dflt");
    EXPECT_FALSE(prefs->HasKey("MISSING"));

    // A getter of another type does not convert: the int 4 is not read as 4.0, nor the string "12"
    // as 12. The caller gets its default, as for a missing key.
    EXPECT_EQ(prefs->GetFloat("AN_INT", -1.0f), -1.0f);
    EXPECT_EQ(prefs->GetString("AN_INT", "d"), "d");
    EXPECT_EQ(prefs->GetInt("A_FLOAT", -1), -1);
    EXPECT_EQ(prefs->GetString("A_FLOAT", "d"), "d");
    EXPECT_EQ(prefs->GetInt("A_STRING", -1), -1);
    EXPECT_EQ(prefs->GetFloat("A_STRING", -1.0f), -1.0f);
    // HasKey does not depend on the type, so it still finds a key that the other getters treat as
    // missing.
    EXPECT_TRUE(prefs->HasKey("AN_INT"));
  }
}

TEST_F(PreferencesTest, WritingAnotherTypeReplacesTheKey) {
  {
    auto prefs = Open();
    prefs->SetInt("KEY", 3);
    // Puts the int row in the file first, so the second save has to replace an existing row and
    // its type, not just add one.
    ASSERT_TRUE(prefs->Save());
    prefs->SetString("KEY", "three");
    EXPECT_EQ(prefs->GetInt("KEY", -1), -1);
    ASSERT_TRUE(prefs->Save());
  }
  auto prefs = Open();
  EXPECT_EQ(prefs->GetString("KEY"), "three");
  EXPECT_EQ(prefs->GetInt("KEY", -1), -1);
}

// The blocks build on each other: each one opens the file as the block before left it.
TEST_F(PreferencesTest, DeletionsReachTheFileOnlyWithSave) {
  {
    auto prefs = Open();
    prefs->SetInt("A", 1);
    prefs->SetInt("B", 2);
    EXPECT_TRUE(prefs->HasKey("A"));
    ASSERT_TRUE(prefs->Save());
    // Takes effect in memory at once, but no Save follows, so the next block must find A again.
    prefs->DeleteKey("A");
    EXPECT_FALSE(prefs->HasKey("A"));
    EXPECT_EQ(prefs->GetInt("A", -1), -1);
  }
  {
    SCOPED_TRACE("unsaved deletion");
    auto prefs = Open();
    EXPECT_TRUE(prefs->HasKey("A"));
    prefs->DeleteKey("A");
    // Deleting a key that does not exist must not make the save fail.
    prefs->DeleteKey("NEVER_SET");
    ASSERT_TRUE(prefs->Save());
  }
  {
    SCOPED_TRACE("saved deletion");
    auto prefs = Open();
    EXPECT_FALSE(prefs->HasKey("A"));
    EXPECT_EQ(prefs->GetInt("B"), 2);
    // Set, delete and set again before one save: the last write wins.
    prefs->SetInt("C", 1);
    prefs->DeleteKey("C");
    prefs->SetInt("D", 1);
    prefs->DeleteKey("D");
    prefs->SetInt("D", 4);
    ASSERT_TRUE(prefs->Save());
  }
  auto prefs = Open();
  EXPECT_FALSE(prefs->HasKey("C"));
  EXPECT_EQ(prefs->GetInt("D"), 4);
}

TEST_F(PreferencesTest, DeleteAllClearsTheFileAndKeepsLaterWrites) {
  {
    auto prefs = Open();
    prefs->SetInt("A", 1);
    prefs->SetString("B", "b");
    ASSERT_TRUE(prefs->Save());
    // Neither this nor the write of C is saved, so the next block must see A and no C.
    prefs->DeleteAll();
    EXPECT_FALSE(prefs->HasKey("A"));
    prefs->SetInt("C", 3);
  }
  {
    SCOPED_TRACE("unsaved DeleteAll");
    auto prefs = Open();
    EXPECT_TRUE(prefs->HasKey("A"));
    EXPECT_FALSE(prefs->HasKey("C"));
    prefs->DeleteAll();
    // Written after DeleteAll but stored by the same save: the clearing has to come first, or C
    // would be lost with the old keys.
    prefs->SetInt("C", 3);
    ASSERT_TRUE(prefs->Save());
  }
  auto prefs = Open();
  EXPECT_FALSE(prefs->HasKey("A"));
  EXPECT_FALSE(prefs->HasKey("B"));
  EXPECT_EQ(prefs->GetInt("C"), 3);
}

TEST_F(PreferencesTest, UnsavedWritesAreLostOnReopen) {
  {
    auto prefs = Open();
    prefs->SetInt("COIN", 100);
    ASSERT_TRUE(prefs->Save());
    // The file holds 100 and memory 250. Destroying the store does not save, so the reopened one
    // reads 100.
    prefs->SetInt("COIN", 250);
    prefs->SetString("NEW", "new");
    EXPECT_TRUE(prefs->HasUnsavedChanges());
  }
  auto prefs = Open();
  EXPECT_EQ(prefs->GetInt("COIN"), 100);
  EXPECT_FALSE(prefs->HasKey("NEW"));
}

TEST_F(PreferencesTest, SaveWithoutChangesLeavesTheFileAlone) {
  auto prefs = Open();
  prefs->SetInt("A", 1);
  prefs->SetFloat("F", 0.0f);
  ASSERT_TRUE(prefs->Save());
  // In WAL mode SQLite appends each commit to this file beside the database, so comparing its
  // bytes shows whether a save wrote anything. The store stays open throughout, because closing
  // the last connection normally removes the log.
  const std::filesystem::path wal = File().string() + "-wal";
  const std::string before = ReadBytes(wal);
  // ReadBytes gives an empty string for a missing file, so without this check two reads of a
  // missing log would count as unchanged.
  ASSERT_FALSE(before.empty());

  // Writing the values the store already holds is no change either.
  prefs->SetInt("A", 1);
  prefs->SetFloat("F", 0.0f);
  prefs->DeleteKey("NEVER_SET");
  EXPECT_FALSE(prefs->HasUnsavedChanges());
  ASSERT_TRUE(prefs->Save());
  // Compared inside EXPECT_TRUE so a failure does not print the binary contents.
  EXPECT_TRUE(ReadBytes(wal) == before) << "a save without changes wrote to the file";

  // -0.0 equals 0.0 but is another value.
  prefs->SetFloat("F", -0.0f);
  EXPECT_TRUE(prefs->HasUnsavedChanges());
  ASSERT_TRUE(prefs->Save());
  EXPECT_TRUE(ReadBytes(wal) != before) << "the save did not reach the file";
  // Checks the sign bit because -0.0 == 0.0 holds. The default 1.0 has that bit clear, so a
  // missing key fails too.
  EXPECT_TRUE(std::signbit(Open()->GetFloat("F", 1.0f)));
}

TEST_F(PreferencesTest, ApplicationHooksSave) {
  struct Row {
    const char* name;
    void (*hook)(Preferences&);
    bool saves;
  };
  const Row rows[] = {
      {"pause", [](Preferences& p) { p.OnApplicationPause(true); }, true},
      {"resume", [](Preferences& p) { p.OnApplicationPause(false); }, false},
      {"quit", [](Preferences& p) { p.OnApplicationQuit(); }, true},
  };
  // Tracks what the file should hold: pause saves 1, resume sets 2 but goes back to 1, and quit
  // saves 2.
  int value = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ++value;
    {
      auto prefs = Open();
      const int before = prefs->GetInt("V");
      prefs->SetInt("V", value);
      row.hook(*prefs);
      EXPECT_EQ(prefs->HasUnsavedChanges(), !row.saves);
      // The hook did not save, so the file must still hold the value read on opening.
      if (!row.saves) value = before;
    }
    EXPECT_EQ(Open()->GetInt("V"), value);
  }
}

TEST_F(PreferencesTest, InstanceIsSetByTheOwnerAndClearedWhenItDies) {
  EXPECT_EQ(Preferences::Instance(), nullptr);
  {
    Preferences prefs(File());
    // Constructing a store does not register it; SetInstance has to be called.
    EXPECT_EQ(Preferences::Instance(), nullptr);
    Preferences::SetInstance(&prefs);
    EXPECT_EQ(Preferences::Instance(), &prefs);
    { Preferences other(_folder.Path() / "other.sqlite"); }
    // The death of a store that is not the registered one leaves the instance in place.
    EXPECT_EQ(Preferences::Instance(), &prefs);
  }
  EXPECT_EQ(Preferences::Instance(), nullptr);
}

// No store can be opened at the path: one error names it, the game keeps running on
// values in memory, and whatever is there is left as it was. (Files that are there but
// not a usable store are moved aside; PreferencesFileTest covers them.)
TEST_F(PreferencesTest, UnusableFileFallsBackToMemory) {
  struct Row {
    const char* name;
    // Prepares the folder; returns the path to open.
    std::filesystem::path (*prepare)(PreferencesTest&);
  };
  const Row rows[] = {
      {"folder at the path",
       [](PreferencesTest& t) {
         std::filesystem::create_directory(t.File());
         return t.File();
       }},
      {"folder cannot be created",
       [](PreferencesTest& t) {
         // A plain file stands where a parent folder is needed, so the folder below it cannot be
         // created whatever the user's permissions.
         WriteBytes(t._folder.Path() / "plain-file", "x");
         return t._folder.Path() / "plain-file" / "velmoth" / "prefs.sqlite";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::error_code ec;
    // The rows share one folder, so what the row before left there is removed first.
    for (const auto& entry : std::filesystem::directory_iterator(_folder.Path()))
      std::filesystem::remove_all(entry.path(), ec);
    const std::filesystem::path path = row.prepare(*this);
    const bool isFile = std::filesystem::is_regular_file(path);
    const std::string bytesBefore = isFile ? ReadBytes(path) : std::string();

    LogCapture log;
    {
      Preferences prefs(path);
      ASSERT_EQ(log.Errors().size(), 1u) << (log.Lines().empty() ? "" : log.Lines().front());
      EXPECT_NE(log.Errors().front().find(path.string()), std::string::npos)
          << log.Errors().front();
      EXPECT_FALSE(prefs.IsPersistent());

      prefs.SetInt("COIN", 5);
      EXPECT_EQ(prefs.GetInt("COIN"), 5);
      // Save reports failure without a file, but the value in memory stays usable.
      EXPECT_FALSE(prefs.Save());
      EXPECT_EQ(prefs.GetInt("COIN"), 5);
    }
    // Counted again once the store is gone: neither the failed Save nor the destructor may add a
    // second error.
    EXPECT_EQ(log.Errors().size(), 1u);
    if (isFile) {
      EXPECT_TRUE(ReadBytes(path) == bytesBefore) << "the file was changed";
    }
  }
}

TEST_F(PreferencesTest, UnreadableRowsAreSkippedWithAWarning) {
  {
    auto prefs = Open();
    prefs->SetInt("GOOD", 1);
    ASSERT_TRUE(prefs->Save());
  }
  // The last number is 2^32, which would turn into 0 if it were cut to 32 bits, so the range has
  // to be checked before narrowing.
  Exec(
      "INSERT INTO prefs VALUES ('UNKNOWN_TYPE', 9, 1);"
      "INSERT INTO prefs VALUES ('INT_AS_TEXT', 0, 'abc');"
      "INSERT INTO prefs VALUES ('INT_TOO_BIG', 0, 4294967296);");
  // Created after the inserts and before Open, since the rows are read and the warnings logged
  // while the store opens.
  LogCapture log;
  auto prefs = Open();
  EXPECT_TRUE(prefs->IsPersistent());
  // Bad rows cost only themselves: the store stays persistent and GOOD is still read.
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(prefs->GetInt("GOOD"), 1);
  for (const char* key : {"UNKNOWN_TYPE", "INT_AS_TEXT", "INT_TOO_BIG"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(prefs->HasKey(key));
    EXPECT_TRUE(log.Contains(key));
  }
}

TEST_F(PreferencesTest, SaveThatCannotWriteKeepsTheChanges) {
  auto prefs = Open();
  prefs->SetInt("COIN", 1);
  ASSERT_TRUE(prefs->Save());
  prefs->SetInt("COIN", 2);
  // Leaves a deletion and a new key pending; both must outlast the failed saves below.
  prefs->DeleteKey("COIN");
  prefs->SetInt("GEM", 3);

  // Another connection holds the write lock, as a second copy of the game might.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // Takes the write lock at once, without having to write anything.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    EXPECT_FALSE(prefs->Save());
    EXPECT_FALSE(prefs->Save());
    // Two failed saves log one error between them, so repeated attempts do not fill the log.
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(prefs->HasUnsavedChanges());
  }
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  // The pending changes are written now without being set again.
  EXPECT_TRUE(prefs->Save());
  EXPECT_FALSE(prefs->HasUnsavedChanges());
  auto reopened = Open();
  EXPECT_FALSE(reopened->HasKey("COIN"));
  EXPECT_EQ(reopened->GetInt("GEM"), 3);
}

// Restores an environment variable when it goes out of scope.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : _name(name) {
    // Copies the text, because a later setenv may invalidate the pointer from getenv.
    if (const char* v = std::getenv(name)) _old = v;
  }
  // Tells an unset variable from an empty one: an empty value is put back as empty, a missing one
  // is removed.
  ~EnvGuard() {
    if (_old)
      setenv(_name, _old->c_str(), 1);
    else
      unsetenv(_name);
  }
  // Null removes the variable, while an empty string leaves it set but empty.
  void Set(const char* value) {
    if (value)
      setenv(_name, value, 1);
    else
      unsetenv(_name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the uses here pass literals.
  const char* _name;
  std::optional<std::string> _old;
};

TEST_F(PreferencesTest, DefaultPathFollowsTheDataFolderRules) {
  struct Row {
    const char* name;
    const char* xdg;
    const char* home;
    const char* expected;  // null: no path
  };
  // Only an absolute XDG_DATA_HOME is used; empty, relative and unset ones fall back to HOME.
  const Row rows[] = {
      {"XDG_DATA_HOME", "/data/me", "/home/me", "/data/me/velmoth/prefs.sqlite"},
      {"XDG_DATA_HOME empty", "", "/home/me", "/home/me/.local/share/velmoth/prefs.sqlite"},
      {"XDG_DATA_HOME relative", "data", "/home/me", "/home/me/.local/share/velmoth/prefs.sqlite"},
      {"XDG_DATA_HOME unset", nullptr, "/home/me", "/home/me/.local/share/velmoth/prefs.sqlite"},
      {"nothing set", nullptr, nullptr, nullptr},
  };
  EnvGuard xdg("XDG_DATA_HOME");
  EnvGuard home("HOME");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    xdg.Set(row.xdg);
    home.Set(row.home);
    auto path = Preferences::DefaultPath();
    // Stops the test here on a mismatch, before the path is dereferenced below.
    ASSERT_EQ(path.Ok(), row.expected != nullptr);
    if (row.expected) {
      EXPECT_EQ(path->string(), row.expected);
    }
  }

  xdg.Set(nullptr);
  home.Set(nullptr);
  {
    LogCapture log;
    Preferences prefs;
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_EQ(log.Errors().size(), 1u);
  }

  // Neither folder exists, so the store has to create these two and "velmoth" below them.
  const std::filesystem::path data = _folder.Path() / "not" / "yet";
  xdg.Set(data.c_str());
  {
    Preferences prefs;
    EXPECT_TRUE(prefs.IsPersistent());
    EXPECT_EQ(prefs.File(), data / "velmoth" / "prefs.sqlite");
    prefs.SetInt("A", 1);
    EXPECT_TRUE(prefs.Save());
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "velmoth" / "prefs.sqlite"));
  EXPECT_EQ(Preferences().GetInt("A"), 1);
}

TEST_F(PreferencesTest, UseFromAnotherThreadStops) {
  // This style runs the test binary again for the child process, which suits a test that starts
  // threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto prefs = Open();
  // The statement runs in a child process whose error output must match the text. The join lets
  // the new thread reach the check; destroying an unjoined thread would also end the process, but
  // without that message.
  EXPECT_DEATH(std::thread([&] { prefs->SetInt("A", 1); }).join(), "off the thread");
}

}  // namespace
