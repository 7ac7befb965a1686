/*
 * Stands in for the remote configuration service, with the test deciding when and how each call is
 * answered. The manager's calls append a completion to a queue for their kind, and the Answer
 * methods take the oldest one out and run it through Call. One mutex guards the queues and the
 * fetch information, since calls and answers may come from different threads.
 */
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/services/IRemoteConfigService.h"

namespace services_test {

// The remote configuration service for tests: it records every call and keeps each
// completion until the test answers it, on the test's thread or, with OffThread, from a
// thread of its own as the real service does.
class ScriptedRemoteConfigService : public Velmoth::GameOps::IRemoteConfigService {
 public:
  void SetDefaultsAsync(const Velmoth::GameOps::RemoteConfigDefaults& defaults,
                        std::function<void()> done) override {
    std::lock_guard lock(_mutex);
    RegisteredDefaults.push_back(defaults);
    _defaultsDone.push_back(std::move(done));
  }
  void FetchAsync(uint64_t cacheExpirationSeconds, std::function<void()> done) override {
    std::lock_guard lock(_mutex);
    FetchExpiries.push_back(cacheExpirationSeconds);
    _fetchDone.push_back(std::move(done));
  }
  void ActivateAsync(std::function<void(bool)> done) override {
    std::lock_guard lock(_mutex);
    ++ActivateCalls;
    _activateDone.push_back(std::move(done));
  }
  sdk::ConfigInfo Info() const override {
    std::lock_guard lock(_mutex);
    return _info;
  }
  // The getters return fixed values whatever the key, so tests that check configuration values
  // need another service.
  bool GetBoolean(std::string_view) const override { return false; }
  int64_t GetLong(std::string_view) const override { return 0; }
  std::string GetString(std::string_view) const override { return ""; }

  // Answers the oldest open call of each kind; false when none is open.
  bool AnswerDefaults() { return Answer(_defaultsDone); }
  // The outcome is stored before the completion runs, so a completion that reads Info sees this
  // answer. It is stored even when no fetch is open and the method returns false.
  bool AnswerFetch(sdk::LastFetchStatus status,
                   sdk::FetchFailureReason reason = sdk::FetchFailureReason::Invalid,
                   uint64_t fetchTime = 0) {
    {
      std::lock_guard lock(_mutex);
      _info.Status = status;
      _info.FailureReason = reason;
      // Any other status keeps the time of the last success.
      if (status == sdk::LastFetchStatus::Success) _info.FetchTime = fetchTime;
    }
    return Answer(_fetchDone);
  }
  bool AnswerActivate(bool activated = true) {
    std::function<void(bool)> done;
    {
      std::lock_guard lock(_mutex);
      if (_activateDone.empty()) return false;
      done = std::move(_activateDone.front());
      _activateDone.erase(_activateDone.begin());
    }
    // Runs after the lock is released, for the same reason as in Answer; the lambda binds the
    // outcome, since Call takes a function without arguments.
    Call([done, activated] { done(activated); });
    return true;
  }
  size_t OpenFetches() const {
    std::lock_guard lock(_mutex);
    return _fetchDone.size();
  }

  bool OffThread = false;
  std::vector<Velmoth::GameOps::RemoteConfigDefaults> RegisteredDefaults;
  std::vector<uint64_t> FetchExpiries;
  int ActivateCalls = 0;

 private:
  bool Answer(std::vector<std::function<void()>>& open) {
    std::function<void()> done;
    {
      // The lock covers only the removal. A completion may call Info or FetchAsync, which take the
      // same non-recursive mutex, so running it under the lock would deadlock.
      std::lock_guard lock(_mutex);
      if (open.empty()) return false;
      done = std::move(open.front());
      open.erase(open.begin());
    }
    Call(std::move(done));
    return true;
  }
  void Call(std::function<void()> done) {
    if (OffThread)
      std::thread(std::move(done)).join();
    else
      done();
  }

  mutable std::mutex _mutex;
  sdk::ConfigInfo _info;
  std::vector<std::function<void()>> _defaultsDone, _fetchDone;
  std::vector<std::function<void(bool)>> _activateDone;
};

}  // namespace services_test
