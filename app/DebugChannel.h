#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace Game {

// A local line channel for drivers of the running game (end-to-end tests, tools): a Unix-domain
// stream socket at a path the user gives. A client writes one request a line (at most
// kMaxRequestBytes, "\n" ends it) and gets one answer a line, in order; what a request means is
// the `answer` function's (DebugAnswers), which only reads the game. Nothing a client sends is
// run, opened or written anywhere: a request is a word looked up by the answer function.
//
// Safety: the socket's folder must exist and belong to the user running the game; the path must
// not exist yet, except as a socket of the same user left behind by a killed run, which is
// replaced; the socket is made readable and writable by its owner only, and a client of another
// user (SO_PEERCRED) is refused. A line too long, or a client that stops reading its answers
// (more than kMaxPendingBytes waiting), is disconnected. At most kMaxClients at once.
//
// Life cycle: Open on the main thread; Poll once a frame on the main thread (never blocks:
// accepts, reads what has come, answers whole lines, writes what the socket takes); the
// destructor closes every client and removes the socket file.
class DebugChannel {
 public:
  using Answer = std::function<std::string(std::string_view request)>;

  static constexpr size_t kMaxRequestBytes = 1024;
  static constexpr size_t kMaxPendingBytes = 8u << 20;
  static constexpr size_t kMaxClients = 4;

  static engine::Result<std::unique_ptr<DebugChannel>> Open(const std::filesystem::path& path,
                                                            Answer answer);
  ~DebugChannel();
  DebugChannel(const DebugChannel&) = delete;
  DebugChannel& operator=(const DebugChannel&) = delete;

  void Poll();

  const std::filesystem::path& Path() const { return _path; }
  size_t ClientCount() const { return _clients.size(); }

 private:
  struct Client {
    int Fd = -1;
    std::string In;
    std::string Out;
    bool Closing = false;
  };

  DebugChannel(std::filesystem::path path, int fd, Answer answer);
  void Accept();
  void Read(Client& client);
  void Write(Client& client);

  std::filesystem::path _path;
  int _listen = -1;
  Answer _answer;
  std::vector<Client> _clients;
};

}  // namespace Game
