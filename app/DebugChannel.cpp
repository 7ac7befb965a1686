/*
 * Serves newline-separated requests over a Unix stream socket without stalling the caller. Open
 * checks the path, binds and listens, then returns an object that owns the descriptor and the
 * socket file. Poll accepts newcomers, then for each client moves bytes from the socket into In,
 * whole lines through the answer function into Out, and Out back to the socket. A client leaves in
 * two steps: Closing stops the reading while Out drains, and Fd -1 marks a descriptor already
 * closed, after which Poll erases the entry.
 */
#include "app/DebugChannel.h"

#include <errno.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"

namespace Game {
namespace {

using Opened = engine::Result<std::unique_ptr<DebugChannel>>;

// Reads errno, so it has to run before any clean-up call that may overwrite it; Open therefore
// stores the text before close and unlink.
std::string Errno(const char* what) {
  return fmt::format("{}: {}", what, std::strerror(errno));
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The terminating zero has to fit too: with the 108 bytes of sun_path on Linux, a path of 107 is
  // accepted and one of 108 refused.
  if (text.empty() || text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// A socket left at `address` by a run that is gone: nobody accepts on it.
bool Stale(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // When no probe can be made the socket counts as live, so its file is left alone.
  if (probe < 0) return false;
  const bool live =
      connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return !live;
}

}  // namespace

Opened DebugChannel::Open(const std::filesystem::path& path, Answer answer) {
  sockaddr_un address;
  if (!FillAddress(path, address))
    return Opened::Fail(fmt::format("debug channel {}: the path is empty or longer than {} bytes",
                                    path.string(), sizeof address.sun_path - 1));
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Opened::Fail(fmt::format("debug channel {}: the folder {} does not exist", path.string(),
                                    folder.string()));
  if (st.st_uid != geteuid())
    return Opened::Fail(fmt::format("debug channel {}: the folder {} is not the user's own",
                                    path.string(), folder.string()));
  // lstat looks at the entry itself, so a symbolic link is refused even if it points to a socket.
  if (lstat(path.c_str(), &st) == 0) {
    // Only our own socket of a killed run is replaced; anything else is somebody's file.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid() || !Stale(address))
      return Opened::Fail(
          fmt::format("debug channel {}: the path exists already and is not a socket left by "
                      "an earlier run of this user",
                      path.string()));
    if (unlink(path.c_str()) != 0)
      return Opened::Fail(fmt::format("debug channel {}: {}", path.string(), Errno("unlink")));
  }
  // Non-blocking, so the loop in Accept ends when nobody is waiting instead of holding up the
  // frame.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Opened::Fail(fmt::format("debug channel: {}", Errno("socket")));
  // Owner only from the start; the chmod after bind keeps it so whatever the umask was.
  const mode_t previous = umask(0077);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // The mask belongs to the whole process, so it is put back at once, whether or not bind
  // succeeded.
  umask(previous);
  if (bound != 0) {
    const std::string why = Errno("bind");
    close(fd);
    return Opened::Fail(fmt::format("debug channel {}: {}", path.string(), why));
  }
  if (chmod(path.c_str(), 0600) != 0 || listen(fd, static_cast<int>(kMaxClients)) != 0) {
    const std::string why = Errno("listen");
    close(fd);
    // bind has created the file, and no DebugChannel exists yet to remove it.
    unlink(path.c_str());
    return Opened::Fail(fmt::format("debug channel {}: {}", path.string(), why));
  }
  return Opened(std::unique_ptr<DebugChannel>(new DebugChannel(path, fd, std::move(answer))));
}

DebugChannel::DebugChannel(std::filesystem::path path, int fd, Answer answer)
    : _path(std::move(path)), _listen(fd), _answer(std::move(answer)) {}

DebugChannel::~DebugChannel() {
  for (Client& c : _clients) close(c.Fd);
  if (_listen >= 0) {
    close(_listen);
    unlink(_path.c_str());
  }
}

void DebugChannel::Poll() {
  Accept();
  for (Client& c : _clients) {
    if (!c.Closing) Read(c);
    Write(c);
  }
  // Still true once Fd is -1, so the same test picks whom to close and whom to erase; a Client
  // does not close its descriptor itself.
  auto gone = [](const Client& c) { return c.Fd < 0 || (c.Closing && c.Out.empty()); };
  for (Client& c : _clients)
    if (gone(c) && c.Fd >= 0) {
      close(c.Fd);
      c.Fd = -1;
    }
  _clients.erase(std::remove_if(_clients.begin(), _clients.end(), gone), _clients.end());
}

void DebugChannel::Accept() {
  for (;;) {
    const int fd = accept4(_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
      engine::Log::Warning("Debug channel: a client of another user was refused");
      close(fd);
      continue;
    }
    // A fifth client is accepted and closed at once, so it sees the end of the stream rather than
    // waiting in the queue.
    if (_clients.size() >= kMaxClients) {
      close(fd);
      continue;
    }
    Client client;
    client.Fd = fd;
    _clients.push_back(std::move(client));
  }
}

void DebugChannel::Read(Client& client) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(client.Fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      client.In.append(buffer, static_cast<size_t>(n));
      if (client.In.size() > 4 * kMaxRequestBytes) break;  // answered or refused below
      continue;
    }
    // At the end of input the complete lines already in In are still answered and sent; an
    // unfinished last line is dropped.
    if (n == 0) client.Closing = true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      close(client.Fd);
      client.Fd = -1;
      return;
    }
    break;
  }
  // With "ping\nsta" in In, ping is answered, start becomes 5 and "sta" stays for the next Poll.
  // Each line is a view into In, so In must not change before its answer is made.
  size_t start = 0;
  for (size_t end; (end = client.In.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string_view line(client.In.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxRequestBytes) {
      client.Out += R"({"error":"request too long"})"
                    "\n";
      client.Closing = true;
      client.In.clear();
      return;
    }
    client.Out += _answer(line);
    client.Out += '\n';
  }
  client.In.erase(0, start);
  if (client.In.size() > kMaxRequestBytes) {
    client.Out += R"({"error":"request too long"})"
                  "\n";
    client.Closing = true;
    client.In.clear();
  }
}

void DebugChannel::Write(Client& client) {
  while (client.Fd >= 0 && !client.Out.empty()) {
    // MSG_NOSIGNAL turns a write to a departed client into an error, where SIGPIPE would by
    // default end the game.
    const ssize_t n = send(client.Fd, client.Out.data(), client.Out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      client.Out.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    close(client.Fd);
    client.Fd = -1;
    return;
  }
  if (client.Out.size() > kMaxPendingBytes) {
    // A client that does not read its answers would make the game keep them forever.
    close(client.Fd);
    client.Fd = -1;
  }
}

}  // namespace Game
