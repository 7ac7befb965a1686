#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "engine/routine/Routine.h"

namespace engine {

class SocketDeadline;

// One HTTP GET, performed on a background thread. Made on the main thread by Get(), which
// returns at once; the game polls IsDone() or, in a routine, `co_await request->Wait()`
// (resumed in the routine pass of the frame after the answer arrived, on the main thread).
// The result fields are fixed once IsDone() is true and are read on the main thread. The
// request may be dropped at any time: the worker keeps what it needs and ends on its own,
// at the latest soon after Options::Deadline.
class WebRequest {
 public:
  struct Options {
    // Limit for connecting and, separately, for each read of the answer.
    std::chrono::milliseconds Timeout{10000};
    // Limit for the whole request, from Get() to the last byte of the body, redirects
    // included; when it passes, the request's sockets are shut down and it fails.
    std::chrono::milliseconds Deadline{20000};
    // Largest body accepted, counted after any Content-Encoding is decoded and checked as
    // it arrives, so a larger (or endless, or compressed) body fails without being kept.
    size_t MaxBytes = 4 * 1024 * 1024;
  };

  // Starts a GET of `url` (http or https only). A malformed URL makes a request that is
  // done at once with an error naming what is wrong.
  static std::shared_ptr<WebRequest> Get(const std::string& url);
  static std::shared_ptr<WebRequest> Get(const std::string& url, Options options);

  const std::string& Url() const { return _url; }
  bool IsDone() const { return _state->Done.load(std::memory_order_acquire); }
  // Done with a 2xx answer.
  bool Succeeded() const { return IsDone() && _state->Error.empty(); }
  // Why the request failed ("" while running or on success): a malformed URL, a refused
  // connection, a timeout, the deadline ("no complete answer within 20 s"), a body over
  // the limit ("answer larger than 4194304 bytes"), or an HTTP status outside 2xx
  // ("HTTP 404"). Failures name the URL without its query.
  const std::string& Error() const;
  // The HTTP status, 0 while running or when no answer came.
  int ResponseCode() const { return IsDone() ? _state->Code : 0; }
  // The body of the answer, also of a non-2xx answer; "" while running and when the
  // request failed without a complete answer.
  const std::string& Text() const;

  // An awaiter for routines that waits (checked once per frame) until the request is done.
  Until Wait() const;

  // Gives the request up: its sockets are shut down at once, so the worker leaves the
  // transfer promptly and the request is done with the error "... failed: cancelled" (a
  // request already done keeps its result). Any thread. Whoever must know the worker has
  // left the HTTP library (a process about to end) cancels, then waits for IsDone().
  void Cancel();

  struct State {
    std::atomic<bool> Done{false};
    std::string Error;
    int Code = 0;
    std::string Body;
    // The worker's deadline watch while the transfer runs, so Cancel can cut it.
    std::mutex CancelMutex;
    bool Cancelled = false;
    SocketDeadline* Watch = nullptr;
  };

 private:
  WebRequest(std::string url, std::shared_ptr<State> state)
      : _url(std::move(url)), _state(std::move(state)) {}

  std::string _url;
  std::shared_ptr<State> _state;
};

}  // namespace engine
