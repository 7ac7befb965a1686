#include "app/DebugChannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class DebugChannelTest : public ::testing::Test {
 protected:
  DebugChannelTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmoth-dc-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
  }
  ~DebugChannelTest() override {
    for (int fd : clients) close(fd);
    channel.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Answers name the request, so the order of answers shows.
  void OpenChannel() {
    auto opened = Game::DebugChannel::Open(
        path, [](std::string_view r) { return "{\"echo\":\"" + std::string(r) + "\"}"; });
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    channel = std::move(opened.Value());
  }
  int Connect() {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    clients.push_back(fd);
    return fd;
  }
  void Send(int fd, const std::string& bytes) {
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Polls the channel as the game's frames do until `lines` answers (or the end of the
  // connection) have come, for at most two seconds.
  std::vector<std::string> Receive(int fd, size_t lines, bool* closed = nullptr) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until &&
           static_cast<size_t>(std::count(got.begin(), got.end(), '\n')) < lines) {
      channel->Poll();
      char buffer[4096];
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0) {
        if (closed) *closed = true;
        break;
      }
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      usleep(1000);
    }
    std::vector<std::string> out;
    for (size_t start = 0, end; (end = got.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(got.substr(start, end - start));
    return out;
  }

  std::filesystem::path folder;
  std::filesystem::path path;
  std::unique_ptr<Game::DebugChannel> channel;
  std::vector<int> clients;
};

// Requests come in pieces and several at once; every whole line gets its answer, in order,
// and a line still open waits for its end.
TEST_F(DebugChannelTest, WholeLinesAreAnsweredInOrder) {
  path = folder / "channel.sock";
  OpenChannel();
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  Send(fd, "sta");
  EXPECT_TRUE(Receive(fd, 1).empty()) << "half a line is not a request";
  Send(fd, "te\r\nboard\nhol");
  Send(fd, "der\n");
  const auto answers = Receive(fd, 3);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], R"({"echo":"state"})");
  EXPECT_EQ(answers[1], R"({"echo":"board"})");
  EXPECT_EQ(answers[2], R"({"echo":"holder"})");
}

// A request longer than the limit is refused and its client disconnected; the channel goes
// on answering others.
TEST_F(DebugChannelTest, AnOverlongRequestEndsItsConnection) {
  path = folder / "channel.sock";
  OpenChannel();
  const int bad = Connect();
  const int good = Connect();
  ASSERT_GE(bad, 0);
  ASSERT_GE(good, 0);
  Send(bad, std::string(Game::DebugChannel::kMaxRequestBytes + 10, 'x'));
  bool closed = false;
  const auto refused = Receive(bad, 2, &closed);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], R"({"error":"request too long"})");
  EXPECT_TRUE(closed);
  Send(good, "ping\n");
  const auto answered = Receive(good, 1);
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0], R"({"echo":"ping"})");
}

// The channel opens only where the user's own socket may go, and nothing already at the path
// is touched, except a socket of a killed run, which is replaced.
TEST_F(DebugChannelTest, ItOpensOnlyAtAFreeOrStalePath) {
  struct Row {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    bool opens;
    const char* error;
  };
  const Row rows[] = {
      {"a free path", [](const auto&) {}, true, ""},
      {"a file of the user's", [](const auto& p) { std::ofstream(p) << "keep me"; }, false,
       "the path exists already"},
      {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }, false,
       "the path exists already"},
      {"a folder that does not exist", [](const auto&) {}, false, "does not exist"},
      {"a stale socket of a killed run",
       [](const auto& p) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
         close(fd);  // bound, never listening: what a killed run leaves
       },
       true, ""},
      {"a path too long for a socket", [](const auto&) {}, false, "longer than"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::path p = folder / (std::string("c") + std::to_string(&row - rows));
    if (std::string(row.name) == "a folder that does not exist") p = folder / "nowhere" / "c.sock";
    if (std::string(row.name) == "a path too long for a socket") p = folder / std::string(200, 'l');
    row.prepare(p);
    auto opened = Game::DebugChannel::Open(p, [](std::string_view) { return std::string("{}"); });
    EXPECT_EQ(static_cast<bool>(opened), row.opens) << (opened ? "" : opened.ErrorMessage());
    if (!opened) {
      EXPECT_NE(opened.ErrorMessage().find(row.error), std::string::npos) << opened.ErrorMessage();
      continue;
    }
    struct stat st;
    ASSERT_EQ(lstat(p.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only its owner may connect";
    opened.Value().reset();
    EXPECT_FALSE(std::filesystem::exists(p)) << "the socket goes with the channel";
  }
  std::ifstream kept(folder / "c1");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me") << "a file at the path is left as it was";
}

// A second game cannot take over the socket of one that is running.
TEST_F(DebugChannelTest, ALiveChannelIsNotTakenOver) {
  path = folder / "channel.sock";
  OpenChannel();
  auto second = Game::DebugChannel::Open(path, [](std::string_view) { return std::string(); });
  ASSERT_FALSE(second);
  const int fd = Connect();
  ASSERT_GE(fd, 0) << "the first channel still listens";
  Send(fd, "ping\n");
  EXPECT_EQ(Receive(fd, 1).size(), 1u);
}

}  // namespace
