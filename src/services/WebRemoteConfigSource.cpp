#include "src/services/WebRemoteConfigSource.h"

#include <thread>

#include "engine/web/WebRequest.h"

namespace Velmoth::GameOps {

WebRemoteConfigSource::WebRemoteConfigSource(std::string url, std::chrono::milliseconds deadline)
    : _url(std::move(url)), _deadline(deadline) {}

std::string WebRemoteConfigSource::Describe() const {
  // The query may carry keys; it stays out of logs.
  return _url.substr(0, _url.find_first_of("?#"));
}

engine::Result<std::string> WebRemoteConfigSource::Read() {
  engine::WebRequest::Options options;
  options.Deadline = _deadline;
  options.Timeout = std::min(options.Timeout, _deadline);
  options.MaxBytes = 1024 * 1024;
  auto request = engine::WebRequest::Get(_url, options);
  // The request ends by its deadline at the latest; polling keeps Cancel prompt.
  while (!request->IsDone()) {
    if (_cancelled) {
      // Cutting the request's sockets ends its worker's transfer at once. Waiting for that
      // keeps the worker from still being inside the HTTP library when the stand-in, and
      // maybe the process, goes on to end (its exit tears down the library's statics).
      request->Cancel();
      while (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return engine::Result<std::string>::Fail(Describe() + ": cancelled");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!request->Succeeded())
    return engine::Result<std::string>::Fail(Describe() + ": " + request->Error());
  return request->Text();
}

}  // namespace Velmoth::GameOps
