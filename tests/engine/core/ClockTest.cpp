/*
 * Tests the replaceable clock, the seeded random numbers and the log's switches. All three are
 * reached through static calls, so a test that changes the clock or the log puts it back before it
 * ends.
 */
#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace engine {
namespace {

using namespace std::chrono;

TEST(ClockTest, InstalledClockDrivesUtcAndLocalTimeAndNullRestoresTheSystem) {
  auto fake = std::make_shared<FakeClock>(TimePoint(hours(1000)), hours(-5));
  Clock::Set(fake);
  EXPECT_EQ(Clock::UtcNow(), TimePoint(hours(1000)));
  EXPECT_EQ(Clock::LocalNow(), TimePoint(hours(995)));
  fake->Advance(hours(30));
  fake->SetLocalOffset(hours(9));
  // UTC is now 1000 + 30 = 1030 hours, and the new offset of 9 replaces the old -5.
  EXPECT_EQ(Clock::LocalNow(), TimePoint(hours(1039)));

  Clock::Set(nullptr);
  auto now = system_clock::now();
  EXPECT_LT(abs(duration_cast<seconds>(Clock::UtcNow() - now).count()), 5);
}

TEST(RandomTest, SeedMakesTheSequenceRepeatAndRangesStayInBounds) {
  Random::Seed(7);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random::Range(0, 10));
  Random::Seed(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 10), first[static_cast<size_t>(i)]);

  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(-3, 4);
    EXPECT_GE(v, -3);
    // Integer ranges leave out the upper bound, so 3 is the largest value here; float ranges may
    // return theirs.
    EXPECT_LT(v, 4);
    float f = Random::Range(0.5f, 0.75f);
    EXPECT_GE(f, 0.5f);
    EXPECT_LE(f, 0.75f);
  }
  EXPECT_EQ(Random::Range(5, 5), 5);
  // An empty or reversed range gives the lower argument back.
  EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(LogTest, SwitchedOffLogWritesNothingButSinksStillHearIt) {
  LogCapture capture;
  Log::SetEnabled(false);
  Log::Error("hidden {}", 1);
  Log::SetEnabled(true);
  Log::Warning("shown {}", 2);
  EXPECT_TRUE(capture.Contains("hidden 1"));
  EXPECT_TRUE(capture.Contains("shown 2"));
  EXPECT_EQ(capture.Errors().size(), 1u);

  Log::SetMinLevel(LogLevel::Error);
  Log::Info("dropped");
  Log::SetMinLevel(LogLevel::Info);
  // Unlike the on/off switch, the minimum level keeps a message from the sinks too.
  EXPECT_FALSE(capture.Contains("dropped"));
}

}  // namespace
}  // namespace engine
