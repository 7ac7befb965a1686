#include "engine/host/Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <vector>

#include "engine/host/HostClock.h"
#include "engine/host/HostWindow.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/scene/WorldSystem.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::Host;
using engine::HostOptions;

using Duration = std::chrono::nanoseconds;

// Real time for a windowed host that moves only when something waits: a sleep of the host,
// a stand-in present that waits for vsync, a stand-in pump that stalls.
class SimulatedClock : public engine::HostClock {
 public:
  Duration Now() override { return Time; }
  void Sleep(Duration d) override {
    Sleeps.push_back(d);
    Time += d;
  }
  Duration Slept() const {
    Duration total{};
    for (Duration d : Sleeps) total += d;
    return total;
  }

  Duration Time{};
  std::vector<Duration> Sleeps;
};

// A window stand-in that records what the host asked of it and when, in world frames. On a
// simulated clock its present waits for the display's next vsync, as a swap with vsync on does.
class FakeWindow : public engine::HostWindow {
 public:
  void PumpEvents(engine::World& world) override {
    Pumps.push_back(world.GetTime().FrameCount);
    PumpGameTimes.push_back(world.GetTime().Time);
    // A loop that neither waits nor lets time pass would spin here for ever.
    if (Pumps.size() > 100000) {
      ADD_FAILURE() << "the loop spins without waiting";
      world.Quit();
    }
    if (Clock && static_cast<int>(Pumps.size()) == StallAtPump) Clock->Time += Stall;
    if (QuitAtPump > 0 && static_cast<int>(Pumps.size()) == QuitAtPump) world.Quit();
  }
  void Present() override {
    Presents.push_back(FrameCount ? *FrameCount : 0);
    if (Clock && VsyncPeriod > Duration::zero())
      Clock->Time = (Clock->Time / VsyncPeriod + 1) * VsyncPeriod;
  }
  bool Minimized() const override {
    const int pump = static_cast<int>(Pumps.size());
    return IsMinimized || (MinimizeAtPump > 0 && pump >= MinimizeAtPump &&
                           (RestoreAtPump == 0 || pump < RestoreAtPump));
  }

  bool Focused() const override {
    const int pump = static_cast<int>(Pumps.size());
    return !(BlurAtPump > 0 && pump >= BlurAtPump && (RefocusAtPump == 0 || pump < RefocusAtPump));
  }

  std::vector<uint64_t> Pumps;
  std::vector<double> PumpGameTimes;  // the world's game time at each pump
  std::vector<uint64_t> Presents;
  const uint64_t* FrameCount = nullptr;
  SimulatedClock* Clock = nullptr;
  Duration VsyncPeriod{};  // zero: the present comes back at once (no vsync)
  int StallAtPump = 0;     // 1-based pump during which real time jumps by Stall; 0: never
  Duration Stall{};
  int QuitAtPump = 0;  // 1-based pump that asks to quit; 0: never
  bool IsMinimized = false;
  int MinimizeAtPump = 0;  // 1-based pump from which the window is minimised; 0: never
  int RestoreAtPump = 0;   // 1-based pump from which it shows again; 0: never
  int BlurAtPump = 0;      // 1-based pump from which another window has the focus; 0: never
  int RefocusAtPump = 0;   // 1-based pump from which it has the focus again; 0: never
};

Duration Hz(double rate) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / rate));
}

class HostTest : public testing_support::WorldFixture {};

TEST_F(HostTest, HeadlessRunStepsFixedFramesUntilTheLimitOrTheCallbacksStopIt) {
  struct Row {
    const char* name;
    int64_t frameLimit;
    int stopBeforeFrame;  // 0-based frame whose before-callback declines; -1: never
    int quitAfterFrame;   // 0-based frame after which the world quits; -1: never
    uint64_t framesRun;
  };
  const Row rows[] = {
      {"the frame limit", 12, -1, -1, 12},
      {"the before-callback declines", 0, 5, -1, 5},
      {"the world quits after a frame", 0, -1, 7, 8},
      {"the limit comes before a later quit", 3, -1, 7, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World w;
    HostOptions options;
    options.FrameLimit = row.frameLimit;
    options.FrameTime = 0.02f;
    Host h(w, options);
    EXPECT_TRUE(h.Headless());
    std::vector<float> frameTimes;
    int afters = 0;
    h.Run(
        [&](float dt) {
          frameTimes.push_back(dt);
          return static_cast<int>(frameTimes.size()) - 1 != row.stopBeforeFrame;
        },
        [&] {
          if (afters++ == row.quitAfterFrame) w.Quit();
        });
    EXPECT_EQ(h.FramesRun(), row.framesRun);
    EXPECT_EQ(w.GetTime().FrameCount, row.framesRun);
    EXPECT_EQ(afters, static_cast<int>(row.framesRun));
    EXPECT_NEAR(w.GetTime().UnscaledTime, 0.02f * static_cast<float>(row.framesRun), 1e-4f);
    for (float dt : frameTimes) EXPECT_FLOAT_EQ(dt, 0.02f);
  }
}

TEST_F(HostTest, RunSecondsRunsWholeFramesOfTheFrameTime) {
  struct Row {
    const char* name;
    float frameTime;
    float seconds;
    uint64_t frames;
  };
  const Row rows[] = {
      {"half a second at 60 fps is 30 frames, not 31", 1.0f / 60, 0.5f, 30},
      {"a part frame rounds up", 0.1f, 0.25f, 3},
      {"no time, no frame", 1.0f / 60, 0.0f, 0},
      {"a zero frame time runs nothing", 0.0f, 1.0f, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World w;
    Host h(w);
    h.SetFrameTime(row.frameTime);
    h.RunSeconds(row.seconds);
    EXPECT_EQ(h.FramesRun(), row.frames);
  }
}

TEST_F(HostTest, RunUntilStopsWhenDoneOrAfterItsFrames) {
  EXPECT_TRUE(host.RunUntil([&] { return Frame() == 4; }, 10));
  EXPECT_EQ(Frame(), 4u);
  EXPECT_FALSE(host.RunUntil([] { return false; }, 6));
  EXPECT_EQ(Frame(), 10u);
}

TEST_F(HostTest, WindowedPassesPumpThenStepThenPresentWithTheFixedStep) {
  SimulatedClock clock;
  FakeWindow window;
  window.FrameCount = &world.GetTime().FrameCount;
  window.Clock = &clock;
  window.VsyncPeriod = Hz(60);
  HostOptions options;
  options.FrameLimit = 4;
  options.Clock = &clock;
  Host windowed(world, window, options);
  EXPECT_FALSE(windowed.Headless());
  std::vector<float> frameTimes;
  windowed.Run([&](float dt) {
    frameTimes.push_back(dt);
    return true;
  });
  // Events reach a pass before its step; the present shows the frame just stepped.
  EXPECT_EQ(window.Pumps, (std::vector<uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(window.Presents, (std::vector<uint64_t>{1, 2, 3, 4}));
  // The world sees the fixed step, not the measured time.
  ASSERT_EQ(frameTimes.size(), 4u);
  for (float dt : frameTimes) EXPECT_FLOAT_EQ(dt, 1.0f / 60);
  EXPECT_NEAR(world.GetTime().UnscaledTime, 4.0f / 60, 1e-5f);
}

// A run with a frame limit ends once its last frame is presented: no wait for a pass that
// will not come (a start-up timed to the first frame would count it).
TEST_F(HostTest, AFrameLimitEndsTheRunRightAfterTheLastPresent) {
  for (int limit : {1, 3}) {
    SCOPED_TRACE(limit);
    SimulatedClock clock;
    FakeWindow window;
    window.FrameCount = &world.GetTime().FrameCount;
    window.Clock = &clock;
    HostOptions options;
    options.FrameLimit = limit;
    options.Clock = &clock;
    Host windowed(world, window, options);
    windowed.Run([](float) { return true; });
    EXPECT_EQ(window.Presents.size(), static_cast<size_t>(limit));
    // Vsync off: every pass but the last waits for the next one to be due.
    EXPECT_EQ(clock.Sleeps.size(), static_cast<size_t>(limit - 1));
  }
}

TEST_F(HostTest, WindowedWorldAdvancesSixtyStepsPerRealSecondAtAnyDisplayRate) {
  struct Row {
    const char* name;
    Duration vsync;  // zero: no vsync
    double steps;    // in one second, give or take `stepSlack`
    double stepSlack;
    int presents;               // in one second, give or take one
    double sleptMin, sleptMax;  // seconds of the host's own sleeps in that second
  };
  const Row rows[] = {
      {"vsync at 60 Hz paces the loop alone", Hz(60), 60, 1, 60, 0.0, 0.002},
      // The present waits for the display's next vsync; the sleep takes the rest of the step.
      {"a 144 Hz display still gets 60 steps", Hz(144), 60, 1, 60, 0.7, 0.8},
      {"a 30 Hz display runs two steps a frame", Hz(30), 60, 1, 30, 0.0, 0.002},
      {"without vsync the loop sleeps to hold 60", Duration::zero(), 60, 1, 60, 0.99, 1.01},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World w;
    SimulatedClock clock;
    FakeWindow window;
    window.Clock = &clock;
    window.VsyncPeriod = row.vsync;
    HostOptions options;
    options.Clock = &clock;
    Host windowed(w, window, options);
    // One second of real time: a step that would start at 1 s or later is declined.
    windowed.Run([&](float) { return clock.Time < std::chrono::seconds(1); });
    EXPECT_NEAR(static_cast<double>(windowed.FramesRun()), row.steps, row.stepSlack);
    EXPECT_NEAR(w.GetTime().UnscaledTime, static_cast<float>(windowed.FramesRun()) / 60, 1e-4f);
    EXPECT_NEAR(static_cast<double>(window.Presents.size()), row.presents, 1);
    const double slept = std::chrono::duration<double>(clock.Slept()).count();
    EXPECT_GE(slept, row.sleptMin);
    EXPECT_LE(slept, row.sleptMax);
    for (Duration d : clock.Sleeps)
      EXPECT_LE(d, Hz(60) + std::chrono::microseconds(1)) << "a sleep longer than a step";
  }
}

// A minimised window is the desktop's background: the loop waits 50 ms a pass, handing on
// the window's events, and the world (so the level's countdown) does not move.
TEST_F(HostTest, AMinimisedWindowWaitsAndTheWorldStandsStill) {
  engine::World w;
  SimulatedClock clock;
  FakeWindow window;
  window.FrameCount = &w.GetTime().FrameCount;
  window.Clock = &clock;
  window.IsMinimized = true;
  window.QuitAtPump = 21;
  HostOptions options;
  options.Clock = &clock;
  Host windowed(w, window, options);
  windowed.Run([](float) { return true; });
  EXPECT_EQ(window.Pumps.size(), 21u);
  EXPECT_EQ(windowed.FramesRun(), 0u);
  EXPECT_EQ(w.GetTime().Time, 0.0);
  EXPECT_TRUE(window.Presents.empty()) << "nothing was drawn to show";
  ASSERT_EQ(clock.Sleeps.size(), 20u);
  for (Duration d : clock.Sleeps) EXPECT_EQ(d, std::chrono::milliseconds(50));
}

// However long the window stays minimised, game time stops while it is and the pass that
// shows it again runs one step: the hidden time is never caught up.
TEST_F(HostTest, GameTimeStopsWhileMinimisedAndTheRestoreDoesNotCatchUp) {
  struct Row {
    const char* name;
    Duration vsync;    // zero: no vsync
    int hiddenPasses;  // 50 ms each
  };
  const Row rows[] = {
      {"a fifth of a second, vsync at 60 Hz", Hz(60), 4},
      {"a minute, vsync at 60 Hz", Hz(60), 1200},
      {"five seconds, vsync off", Duration::zero(), 100},
      {"five seconds, 144 Hz", Hz(144), 100},
  };
  const double step = 1.0 / 60;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World w;
    SimulatedClock clock;
    FakeWindow window;
    window.FrameCount = &w.GetTime().FrameCount;
    window.Clock = &clock;
    window.VsyncPeriod = row.vsync;
    window.MinimizeAtPump = 11;
    window.RestoreAtPump = 11 + row.hiddenPasses;
    window.QuitAtPump = window.RestoreAtPump + 20;
    HostOptions options;
    options.Clock = &clock;
    Host windowed(w, window, options);
    windowed.Run([](float) { return true; });
    const std::vector<double>& t = window.PumpGameTimes;
    ASSERT_EQ(t.size(), static_cast<size_t>(window.QuitAtPump));
    const size_t restore = static_cast<size_t>(window.RestoreAtPump - 1);
    // Ten shown passes of a step, then nothing until the restore.
    EXPECT_NEAR(t[10], 10 * step, 1e-6);
    EXPECT_EQ(t[restore], t[10]) << "game time while minimised";
    for (size_t i = restore + 1; i < t.size(); ++i)
      EXPECT_NEAR(t[i] - t[i - 1], step, 1e-6) << "pass " << i;
    EXPECT_EQ(window.Presents.size(), 10u + 20u);
  }
}

// A window the player has left for another is the desktop's background too: the world (and
// the level's countdown) stands still from the pass that sees the focus gone until the one
// that sees it back, which runs one step, whether or not the window was also minimised
// meanwhile.
TEST_F(HostTest, GameTimeStopsWhileTheWindowHasLostTheFocus) {
  struct Row {
    const char* name;
    int blur, refocus;      // pumps, 1-based
    int minimize, restore;  // 0: never
    int lastAwayPump;       // the last pump of the time away
  };
  const Row rows[] = {
      {"focus lost for a second", 11, 31, 0, 0, 30},
      {"focus lost for a minute", 11, 1211, 0, 0, 1210},
      {"focus lost, then minimised, restored, focused", 11, 61, 21, 41, 60},
      {"minimised, then focus lost, focused, restored", 21, 41, 11, 61, 60},
  };
  const double step = 1.0 / 60;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World w;
    SimulatedClock clock;
    FakeWindow window;
    window.FrameCount = &w.GetTime().FrameCount;
    window.Clock = &clock;
    window.VsyncPeriod = Hz(60);
    window.BlurAtPump = row.blur;
    window.RefocusAtPump = row.refocus;
    window.MinimizeAtPump = row.minimize;
    window.RestoreAtPump = row.restore;
    window.QuitAtPump = row.lastAwayPump + 21;
    HostOptions options;
    options.Clock = &clock;
    Host windowed(w, window, options);
    windowed.Run([](float) { return true; });
    const std::vector<double>& t = window.PumpGameTimes;
    ASSERT_EQ(t.size(), static_cast<size_t>(window.QuitAtPump));
    const size_t back = static_cast<size_t>(row.lastAwayPump);  // 0-based: the pump after
    EXPECT_NEAR(t[10], 10 * step, 1e-6);
    EXPECT_EQ(t[back], t[10]) << "game time while away";
    for (size_t i = back + 1; i < t.size(); ++i)
      EXPECT_NEAR(t[i] - t[i - 1], step, 1e-6) << "pass " << i << ": no catch-up";
    EXPECT_EQ(window.Presents.size(), 10u + 20u) << "nothing new is shown while away";
    const auto waits = std::count(clock.Sleeps.begin(), clock.Sleeps.end(),
                                  Duration(std::chrono::milliseconds(50)));
    EXPECT_EQ(waits, row.lastAwayPump - 10) << "a 50 ms wait for every pass away";
  }
}

// A run that asks not to pause without the focus (a script or a frame count drives it) steps
// on while another window has it; a minimise still stops it.
TEST_F(HostTest, WithoutPauseWithoutFocusAFocusLossStepsOnButAMinimiseStillStops) {
  engine::World w;
  SimulatedClock clock;
  FakeWindow window;
  window.FrameCount = &w.GetTime().FrameCount;
  window.Clock = &clock;
  window.VsyncPeriod = Hz(60);
  window.BlurAtPump = 11;
  window.MinimizeAtPump = 31;
  window.RestoreAtPump = 41;
  window.QuitAtPump = 51;
  HostOptions options;
  options.Clock = &clock;
  options.PauseWithoutFocus = false;
  Host windowed(w, window, options);
  windowed.Run([](float) { return true; });
  const std::vector<double>& t = window.PumpGameTimes;
  ASSERT_EQ(t.size(), 51u);
  const double step = 1.0 / 60;
  EXPECT_NEAR(t[30], 30 * step, 1e-6) << "every pass without the focus stepped";
  EXPECT_EQ(t[40], t[30]) << "minimised: nothing";
  EXPECT_NEAR(t[50], 40 * step, 1e-6);
}

// The world's target frame rate paces the passes (and so the presents) where vsync does
// not; the world still gets 60 steps a real second whatever the rate.
TEST_F(HostTest, TheTargetFrameRatePacesThePassesAndTheWorldKeepsItsSteps) {
  struct Row {
    const char* name;
    int target;
    Duration vsync;  // zero: no vsync
    int maxSteps;
    int presents;               // in one second, give or take one
    uint64_t stepsPerPass;      // after the first pass
    double sleptMin, sleptMax;  // seconds of the host's own sleeps in that second
  };
  const Row rows[] = {
      {"the game's 60 without vsync", 60, Duration::zero(), 4, 60, 1, 0.99, 1.01},
      {"60 on a 144 Hz display", 60, Hz(144), 4, 60, 1, 0.7, 0.8},
      {"60 where vsync paces at 60 sleeps nothing", 60, Hz(60), 4, 60, 1, 0.0, 0.002},
      {"30 without vsync: two steps a pass", 30, Duration::zero(), 4, 30, 2, 0.99, 1.01},
      // The present waits for one vsync, the sleep for the rest of the frame.
      {"30 with vsync at 60", 30, Hz(60), 4, 30, 2, 0.49, 0.51},
      {"30 on a 144 Hz display", 30, Hz(144), 4, 30, 2, 0.8, 0.95},
      // Four steps a frame of 15 with a clamp of two: the clamp makes room for the frame.
      {"15 keeps every step past a small clamp", 15, Duration::zero(), 2, 15, 4, 0.99, 1.01},
      // A rate above the steps' would add passes that draw nothing: held at one a step.
      {"120 is held at the step rate", 120, Duration::zero(), 4, 60, 1, 0.99, 1.01},
      {"no target: one frame per step", -1, Duration::zero(), 4, 60, 1, 0.99, 1.01},
      {"a zero target is none too", 0, Hz(144), 4, 60, 1, 0.7, 0.8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World w;
    w.GetTime().TargetFrameRate = row.target;
    SimulatedClock clock;
    FakeWindow window;
    window.FrameCount = &w.GetTime().FrameCount;
    window.Clock = &clock;
    window.VsyncPeriod = row.vsync;
    HostOptions options;
    options.Clock = &clock;
    options.MaxStepsPerFrame = row.maxSteps;
    Host windowed(w, window, options);
    windowed.Run([&](float) { return clock.Time < std::chrono::seconds(1); });
    // Steps due late in the second wait for the pass at 1 s, which is declined.
    EXPECT_NEAR(static_cast<double>(windowed.FramesRun()), 60,
                static_cast<double>(row.stepsPerPass) + 0.5);
    EXPECT_NEAR(static_cast<double>(window.Presents.size()), row.presents, 1);
    // Every pass steps: no pass is wasted on a frame that draws nothing.
    EXPECT_NEAR(static_cast<double>(window.Pumps.size()), row.presents, 1.5);
    ASSERT_GT(window.Presents.size(), 3u);
    for (size_t i = 2; i + 1 < window.Presents.size(); ++i)
      EXPECT_EQ(window.Presents[i] - window.Presents[i - 1], row.stepsPerPass) << "pass " << i;
    const double slept = std::chrono::duration<double>(clock.Slept()).count();
    EXPECT_GE(slept, row.sleptMin);
    EXPECT_LE(slept, row.sleptMax);
  }
}

// The game sets its rate during a frame (at its creation); the pass after it is paced by it.
TEST_F(HostTest, ATargetFrameRateSetDuringAFrameTakesEffectFromTheNextPass) {
  engine::World w;
  SimulatedClock clock;
  FakeWindow window;
  window.FrameCount = &w.GetTime().FrameCount;
  window.Clock = &clock;
  HostOptions options;
  options.Clock = &clock;
  Host windowed(w, window, options);
  windowed.Run([&](float) {
    if (w.GetTime().FrameCount == 10) engine::Time::SetTargetFrameRate(20);
    return clock.Time < std::chrono::seconds(1);
  });
  EXPECT_EQ(engine::Time::TargetFrameRate(), 20);
  ASSERT_GT(window.Presents.size(), 12u);
  // Ten passes of one step, the one that set the rate, then three steps a pass.
  EXPECT_EQ(window.Presents[10], 11u);
  for (size_t i = 12; i + 1 < window.Presents.size(); ++i)
    EXPECT_EQ(window.Presents[i] - window.Presents[i - 1], 3u) << "pass " << i;
  EXPECT_NEAR(static_cast<double>(windowed.FramesRun()), 60, 3.5);
}

TEST_F(HostTest, AStallAdvancesTheWorldOneStepAndIsNotCaughtUpLater) {
  struct Row {
    const char* name;
    Duration stall;
    int maxSteps;
    uint64_t stepsAfterStall;  // in the pass that follows the stall
  };
  const Row rows[] = {
      {"a 1 s stall runs one step", std::chrono::seconds(1), 4, 1},
      {"a long stall with a clamp of two runs one step", std::chrono::seconds(3), 2, 1},
      // Three steps owed, under a clamp of four: a late frame, caught up.
      {"a 40 ms hitch is caught up", std::chrono::milliseconds(40), 4, 3},
      // Five steps owed: more than the clamp, a stall.
      {"a 70 ms stall over a clamp of four runs one step", std::chrono::milliseconds(70), 4, 1},
      // The pass's own step and three for the hitch.
      {"a 55 ms hitch fits under the clamp", std::chrono::milliseconds(55), 5, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World w;
    SimulatedClock clock;
    FakeWindow window;
    window.FrameCount = &w.GetTime().FrameCount;
    window.Clock = &clock;
    window.VsyncPeriod = Hz(60);
    window.StallAtPump = 10;
    window.Stall = row.stall;
    HostOptions options;
    options.Clock = &clock;
    options.MaxStepsPerFrame = row.maxSteps;
    Host windowed(w, window, options);
    // Half a second of real time after the stall.
    const Duration end = row.stall + std::chrono::milliseconds(500) + 9 * Hz(60);
    windowed.Run([&](float) { return clock.Time < end; });
    ASSERT_GT(window.Pumps.size(), 11u);
    // Nine passes of one step, then the stalled pass.
    EXPECT_EQ(window.Pumps[9], 9u);
    EXPECT_EQ(window.Pumps[10] - window.Pumps[9], row.stepsAfterStall);
    // Afterwards one step a pass again: the dropped time is never made up.
    for (size_t i = 11; i < window.Pumps.size(); ++i)
      EXPECT_EQ(window.Pumps[i] - window.Pumps[i - 1], 1u) << "pass " << i;
    EXPECT_NEAR(static_cast<double>(windowed.FramesRun()), 9 + row.stepsAfterStall + 30, 1.5);
  }
}

// Counts the world's render passes.
class RenderCounter : public engine::WorldSystem {
 public:
  explicit RenderCounter(engine::World&) {}
  void OnRender() override { ++Renders; }
  int Renders = 0;
};

// A pass that catches up several steps presents one picture, so it draws one: drawing every
// step would make a slow frame slower still, and the next pass owe more.
TEST_F(HostTest, APassThatCatchesUpDrawsOnlyTheStepItPresents) {
  engine::World w;
  SimulatedClock clock;
  FakeWindow window;
  window.FrameCount = &w.GetTime().FrameCount;
  window.Clock = &clock;
  window.VsyncPeriod = Hz(60);
  window.StallAtPump = 10;
  window.Stall = std::chrono::milliseconds(50);
  HostOptions options;
  options.Clock = &clock;
  Host windowed(w, window, options);
  auto& counter = w.System<RenderCounter>();
  windowed.Run([&](float) { return window.Pumps.size() < 20; });
  ASSERT_GE(window.Pumps[10] - window.Pumps[9], 3u) << "the stalled pass catches up";
  EXPECT_GT(windowed.FramesRun(), window.Presents.size());
  EXPECT_EQ(static_cast<size_t>(counter.Renders), window.Presents.size());
}

// An object flying at a fixed speed, moved by the world's scaled frame time as the game's
// flying objects are.
class Flyer : public engine::WorldSystem {
 public:
  static constexpr double kSpeed = 3.0;  // world units a second of game time
  explicit Flyer(engine::World&) {}
  void OnPhysics(float deltaTime) override { Distance += kSpeed * deltaTime; }
  double Distance = 0;
};

// Display rates with vsync on and off, with and without the game's target of 60 frames a
// second: the world gets 60 steps a second of real time and a flying object covers the same
// distance as at 60 Hz; each pass draws and presents once.
TEST_F(HostTest, EveryDisplayRateGetsSixtyStepsAndTheSameDistancePerRealSecond) {
  struct Row {
    const char* name;
    double displayRate;
    bool vsync;
    uint64_t stepsPerPass;  // after the first pass
  };
  const Row rows[] = {
      {"30 Hz, vsync on", 30, true, 2},   {"30 Hz, vsync off", 30, false, 1},
      {"60 Hz, vsync on", 60, true, 1},   {"60 Hz, vsync off", 60, false, 1},
      {"75 Hz, vsync on", 75, true, 1},   {"75 Hz, vsync off", 75, false, 1},
      {"120 Hz, vsync on", 120, true, 1}, {"120 Hz, vsync off", 120, false, 1},
      {"144 Hz, vsync on", 144, true, 1}, {"144 Hz, vsync off", 144, false, 1},
      {"240 Hz, vsync on", 240, true, 1}, {"240 Hz, vsync off", 240, false, 1},
  };
  for (int target : {-1, 60}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << ", target " << target);
      engine::World w;
      w.GetTime().TargetFrameRate = target;
      SimulatedClock clock;
      FakeWindow window;
      window.FrameCount = &w.GetTime().FrameCount;
      window.Clock = &clock;
      window.VsyncPeriod = row.vsync ? Hz(row.displayRate) : Duration::zero();
      HostOptions options;
      options.Clock = &clock;
      Host windowed(w, window, options);
      auto& renders = w.System<RenderCounter>();
      auto& flyer = w.System<Flyer>();
      // Two seconds of real time: a step that would start at 2 s or later is declined.
      windowed.Run([&](float) { return clock.Time < std::chrono::seconds(2); });
      const double steps = static_cast<double>(windowed.FramesRun());
      EXPECT_NEAR(steps / 2, 60, 1.5) << "steps per real second";
      EXPECT_NEAR(w.GetTime().Time, steps / 60, 1e-4);
      EXPECT_NEAR(flyer.Distance / 2, Flyer::kSpeed, Flyer::kSpeed / 60 * 1.5)
          << "distance per real second";
      // One draw and one present a pass: no pass steps without showing it, none shows a
      // frame twice.
      EXPECT_EQ(static_cast<size_t>(renders.Renders), window.Presents.size());
      EXPECT_NEAR(static_cast<double>(window.Pumps.size()),
                  static_cast<double>(window.Presents.size()), 1);
      ASSERT_GT(window.Presents.size(), 4u);
      for (size_t i = 2; i < window.Presents.size(); ++i)
        EXPECT_EQ(window.Presents[i] - window.Presents[i - 1], row.stepsPerPass) << "pass " << i;
    }
  }
}

// However long the stall, the pass after it moves game time by one step, at any display
// rate; the time is dropped, and the passes after it go on at the display's own pace.
TEST_F(HostTest, AfterAStallOfAnyLengthGameTimeMovesOneStepThatPass) {
  struct Display {
    const char* name;
    Duration vsync;  // zero: no vsync
    uint64_t stepsPerPass;
  };
  const Display displays[] = {
      {"30 Hz", Hz(30), 2},
      {"60 Hz", Hz(60), 1},
      {"144 Hz", Hz(144), 1},
      {"vsync off", Duration::zero(), 1},
  };
  const Duration stalls[] = {std::chrono::milliseconds(100), std::chrono::milliseconds(500),
                             std::chrono::seconds(2), std::chrono::seconds(10)};
  const double step = 1.0 / 60;
  for (const Display& display : displays) {
    for (Duration stall : stalls) {
      SCOPED_TRACE(testing::Message()
                   << display.name << ", a stall of "
                   << std::chrono::duration_cast<std::chrono::milliseconds>(stall).count()
                   << " ms");
      engine::World w;
      w.GetTime().TargetFrameRate = 60;
      SimulatedClock clock;
      FakeWindow window;
      window.FrameCount = &w.GetTime().FrameCount;
      window.Clock = &clock;
      window.VsyncPeriod = display.vsync;
      window.StallAtPump = 10;
      window.Stall = stall;
      HostOptions options;
      options.Clock = &clock;
      Host windowed(w, window, options);
      // A second of real time from the end of the stall.
      Duration end = Duration::max();
      windowed.Run([&](float) {
        if (window.Pumps.size() == 10 && end == Duration::max())
          end = clock.Time + std::chrono::seconds(1);
        return clock.Time < end;
      });
      ASSERT_GT(window.PumpGameTimes.size(), 20u);
      const std::vector<double>& t = window.PumpGameTimes;
      // Pump 10 (index 9) stalled; its pass's steps show at the next pump.
      EXPECT_LE(t[10] - t[9], step + 1e-6) << "game time in the stalled pass";
      EXPECT_GT(t[10] - t[9], 0) << "the stalled pass still steps";
      for (size_t i = 11; i < t.size(); ++i)
        EXPECT_NEAR(t[i] - t[i - 1], static_cast<double>(display.stepsPerPass) * step, 1e-6)
            << "pass " << i;
      // About a second of real time after the stall, and the stall itself never.
      EXPECT_NEAR(w.GetTime().Time, t[10] + 1.0, 3 * step);
    }
  }
}

// Steps that take real time: a busy machine.
class SlowStep : public engine::WorldSystem {
 public:
  explicit SlowStep(engine::World&) {}
  void OnPhysics(float) override {
    if (Clock) Clock->Time += Cost;
  }
  SimulatedClock* Clock = nullptr;
  Duration Cost{};
};

// A step slower than the real time it stands for makes the next pass owe more steps, which
// take longer still; the catch-up bound breaks that circle, so passes keep coming and none
// runs more steps than the bound however long the machine stays slow.
TEST_F(HostTest, StepsSlowerThanRealTimeNeverSpiral) {
  struct Row {
    const char* name;
    Duration cost;  // real time a step takes
    double minStepsPerSecond, maxStepsPerSecond;
  };
  const Row rows[] = {
      {"a step in 10 ms keeps up", std::chrono::milliseconds(10), 58.5, 61.5},
      {"a step in 20 ms falls behind but goes on", std::chrono::milliseconds(20), 35, 50},
      {"a step in 100 ms runs a step a pass", std::chrono::milliseconds(100), 8, 10.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World w;
    SimulatedClock clock;
    FakeWindow window;
    window.FrameCount = &w.GetTime().FrameCount;
    window.Clock = &clock;
    window.VsyncPeriod = Hz(60);
    HostOptions options;
    options.Clock = &clock;
    Host windowed(w, window, options);
    auto& slow = w.System<SlowStep>();
    slow.Clock = &clock;
    slow.Cost = row.cost;
    windowed.Run([&](float) { return clock.Time < std::chrono::seconds(10); });
    const double perSecond = static_cast<double>(windowed.FramesRun()) / 10;
    EXPECT_GE(perSecond, row.minStepsPerSecond);
    EXPECT_LE(perSecond, row.maxStepsPerSecond);
    ASSERT_GT(window.Pumps.size(), 20u);
    for (size_t i = 1; i < window.Pumps.size(); ++i)
      EXPECT_LE(window.Pumps[i] - window.Pumps[i - 1], 4u) << "pass " << i;
  }
}

TEST_F(HostTest, AQuitFromTheWindowsEventsStopsTheFrameBeforeItsStep) {
  SimulatedClock clock;
  FakeWindow window;
  window.Clock = &clock;
  window.QuitAtPump = 3;
  HostOptions options;
  options.Clock = &clock;
  Host windowed(world, window, options);
  int befores = 0;
  windowed.Run([&](float) {
    ++befores;
    return true;
  });
  EXPECT_TRUE(world.QuitRequested());
  EXPECT_EQ(window.Pumps.size(), 3u);
  EXPECT_EQ(befores, 2);
  EXPECT_EQ(windowed.FramesRun(), 2u);
  EXPECT_EQ(world.GetTime().FrameCount, 2u);
}

int gTestHandlerCalls = 0;
void TestHandler(int) {
  ++gTestHandlerCalls;
}

TEST_F(HostTest, ASignalQuitsTheWorldAtTheNextFrameAndTheOldHandlerComesBack) {
  auto* before = std::signal(SIGINT, TestHandler);
  gTestHandlerCalls = 0;
  {
    HostOptions options;
    options.QuitOnSignal = true;
    Host h(world, options);
    int quits = 0;
    world.ApplicationQuitting.Subscribe([&] { ++quits; });
    h.Run([](float) { return true; },
          [&] {
            if (h.FramesRun() == 3) std::raise(SIGINT);
          });
    EXPECT_TRUE(world.QuitRequested());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(h.FramesRun(), 3u);
    EXPECT_EQ(gTestHandlerCalls, 0);
  }
  // The host is gone: the signal is the program's own again.
  std::raise(SIGINT);
  EXPECT_EQ(gTestHandlerCalls, 1);
  std::signal(SIGINT, before);
}

TEST_F(HostTest, AHostThatIgnoresSignalsLeavesTheirHandlersAlone) {
  auto* before = std::signal(SIGINT, TestHandler);
  gTestHandlerCalls = 0;
  Host h(world);
  std::raise(SIGINT);
  EXPECT_EQ(gTestHandlerCalls, 1);
  h.RunFrames(2);
  EXPECT_FALSE(world.QuitRequested());
  std::signal(SIGINT, before);
}

}  // namespace
