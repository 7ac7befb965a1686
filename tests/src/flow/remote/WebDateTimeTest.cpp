#include "src/flow/remote/WebDateTime.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/resources/Resources.h"
#include "engine/routine/RoutineOwner.h"
#include "engine/web/WebUrl.h"
#include "src/services/AppConfigs.h"
#include "tests/engine/web/LocalHttpServer.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace std::chrono_literals;
using Game::WebDateTime;

// A local web time service: answers the time path with the status and body a test sets, or
// holds its answer until the server goes; remembers the query it was asked.
class TimeServer {
 public:
  TimeServer() {
    _server.Routes().Get("/UnixTime/tounixtimestamp",
                         [this](const httplib::Request& req, httplib::Response& res) {
                           bool hang = false;
                           {
                             std::lock_guard lock(_mutex);
                             ++_requests;
                             _datetime = req.get_param_value("datetime");
                             hang = _hang;
                           }
                           if (hang) _server.Pause(20s);
                           std::lock_guard lock(_mutex);
                           res.status = _status;
                           res.set_content(_body, "application/json");
                         });
    _server.Start();
  }

  void Answer(int status, std::string body) {
    std::lock_guard lock(_mutex);
    _status = status;
    _body = std::move(body);
  }
  void Hang() {
    std::lock_guard lock(_mutex);
    _hang = true;
  }
  std::string Address() const { return _server.Url("/"); }
  int Requests() {
    std::lock_guard lock(_mutex);
    return _requests;
  }
  std::string AskedDatetime() {
    std::lock_guard lock(_mutex);
    return _datetime;
  }

 private:
  std::mutex _mutex;
  bool _hang = false;
  int _status = 200;
  std::string _body;
  int _requests = 0;
  std::string _datetime;
  // Last: it goes first, so no handler runs on the state above once it is gone.
  testing_support::LocalHttpServer _server;
};

// The device clock stands still (the fixture's fake clock) except for the quarter second the
// test moves it while the request runs, so the offsets below are exact.
class WebDateTimeTest : public testing_support::WorldFixture {
 protected:
  static constexpr double kRequestSeconds = 0.25;

  int64_t DeviceSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock->UtcNow().time_since_epoch())
        .count();
  }

  // Runs the request to its end, the device clock moved by kRequestSeconds on the way.
  void Run(WebDateTime& date) {
    engine::RoutineOwner owner(&world.Routines());
    owner.StartRoutine(date.RequestCurrentDateTime());
    clock->Advance(std::chrono::milliseconds(static_cast<int>(kRequestSeconds * 1000)));
    EXPECT_FALSE(date.LoadedCurrentDateTime());
    ASSERT_TRUE(host.RunUntilWithin([&] { return date.LoadedCurrentDateTime(); }, 10s));
  }

  TimeServer server;
};

TEST_F(WebDateTimeTest, AsksTheServiceForNowAtItsAddress) {
  WebDateTime date(server.Address());
  EXPECT_EQ(date.RequestUrl(), server.Address() + "UnixTime/tounixtimestamp?datetime=now");
  server.Answer(200, R"({"UnixTimeStamp":")" + std::to_string(DeviceSeconds()) + R"("})");
  Run(date);
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_EQ(server.AskedDatetime(), "now");
}

TEST_F(WebDateTimeTest, OffsetFollowsTheAnswer) {
  const int64_t now = DeviceSeconds();
  const auto ahead = std::to_string(now + 3600);
  struct Row {
    const char* name;
    int status;
    std::string body;
    double delta;  // DeltaTotalSeconds once loaded
  };
  const Row rows[] = {
      // The device clock moved on by kRequestSeconds while the request ran.
      {"web time an hour ahead, as text", 200, R"({"UnixTimeStamp":")" + ahead + R"("})",
       3600 - kRequestSeconds},
      {"web time an hour ahead, as a number", 200, R"({"UnixTimeStamp":)" + ahead + "}",
       3600 - kRequestSeconds},
      {"the device clock", 200, R"({"UnixTimeStamp":")" + std::to_string(now) + R"("})",
       -kRequestSeconds},
      // An answer that does not read takes the device's time at its arrival.
      {"timestamp not a number", 200, R"({"UnixTimeStamp":"abc"})", 0},
      {"garbage body", 200, "<html>busy</html>", 0},
      {"empty body", 200, "", 0},
      {"no timestamp", 200, R"({"UnixTime":")" + ahead + R"("})", 0},
      {"a fraction", 200, R"({"UnixTimeStamp":1700000000.5})", 0},
      // A failed request keeps the moment the date was made.
      {"server error", 500, R"({"UnixTimeStamp":")" + ahead + R"("})", -kRequestSeconds},
      {"not found", 404, "", -kRequestSeconds},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.Answer(row.status, row.body);
    clock->SetUtc(engine::TimePoint(std::chrono::seconds(now)));
    WebDateTime date(server.Address());
    Run(date);
    EXPECT_TRUE(date.LoadedCurrentDateTime());
    EXPECT_NEAR(date.DeltaTotalSeconds(), row.delta, 1e-6);
  }
}

TEST_F(WebDateTimeTest, TimestampOutsideTheDateRangeKeepsTheDeviceClock) {
  struct Row {
    const char* name;
    const char* stamp;  // JSON value of UnixTimeStamp
  };
  const Row rows[] = {
      {"year 9999", R"("253402300799")"},
      {"year 2300", "10413792000"},
      {"year 1", R"("-62135596800")"},
      {"a negative year", R"("-100000000000")"},
      {"largest 64-bit integer", "9223372036854775807"},
      {"smallest 64-bit integer", R"("-9223372036854775808")"},
      {"beyond 64 bits, as text", R"("99999999999999999999")"},
      {"beyond 64 bits, as a number", "18446744073709551615"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.Answer(200, std::string(R"({"UnixTimeStamp":)") + row.stamp + "}");
    WebDateTime date(server.Address());
    Run(date);
    EXPECT_EQ(date.CurrentDateTime(), clock->UtcNow());
    EXPECT_EQ(date.DeltaTotalSeconds(), 0);
  }
}

// The clock's ticks span about ±292 years around 1970: a time near its lower end lies further
// from today than those ticks can count, and the offset must still come out right.
TEST_F(WebDateTimeTest, OffsetToATimeFarInThePastDoesNotOverflow) {
  const int64_t year1700 = -8520336000;
  server.Answer(200, R"({"UnixTimeStamp":")" + std::to_string(year1700) + R"("})");
  WebDateTime date(server.Address());
  Run(date);
  EXPECT_EQ(date.CurrentDateTime(), engine::TimePoint(std::chrono::seconds(year1700)));
  EXPECT_NEAR(date.DeltaTotalSeconds(),
              static_cast<double>(year1700) -
                  std::chrono::duration<double>(clock->UtcNow().time_since_epoch()).count(),
              1e-3);
  EXPECT_LT(date.DeltaTotalSeconds(), -1e10);
}

TEST_F(WebDateTimeTest, AServiceSlowerThanTheDeadlineKeepsTheMomentOfCreation) {
  server.Hang();
  WebDateTime date(server.Address(), {.Timeout = 5s, .Deadline = 300ms});
  const engine::TimePoint made = clock->UtcNow();
  const auto started = std::chrono::steady_clock::now();
  Run(date);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  EXPECT_EQ(date.CurrentDateTime(), made);
  EXPECT_NEAR(date.DeltaTotalSeconds(), -kRequestSeconds, 1e-6);
}

// The date waits for its request's worker as it goes; that wait is the moment the cut
// sockets take, not the service's silence or the web layer's deadline.
TEST_F(WebDateTimeTest, DroppingTheDateMidRequestCutsTheRequestShort) {
  server.Hang();
  auto date = std::make_unique<WebDateTime>(server.Address());
  engine::RoutineOwner owner(&world.Routines());
  owner.StartRoutine(date->RequestCurrentDateTime());
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (server.Requests() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(server.Requests(), 1) << "the request is at the server";
  owner.StopAllRoutines();
  const auto start = std::chrono::steady_clock::now();
  date.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "not the web layer's deadline";
}

TEST_F(WebDateTimeTest, NoServiceAtTheAddressKeepsTheMomentOfCreation) {
  const std::string addresses[] = {"http://127.0.0.1:1", "not an address", ""};
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    WebDateTime date(address);
    const engine::TimePoint made = clock->UtcNow();
    Run(date);
    EXPECT_EQ(date.CurrentDateTime(), made);
    EXPECT_NEAR(date.DeltaTotalSeconds(), -kRequestSeconds, 1e-6);
  }
}

// The owner marks the device offline only when no answer came at all: an error status or
// an unreadable body still came over the network.
TEST_F(WebDateTimeTest, OnLoadedTellsWhetherTheServiceWasReached) {
  struct Row {
    const char* name;
    std::string address;  // empty: the local service
    int status;
    std::string body;
    bool reached;
  };
  const Row rows[] = {
      {"an answer", "", 200, R"({"UnixTimeStamp":"1700000000"})", true},
      {"an unreadable answer", "", 200, "<html>busy</html>", true},
      {"an error status", "", 503, "", true},
      {"nothing listening", "http://127.0.0.1:1", 200, "", false},
      {"no address", "not an address", 200, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.Answer(row.status, row.body);
    WebDateTime date(row.address.empty() ? server.Address() : row.address);
    std::vector<bool> calls;
    date.OnLoaded = [&](bool reached) {
      EXPECT_TRUE(date.LoadedCurrentDateTime()) << "called once the offset is set";
      calls.push_back(reached);
    };
    Run(date);
    EXPECT_EQ(calls, std::vector<bool>{row.reached});
  }
}

TEST(WebDateTimeAnswerTest, ReadsTheTimestampForms) {
  struct Row {
    const char* name;
    const char* body;
    bool ok;
    int64_t seconds;
  };
  const Row rows[] = {
      {"text", R"({"UnixTimeStamp":"1700000000"})", true, 1700000000},
      {"number", R"({"UnixTimeStamp":1700000000})", true, 1700000000},
      {"before 1970", R"({"UnixTimeStamp":"-86400"})", true, -86400},
      {"other keys beside it", R"({"a":1,"UnixTimeStamp":"5","b":[]})", true, 5},
      {"blank in the text", R"({"UnixTimeStamp":" 5"})", false, 0},
      {"plus sign", R"({"UnixTimeStamp":"+5"})", false, 0},
      {"empty text", R"({"UnixTimeStamp":""})", false, 0},
      {"exponent", R"({"UnixTimeStamp":1e9})", false, 0},
      {"boolean", R"({"UnixTimeStamp":true})", false, 0},
      {"null", R"({"UnixTimeStamp":null})", false, 0},
      {"an array", R"(["UnixTimeStamp", "5"])", false, 0},
      {"cut short", R"({"UnixTimeStamp":"5")", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto time = WebDateTime::ParseUnixTimestampAnswer(row.body);
    ASSERT_EQ(time.Ok(), row.ok) << time.ErrorMessage();
    if (row.ok) {
      EXPECT_EQ(*time, engine::TimePoint(std::chrono::seconds(row.seconds)));
    }
  }
}

TEST(WebDateTimeAnswerTest, ShippedConfigurationNamesAWebAddress) {
  auto text = engine::Resources::LoadText("app_configs");
  ASSERT_TRUE(text.Ok()) << text.ErrorMessage();
  Velmoth::GameOps::AppConfigs configs;
  ASSERT_TRUE(configs.Load(std::string_view(*text)).Ok());
  auto address = WebDateTime::ServiceAddress(configs);
  ASSERT_TRUE(address.Ok()) << address.ErrorMessage();
  WebDateTime date(*address);
  auto url = engine::WebUrl::Parse(date.RequestUrl());
  ASSERT_TRUE(url.Ok()) << url.ErrorMessage();
  EXPECT_EQ(url->Target, "/UnixTime/tounixtimestamp?datetime=now");
}

}  // namespace
