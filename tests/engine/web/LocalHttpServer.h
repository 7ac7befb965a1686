#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

// An HTTP server on 127.0.0.1 for tests of web requests: the test adds its routes to
// Routes(), then Start() binds a free port and serves on a thread of its own. Handlers that
// must hold an answer back call Pause, which returns as soon as the server goes, so no
// answer outlives the test. The destructor lets every paused handler go, stops the server
// and joins its thread.
class LocalHttpServer {
 public:
  LocalHttpServer() = default;
  ~LocalHttpServer() {
    {
      std::lock_guard lock(_mutex);
      _released = true;
    }
    _release.notify_all();
    _server.stop();
    if (_thread.joinable()) _thread.join();
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& Routes() { return _server; }

  void Start() {
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
  }
  int Port() const { return _port; }

  // Waits `time` or until the server goes; true when it goes. Handlers' threads only.
  bool Pause(std::chrono::milliseconds time) {
    std::unique_lock lock(_mutex);
    return _release.wait_for(lock, time, [this] { return _released; });
  }

 private:
  httplib::Server _server;
  std::thread _thread;
  int _port = 0;
  std::mutex _mutex;
  std::condition_variable _release;
  bool _released = false;
};

}  // namespace testing_support
