#include "engine/web/WebRequest.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/routine/RoutineOwner.h"
#include "engine/web/WebUrl.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace std::chrono_literals;

TEST(WebUrlTest, AcceptsHttpAndHttpsUrls) {
  struct Row {
    const char* name;
    const char* url;
    const char* scheme;
    const char* host;
    int port;
    const char* target;
  };
  const Row rows[] = {
      {"path, query and fragment", "http://127.0.0.1:8080/x?y=1#top", "http", "127.0.0.1", 8080,
       "/x?y=1"},
      {"scheme in capitals, default port", "HTTPS://Example.com", "https", "Example.com", 443, "/"},
      {"query without a path", "http://time.example.org?tz=utc", "http", "time.example.org", 80,
       "/?tz=utc"},
      {"IPv6 literal", "http://[::1]:81/a", "http", "[::1]", 81, "/a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto url = engine::WebUrl::Parse(row.url);
    ASSERT_TRUE(url.Ok()) << url.ErrorMessage();
    EXPECT_EQ(url->Scheme, row.scheme);
    EXPECT_EQ(url->Host, row.host);
    EXPECT_EQ(url->Port, row.port);
    EXPECT_EQ(url->Target, row.target);
  }
}

TEST(WebUrlTest, RejectsMalformedUrlsSayingWhy) {
  struct Row {
    const char* url;
    const char* why;
  };
  const Row rows[] = {
      {"example.com/time", "no scheme"},
      {"ftp://example.com/file", "only http and https"},
      {"file:///etc/passwd", "only http and https"},
      {"http:///path", "no host"},
      {"http://exa mple.com/", "host has characters"},
      {"http://user:secret@example.com/", "credentials"},
      {"http://example.com:99999/", "out of range"},
      {"http://example.com:http/", "not a number"},
      {"http://example.com:/", "empty port"},
      {"http://example.com/a b", "percent-encoded"},
      {"http://example.com/a\r\nHost: evil", "percent-encoded"},
      {"http://[::1/", "unclosed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    auto url = engine::WebUrl::Parse(row.url);
    ASSERT_FALSE(url.Ok());
    EXPECT_NE(url.ErrorMessage().find("malformed URL"), std::string::npos) << url.ErrorMessage();
    EXPECT_NE(url.ErrorMessage().find(row.why), std::string::npos) << url.ErrorMessage();
  }
}

// A local server on an ephemeral port of 127.0.0.1, run on its own thread.
class LocalServer {
 public:
  LocalServer() {
    _server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("world", "text/plain");
    });
    _server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    // Answers only once the test lets it go.
    _server.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(_mutex);
      _release.wait_for(lock, 10s, [this] { return _released; });
      res.set_content("late", "text/plain");
    });
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    while (!_server.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LocalServer() {
    {
      std::lock_guard lock(_mutex);
      _released = true;
    }
    _release.notify_all();
    _server.stop();
    _thread.join();
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }

 private:
  httplib::Server _server;
  std::thread _thread;
  int _port = 0;
  std::mutex _mutex;
  std::condition_variable _release;
  bool _released = false;
};

// A port nobody listens on: bound once, then freed.
int ClosedPort() {
  httplib::Server probe;
  return probe.bind_to_any_port("127.0.0.1");
}

bool WaitDone(const engine::WebRequest& request, std::chrono::milliseconds limit = 5s) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!request.IsDone() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  return request.IsDone();
}

TEST(WebRequestTest, Answers) {
  LocalServer server;
  struct Row {
    const char* name;
    const char* path;
    bool succeeded;
    int code;
    const char* body;
    const char* error;
  };
  const Row rows[] = {
      {"success", "/hello", true, 200, "world", ""},
      {"not found", "/missing", false, 404, "nope", "HTTP 404"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto request = engine::WebRequest::Get(server.Url(row.path));
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->Succeeded(), row.succeeded);
    EXPECT_EQ(request->ResponseCode(), row.code);
    EXPECT_EQ(request->Text(), row.body);
    EXPECT_EQ(request->Error(), row.error);
  }
}

TEST(WebRequestTest, FailuresAreDoneWithAnError) {
  LocalServer server;
  struct Row {
    const char* name;
    std::string url;
  };
  const Row rows[] = {
      {"server never answers", server.Url("/hang")},
      {"connection refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto request = engine::WebRequest::Get(row.url, {.Timeout = 300ms});
    ASSERT_TRUE(WaitDone(*request, 3s));
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_NE(request->Error().find("GET " + row.url + " failed"), std::string::npos)
        << request->Error();
    EXPECT_EQ(request->Text(), "");
  }
}

TEST(WebRequestTest, MalformedUrlIsDoneAtOnce) {
  auto request = engine::WebRequest::Get("ftp://example.com/x");
  EXPECT_TRUE(request->IsDone());
  EXPECT_FALSE(request->Succeeded());
  EXPECT_NE(request->Error().find("only http and https"), std::string::npos);
}

class WebRoutineTest : public testing_support::WorldFixture {};

TEST_F(WebRoutineTest, RoutineResumesOnTheMainThreadAfterTheAnswer) {
  LocalServer server;
  engine::RoutineOwner owner(&world.Routines());
  std::thread::id resumedOn;
  std::string body;
  bool finished = false;
  auto request = engine::WebRequest::Get(server.Url("/hello"));
  auto fetch = [&]() -> engine::Routine {
    co_await request->Wait();
    resumedOn = std::this_thread::get_id();
    body = request->Text();
    finished = true;
  };
  owner.StartRoutine(fetch());
  EXPECT_FALSE(finished) << "the routine waits for at least one frame";
  bool done = host.RunUntil(
      [&] {
        std::this_thread::sleep_for(1ms);
        return finished;
      },
      5000);
  ASSERT_TRUE(done);
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
  EXPECT_EQ(body, "world");
}

TEST(WebRequestTest, DroppingARunningRequestIsSafe) {
  LocalServer server;
  std::weak_ptr<engine::WebRequest> weak;
  {
    auto request = engine::WebRequest::Get(server.Url("/hang"), {.Timeout = 200ms});
    weak = request;
  }
  EXPECT_TRUE(weak.expired());
  // The worker ends by its timeout and writes only into the state it shares.
  std::this_thread::sleep_for(400ms);
}

}  // namespace
