#pragma once

#include <optional>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Result.h"

namespace engine {

// The pending outcome of an asynchronous resource load, for routines that wait on it:
//   auto request = Resources::RequestText("Data/shop_data");
//   auto* pending = request.get();  // g++ 12: no shared_ptr copies inside co_await
//   co_await Until([pending] { return pending->IsDone(); });
//   if (request->Get()) Use(*request->Get());
// Completed on the main thread at the start of a later frame; main thread only.
template <class T>
class ResourceRequest {
 public:
  bool IsDone() const { return _result.has_value(); }
  // The outcome; only once IsDone().
  const Result<T>& Get() const {
    VELMOTH_ASSERT(IsDone(), "ResourceRequest::Get before the load finished");
    return *_result;
  }
  void Complete(Result<T> result) { _result.emplace(std::move(result)); }

 private:
  std::optional<Result<T>> _result;
};

}  // namespace engine
