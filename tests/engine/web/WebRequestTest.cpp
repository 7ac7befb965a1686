#include "engine/web/WebRequest.h"

#include <httplib.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "engine/routine/RoutineOwner.h"
#include "engine/web/WebUrl.h"
#include "tests/engine/web/LocalHttpServer.h"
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

// A gzip stream (one member, as a server sends it) of `zeros` zero bytes; run-length
// matching makes the 1 GiB bomb in about a second and as small as the best level does.
std::string GzipOfZeros(size_t zeros) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_RLE) != Z_OK) return {};
  const std::string in(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  size_t left = zeros;
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    size_t n = std::min(left, in.size());
    left -= n;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

constexpr size_t kMiB = 1024 * 1024;
// Decodes to 1100 MiB of zeros from about 1 MiB.
constexpr size_t kBombZeros = 1100 * kMiB;
// What the endless body sends at most, so a client without a limit still ends.
constexpr size_t kEndlessCap = 64 * kMiB;

// A local server on an ephemeral port of 127.0.0.1, run on its own thread. Besides plain
// answers it has the slow, stalled, endless and compressed answers a hostile server gives;
// every one of them ends by itself (bounded loops, released when the server goes).
class LocalServer {
 public:
  // `redirectTarget`: where /redirect points.
  explicit LocalServer(std::string redirectTarget = "")
      : _redirectTarget(std::move(redirectTarget)) {
    _server.Routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("world", "text/plain");
    });
    _server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    // Answers only once the test lets it go.
    _server.Routes().Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      Pause(10s);
      res.set_content("late", "text/plain");
    });
    _server.Routes().Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(_redirectTarget);
    });
    // A chunked body of `count` bytes, one every `gap`.
    auto trickle = [this](size_t count, std::chrono::milliseconds gap) {
      return [this, count, gap](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [this, count, gap](size_t offset, httplib::DataSink& sink) {
              if (offset == count) {
                sink.done();
                return true;
              }
              if (offset > 0 && Pause(gap)) return false;
              return sink.write("x", 1);
            });
      };
    };
    _server.Routes().Get("/trickle", trickle(100, 50ms));
    _server.Routes().Get("/slow", trickle(5, 50ms));
    // Promises ten bytes, sends one and then nothing until released.
    _server.Routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(10, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) {
                                   Pause(10s);
                                   return false;
                                 }
                                 return sink.write("x", 1);
                               });
    });
    // A chunked body that goes on until the client stops reading (or kEndlessCap).
    _server.Routes().Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      _endlessSent = 0;
      _endlessOver = false;
      res.set_chunked_content_provider(
          "application/octet-stream",
          [this](size_t offset, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'e');
            if (offset >= kEndlessCap) {
              sink.done();
              return true;
            }
            if (!sink.write(block.data(), block.size())) return false;
            _endlessSent += block.size();
            return true;
          },
          [this](bool) { _endlessOver = true; });
    });
    _server.Routes().Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'a'), "application/octet-stream");
    });
    _server.Routes().Get(R"(/gzip/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(GzipOfZeros(std::stoul(req.matches[1])), "application/octet-stream");
    });
    _server.Routes().Get("/bomb", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(Bomb(), "application/octet-stream");
    });
    _server.Start();
  }
  std::string Url(const char* path) const { return _server.Url(path); }
  // The gzip bomb /bomb serves, made once.
  static const std::string& Bomb() {
    static const std::string bomb = GzipOfZeros(kBombZeros);
    return bomb;
  }
  // Bytes /endless got into the connection, once its answer is over (false on timeout).
  bool EndlessSent(size_t& sent, std::chrono::milliseconds limit) const {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!_endlessOver && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    sent = _endlessSent;
    return _endlessOver;
  }

 private:
  // Waits `time` or until the server goes; true when it goes.
  bool Pause(std::chrono::milliseconds time) { return _server.Pause(time); }

  std::string _redirectTarget;
  std::atomic<size_t> _endlessSent{0};
  std::atomic<bool> _endlessOver{false};
  // Last: it goes first, so no handler runs on the state above once it is gone.
  testing_support::LocalHttpServer _server;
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

// The URL as an error shows it: without its query, which may hold keys.
std::string Shown(const std::string& url) {
  return url.substr(0, url.find('?'));
}

TEST(WebRequestTest, DeadlineEndsAnAnswerThatTakesTooLong) {
  LocalServer silent;
  LocalServer server(silent.Url("/hang"));
  struct Row {
    const char* name;
    const char* path;
    std::chrono::milliseconds deadline;
    const char* body;  // nullptr: fails at the deadline
  };
  const Row rows[] = {
      {"headers never come", "/hang", 500ms, nullptr},
      {"body trickles a byte every 50 ms", "/trickle", 500ms, nullptr},
      {"body stalls after its first byte", "/stall", 500ms, nullptr},
      {"redirect to another server that never answers", "/redirect", 500ms, nullptr},
      {"slow answer within the deadline", "/slow", 3000ms, "xxxxx"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string url = server.Url(row.path);
    auto start = std::chrono::steady_clock::now();
    // The per-read timeout alone would let every one of these run for seconds.
    auto request = engine::WebRequest::Get(url, {.Timeout = 10s, .Deadline = row.deadline});
    if (!WaitDone(*request, row.deadline + 2s)) {
      ADD_FAILURE() << "not done " << (row.deadline + 2s).count() << " ms after the start";
      continue;
    }
    auto took = std::chrono::steady_clock::now() - start;
    if (row.body) {
      EXPECT_TRUE(request->Succeeded()) << request->Error();
      EXPECT_EQ(request->Text(), row.body);
      continue;
    }
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Error(), "GET " + url + " failed: no complete answer within 0.5 s");
    EXPECT_EQ(request->Text(), "");
    EXPECT_GE(took, row.deadline - 50ms);
    EXPECT_LT(took, row.deadline + 700ms) << "the worker ends soon after the deadline";
  }
}

TEST(WebRequestTest, BodyOverTheLimitFailsWhileItArrives) {
  LocalServer server;
  ASSERT_LT(LocalServer::Bomb().size(), 2 * kMiB) << "the bomb is small on the wire";
  const engine::WebRequest::Options defaults;
  struct Row {
    const char* name;
    const char* path;
    size_t maxBytes;
    size_t bodySize;  // 0: fails at the limit
  };
  const Row rows[] = {
      {"exactly the limit", "/size/65536", 65536, 65536},
      {"one byte over the limit", "/size/65537", 65536, 0},
      {"exactly the default limit", "/size/4194304", defaults.MaxBytes, 4194304},
      {"one byte over the default limit", "/size/4194305", defaults.MaxBytes, 0},
      {"query kept out of the error", "/size/65537?key=secret", 65536, 0},
      {"gzip decoding to exactly the limit", "/gzip/65536", 65536, 65536},
      {"gzip decoding to one byte over the limit", "/gzip/65537", 65536, 0},
      {"gzip bomb", "/bomb", kMiB, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string url = server.Url(row.path);
    auto request = engine::WebRequest::Get(url, {.Timeout = 2s, .MaxBytes = row.maxBytes});
    if (!WaitDone(*request, 5s)) {
      ADD_FAILURE() << "not done 5 s after the start";
      continue;
    }
    if (row.bodySize) {
      EXPECT_TRUE(request->Succeeded()) << request->Error();
      EXPECT_EQ(request->Text().size(), row.bodySize);
      continue;
    }
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Error(),
              fmt::format("GET {} failed: answer larger than {} bytes", Shown(url), row.maxBytes));
    EXPECT_EQ(request->Text().size(), 0u);
  }
}

TEST(WebRequestTest, EndlessBodyIsCutNearTheLimit) {
  LocalServer server;
  std::string url = server.Url("/endless");
  auto request = engine::WebRequest::Get(url, {.Timeout = 2s, .MaxBytes = kMiB});
  ASSERT_TRUE(WaitDone(*request, 5s));
  EXPECT_FALSE(request->Succeeded());
  EXPECT_EQ(request->Error(), "GET " + url + " failed: answer larger than 1048576 bytes");
  size_t sent = 0;
  ASSERT_TRUE(server.EndlessSent(sent, 3s)) << "the server sees the client go";
  // What the client read is at most what went out; beyond the limit only what the
  // sockets on both sides buffer (a few MiB on loopback) got out.
  EXPECT_LT(sent, kMiB + 16 * kMiB);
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

TEST(WebRequestTest, CancelEndsARunningRequestAtOnceAndKeepsAFinishedOne) {
  LocalServer server;
  struct Row {
    const char* name;
    const char* path;
    std::chrono::milliseconds before;  // wait before cancelling
  };
  const Row rows[] = {
      {"headers never come", "/hang", 100ms},
      {"body stalls after its first byte", "/stall", 100ms},
      {"cancelled as it starts", "/hang", 0ms},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto request = engine::WebRequest::Get(server.Url(row.path), {.Timeout = 10s});
    std::this_thread::sleep_for(row.before);
    const auto start = std::chrono::steady_clock::now();
    request->Cancel();
    ASSERT_TRUE(WaitDone(*request, 2s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "not the read timeout";
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_EQ(request->Error(), "GET " + server.Url(row.path) + " failed: cancelled");
    EXPECT_EQ(request->Text(), "");
  }

  auto done = engine::WebRequest::Get(server.Url("/hello"));
  ASSERT_TRUE(WaitDone(*done));
  done->Cancel();
  EXPECT_TRUE(done->Succeeded());
  EXPECT_EQ(done->Text(), "world");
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
