/*
 * Runs a remote config object against a real HTTP server on this machine, from request to stored
 * value. A test points the config at one of the server's paths, runs a fetch, then checks the
 * status, the activated value or the log. Fetches end asynchronously, so results are read after
 * the config's dispatcher has gone idle. The last test destroys the config in mid-request instead
 * and measures how long that takes.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/Clock.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/firebase/FirebaseRemoteConfig.h"
#include "src/services/WebRemoteConfigSource.h"
#include "tests/engine/web/LocalHttpServer.h"

namespace services_test {
namespace {

using namespace std::chrono_literals;
using sdk::FetchFailureReason;
using sdk::LastFetchStatus;

// A local endpoint with remote values: /values answers them, /slow holds its answer until the
// server goes, anything else is 404.
class ValuesServer {
 public:
  ValuesServer() {
    _server.Routes().Get("/values", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"entries": {"banner_ad_id": "from-the-web"}})", "application/json");
    });
    _server.Routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      _server.Pause(20s);
      res.set_content("{}", "application/json");
    });
    _server.Start();
  }
  std::string Url(const char* path) const { return _server.Url(path); }

 private:
  testing_support::LocalHttpServer _server;
};

class WebRemoteConfigSourceTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side out of each other's folder. An
  // earlier process may have had the same id, so leftovers are removed first.
  WebRemoteConfigSourceTest()
      : folder(std::filesystem::temp_directory_path() /
               ("velmoth_webrc_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder);
  }
  ~WebRemoteConfigSourceTest() override {
    // The members outlive this destructor body, so the config is destroyed by hand before the
    // folder it was given is deleted.
    config.reset();
    std::filesystem::remove_all(folder);
  }
  void Make(const std::string& url) {
    sdk::SdkSettings settings(nlohmann::json{
        {"firebase_remote_config",
         {{"source", "http"}, {"url", url}, {"fetch_latency_ms", 0}, {"activate_latency_ms", 0}}}});
    config = std::make_unique<sdk::FirebaseRemoteConfig>(
        settings, log, folder, [](const std::string& u) {
          return std::make_unique<Velmoth::GameOps::WebRemoteConfigSource>(u, 3s);
        });
  }
  // Makes the asynchronous fetch blocking: WaitIdle allows it 10 seconds, and the flag proves that
  // the callback ran. The flag is atomic, so it doesn't matter which thread sets it.
  sdk::ConfigInfo Fetch() {
    std::atomic<bool> done{false};
    config->FetchAsync(0, [&] { done = true; });
    EXPECT_TRUE(config->Dispatcher().WaitIdle(10s));
    EXPECT_TRUE(done);
    return config->GetInfo();
  }

  ValuesServer server;
  std::filesystem::path folder;
  sdk::SdkLog log;
  std::unique_ptr<sdk::FirebaseRemoteConfig> config;
};

TEST_F(WebRemoteConfigSourceTest, FetchesValuesFromTheEndpointAndKeepsTheQueryOutOfTheLog) {
  Make(server.Url("/values?key=s3cr3t"));
  ASSERT_EQ(Fetch().Status, LastFetchStatus::Success);
  bool activated = false;
  config->ActivateAsync([&](bool a) { activated = a; });
  ASSERT_TRUE(config->Dispatcher().WaitIdle(10s));
  EXPECT_TRUE(activated);
  EXPECT_EQ(config->GetString("banner_ad_id"), "from-the-web");
  // Each record is searched as its whole JSON text, so the key is found in whichever field it
  // turns up.
  for (const auto& record : log.Recent())
    EXPECT_EQ(record.dump().find("s3cr3t"), std::string::npos);
}

TEST_F(WebRemoteConfigSourceTest, AnEndpointThatFailsFailsTheFetchWithItsReason) {
  Make(server.Url("/missing"));
  sdk::ConfigInfo info = Fetch();
  EXPECT_EQ(info.Status, LastFetchStatus::Failure);
  EXPECT_EQ(info.FailureReason, FetchFailureReason::Error);
  const auto answers = log.Recent("remote_config", "fetch_answer");
  // An assert, because the next line indexes the first record.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NE(answers[0]["data"]["error"].get<std::string>().find("HTTP 404"), std::string::npos);
}

TEST_F(WebRemoteConfigSourceTest, DestroyingTheStandInCutsAFetchInProgressShort) {
  Make(server.Url("/slow"));
  // The callback captures nothing, so it can't touch a dead local if it runs while the config
  // goes.
  config->FetchAsync(0, [] {});
  std::this_thread::sleep_for(50ms);  // the worker is inside the request now
  const auto start = std::chrono::steady_clock::now();
  config.reset();
  // The handler holds its answer for 20 seconds, so a destructor that waited for it would overrun
  // this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
}  // namespace services_test
