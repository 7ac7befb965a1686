#include "engine/web/WebRequest.h"

#include <httplib.h>

#include <exception>
#include <thread>

#include <fmt/format.h>

#include "engine/web/SocketDeadline.h"
#include "engine/web/WebUrl.h"

namespace engine {
namespace {

std::string Describe(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection:
      return "could not connect";
    case httplib::Error::ConnectionTimeout:
      return "timed out while connecting";
    case httplib::Error::Read:
      return "no complete answer before the timeout (or the connection closed)";
    case httplib::Error::Write:
      return "could not send the request";
    case httplib::Error::ExceedRedirectCount:
      return "too many redirects";
    case httplib::Error::SSLConnection:
      return "TLS connection failed";
    case httplib::Error::SSLServerVerification:
      return "the server's certificate could not be verified";
    default:
      return httplib::to_string(error);
  }
}

// The URL as errors show it: without the query and fragment, which may carry keys.
std::string Shown(const std::string& url) {
  return url.substr(0, url.find_first_of("?#"));
}

// Runs on the worker thread; writes the result, then publishes it with Done. Everything it
// uses lives on its own stack or in the shared state, so it may outlive the request.
void Perform(const WebUrl& url, const WebRequest::Options& options,
             SocketDeadline::Clock::time_point deadline, WebRequest::State& state,
             const std::string& shownUrl) {
  try {
    SocketDeadline watch(deadline);
    // Cancel cuts the watch from now until it goes out of scope below.
    struct Registration {
      WebRequest::State& state;
      Registration(WebRequest::State& s, SocketDeadline& w) : state(s) {
        std::lock_guard lock(state.CancelMutex);
        if (state.Cancelled) w.Cut();
        state.Watch = &w;
      }
      ~Registration() {
        std::lock_guard lock(state.CancelMutex);
        state.Watch = nullptr;
      }
    } registration(state, watch);
    bool tooLarge = false;
    std::string body;
    httplib::Result result = [&] {
      httplib::Client client(url.Origin());
      auto seconds = std::chrono::duration_cast<std::chrono::microseconds>(options.Timeout);
      client.set_connection_timeout(seconds);
      client.set_read_timeout(seconds);
      client.set_write_timeout(seconds);
      client.set_follow_location(true);
      client.set_socket_options([&watch](socket_t socket) { watch.Adopt(socket); });
      // Gets the body as it arrives, after any Content-Encoding is decoded (httplib hands
      // over at most one decoder buffer at a time), so stopping here bounds memory and
      // decompression alike.
      return client.Get(url.Target, [&](const char* data, size_t size) {
        if (size > options.MaxBytes - body.size()) {
          tooLarge = true;
          return false;
        }
        if (watch.Expired() || watch.IsCut()) return false;
        body.append(data, size);
        return true;
      });
    }();
    if (watch.IsCut() && !watch.Expired()) {
      state.Error = fmt::format("GET {} failed: cancelled", shownUrl);
    } else if (result) {
      state.Code = result->status;
      state.Body = std::move(body);
      if (state.Code < 200 || state.Code > 299) state.Error = fmt::format("HTTP {}", state.Code);
    } else if (tooLarge) {
      state.Error =
          fmt::format("GET {} failed: answer larger than {} bytes", shownUrl, options.MaxBytes);
    } else if (watch.Expired()) {
      state.Error = fmt::format("GET {} failed: no complete answer within {:g} s", shownUrl,
                                std::chrono::duration<double>(options.Deadline).count());
    } else {
      state.Error = fmt::format("GET {} failed: {}", shownUrl, Describe(result.error()));
    }
  } catch (const std::exception& e) {
    state.Error = fmt::format("GET {} failed: {}", shownUrl, e.what());
  }
  state.Done.store(true, std::memory_order_release);
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
  return Get(url, Options{});
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, Options options) {
  auto state = std::make_shared<State>();
  std::shared_ptr<WebRequest> request(new WebRequest(url, state));
  Result<WebUrl> parsed = WebUrl::Parse(url);
  if (!parsed) {
    state->Error = parsed.ErrorMessage();
    state->Done.store(true, std::memory_order_release);
    return request;
  }
  // The worker owns a share of the state, so dropping the request never leaves it writing
  // into freed memory.
  try {
    auto deadline = SocketDeadline::Clock::now() + options.Deadline;
    std::thread([state, target = std::move(parsed).Value(), options, deadline, url] {
      Perform(target, options, deadline, *state, Shown(url));
    }).detach();
  } catch (const std::exception& e) {
    state->Error = fmt::format("GET {} failed: no worker thread ({})", Shown(url), e.what());
    state->Done.store(true, std::memory_order_release);
  }
  return request;
}

void WebRequest::Cancel() {
  std::lock_guard lock(_state->CancelMutex);
  _state->Cancelled = true;
  if (_state->Watch) _state->Watch->Cut();
}

const std::string& WebRequest::Error() const {
  static const std::string none;
  return IsDone() ? _state->Error : none;
}

const std::string& WebRequest::Text() const {
  static const std::string none;
  return IsDone() ? _state->Body : none;
}

Until WebRequest::Wait() const {
  return Until([state = _state] { return state->Done.load(std::memory_order_acquire); });
}

}  // namespace engine
