#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// Holds a web request to its deadline. Every socket the request opens is handed to
// Adopt() (httplib's socket-options hook, which the clients it makes to follow a redirect
// inherit); when the deadline passes, a watcher thread shuts them all down, so a connect
// or read that is blocked waiting for a slow server returns at once instead of after its
// own timeout. The watcher keeps a duplicate handle of each socket: shutting it down is
// safe even after the request's client closed its own handle, and never hits a handle
// number that has since been reused for something else. Made, used and destroyed on one
// thread (the request's worker), except Cut, which a canceller calls while it lives; the
// destructor stops the watcher and closes the handles.
class SocketDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SocketDeadline(Clock::time_point deadline);
  ~SocketDeadline();
  SocketDeadline(const SocketDeadline&) = delete;
  SocketDeadline& operator=(const SocketDeadline&) = delete;

  // Watches `socket` from now on; shuts it down at once when the deadline has passed or
  // the watch was cut.
  void Adopt(int socket);
  bool Expired() const { return Clock::now() >= _deadline; }
  // Shuts every socket down now, as the deadline would (a cancelled request). Any thread.
  void Cut();
  bool IsCut() const;

 private:
  void Watch();

  const Clock::time_point _deadline;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  bool _finished = false;
  bool _cut = false;
  std::vector<int> _sockets;
  std::thread _watcher;
};

}  // namespace engine
