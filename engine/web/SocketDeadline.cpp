/*
 * Shuts down a request's sockets when its deadline passes or it is cut. A watcher thread sleeps
 * until the deadline or the destructor's signal, and the mutex guards the socket list and both
 * flags.
 */
#include "engine/web/SocketDeadline.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine {

SocketDeadline::SocketDeadline(Clock::time_point deadline) : _deadline(deadline) {
  _watcher = std::thread([this] { Watch(); });
}

SocketDeadline::~SocketDeadline() {
  {
    std::lock_guard lock(_mutex);
    _finished = true;
  }
  _wake.notify_all();
  _watcher.join();
  // Closed only after the join, so the watcher cannot shut down a number already given back.
  for (int socket : _sockets) ::close(socket);
}

void SocketDeadline::Adopt(int socket) {
  int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  std::lock_guard lock(_mutex);
  _sockets.push_back(copy);
  // A cut goes through the list only once, so a socket that arrives later must be shut down here.
  if (_cut) ::shutdown(copy, SHUT_RDWR);
}

void SocketDeadline::Cut() {
  std::lock_guard lock(_mutex);
  if (_cut) return;
  if (_cut) return;
  _cut = true;
  for (int socket : _sockets) ::shutdown(socket, SHUT_RDWR);
}

bool SocketDeadline::IsCut() const {
  std::lock_guard lock(_mutex);
  return _cut;
}

void SocketDeadline::Watch() {
  std::unique_lock lock(_mutex);
  if (_wake.wait_until(lock, _deadline, [this] { return _finished; })) return;
  // Shutting a socket down wakes whoever waits on it; the request's client then sees a
  // closed connection and returns.
  if (_cut) return;
  _cut = true;
  for (int socket : _sockets) ::shutdown(socket, SHUT_RDWR);
}

}  // namespace engine
