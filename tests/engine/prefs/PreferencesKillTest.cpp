#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/engine/prefs/kill_child/KillRound.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A child process that saves rounds until killed; reports arrive on a pipe.
class SavingChild {
 public:
  explicit SavingChild(const std::filesystem::path& file) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      ADD_FAILURE() << "pipe2: " << std::strerror(errno);
      return;
    }
    _read = fds[0];
    const int writeEnd = fds[1];
    const std::string fileArg = file.string();
    const std::string fdArg = std::to_string(writeEnd);
    const char* child = VELMOTH_PREFS_KILL_CHILD;
    char* const argv[] = {const_cast<char*>(child), const_cast<char*>(fileArg.c_str()),
                          const_cast<char*>(fdArg.c_str()), nullptr};
    _pid = fork();
    if (_pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      fcntl(writeEnd, F_SETFD, 0);
      int flags = fcntl(writeEnd, F_GETFL);
      fcntl(writeEnd, F_SETFL, flags & ~O_NONBLOCK);
      execv(child, argv);
      _exit(127);
    }
    close(writeEnd);
    if (_pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  }
  ~SavingChild() {
    if (_pid > 0) Kill();
    if (_read >= 0) close(_read);
  }

  // Reads what has arrived; waits up to `wait` for the first bytes. Returns the highest
  // round reported so far (0 when none).
  int32_t Drain(std::chrono::milliseconds wait) {
    pollfd p{_read, POLLIN, 0};
    poll(&p, 1, static_cast<int>(wait.count()));
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(_read, buffer, sizeof buffer);
      if (n <= 0) break;
      _pending.append(buffer, static_cast<size_t>(n));
    }
    while (_pending.size() >= sizeof(int32_t)) {
      int32_t round;
      std::memcpy(&round, _pending.data(), sizeof round);
      _pending.erase(0, sizeof round);
      EXPECT_GT(round, _lastReported) << "rounds must rise";
      _lastReported = round;
    }
    return _lastReported;
  }

  // SIGKILLs the child and reaps it; false when it had already ended by itself.
  bool Kill() {
    kill(_pid, SIGKILL);
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    ADD_FAILURE() << "child ended before the kill: "
                  << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status)));
    return false;
  }

  int32_t LastReported() const { return _lastReported; }

 private:
  pid_t _pid = -1;
  int _read = -1;
  std::string _pending;
  int32_t _lastReported = 0;
};

std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

// Checks that the file opens cleanly and holds one whole saved round, at least the last
// one reported and at most one more (saved, then killed before it could report).
// Returns the round found.
int32_t ExpectWholeRound(const std::filesystem::path& file, int32_t reported) {
  engine::LogCapture log;
  engine::Preferences prefs(file);
  EXPECT_TRUE(prefs.IsPersistent());
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  const int32_t round = prefs.GetInt("ROUND", 0);
  EXPECT_GE(round, reported) << "a round reported saved is gone";
  EXPECT_LE(round, reported + 1);
  if (round == 0) return round;
  EXPECT_EQ(prefs.GetFloat("ROUND_F"), killtest::FloatValue(round));
  for (int k = 0; k < killtest::StringKeyCount; ++k) {
    EXPECT_EQ(prefs.GetString(killtest::StringKey(k)), killtest::StringValue(round, k))
        << "key " << k << " of round " << round;
  }
  EXPECT_EQ(prefs.GetInt(killtest::MarkerKey(round)), round);
  EXPECT_FALSE(prefs.HasKey(killtest::MarkerKey(round - 1))) << "a saved deletion is undone";
  return round;
}

// A child saves in a loop and is killed at random moments: in the middle of creating or
// opening the file, between saves and inside them. After every kill the file is either
// absent (killed before the store had created it, nothing saved) or opens cleanly and
// holds every round the child reported as saved, whole.
TEST(PreferencesKillTest, KilledWriterLosesNothingSaved) {
  prefstest::TempFolder folder;
  const std::filesystem::path file = folder.Path() / "prefs.sqlite";

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> early(0, 15);
  std::uniform_int_distribution<int> late(0, 25);
  std::bernoulli_distribution killEarly(0.2);

  // The kills are counted, not timed: a loaded machine takes longer, and only a child that
  // hangs for minutes runs into the deadline.
  const auto deadline = Clock::now() + 200s;
  constexpr int WantedKills = 120;
  int kills = 0;
  int killsAfterSaves = 0;
  int killsBeforeFile = 0;
  int32_t saved = 0;
  while (kills < WantedKills && Clock::now() < deadline) {
    SavingChild child(file);
    if (killEarly(random)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(early(random)));
    } else {
      // Let it reach its loop, then kill it at a random point of a save.
      if (child.Drain(2000ms) == 0) child.Drain(2000ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(late(random)));
    }
    if (!child.Kill()) break;
    ++kills;
    const int32_t reported = child.Drain(0ms);
    if (reported > 0) ++killsAfterSaves;
    const int32_t expected = std::max(saved, reported);
    SCOPED_TRACE("kill " + std::to_string(kills) + ", last reported round " +
                 std::to_string(expected));
    // The store creates its file whole and renames it into place, so a child killed
    // before that leaves no file; which is right as long as it saved nothing.
    if (!std::filesystem::exists(file)) {
      ASSERT_EQ(expected, 0) << "the file is gone after rounds were saved";
      ++killsBeforeFile;
      continue;
    }
    ASSERT_EQ(IntegrityCheck(file), "ok");
    saved = ExpectWholeRound(file, expected);
    // What a killed writer leaves is always its own store, never something to move aside.
    for (const std::string& name : prefstest::Names(folder.Path())) {
      ASSERT_TRUE(name.find(".damaged-") == std::string::npos &&
                  name.find(".foreign-") == std::string::npos)
          << name;
    }
    if (HasFailure()) break;
  }
  EXPECT_GE(kills, 100) << "too few kills in the time allowed";
  EXPECT_GE(killsAfterSaves, kills / 2) << "most kills should land after saves began";
  EXPECT_GT(saved, 0);
  RecordProperty("kills", kills);
  RecordProperty("rounds", saved);
  RecordProperty("kills_before_the_file", killsBeforeFile);
}

}  // namespace
