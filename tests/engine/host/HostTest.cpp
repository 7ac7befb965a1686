#include "engine/host/Host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

#include "engine/host/HostWindow.h"
#include "engine/scene/World.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::Host;
using engine::HostOptions;

// A window stand-in that records what the host asked of it and when, in world frames.
class FakeWindow : public engine::HostWindow {
 public:
  void PumpEvents(engine::World& world) override {
    Pumps.push_back(world.GetTime().FrameCount);
    if (PumpSleep.count() > 0) std::this_thread::sleep_for(PumpSleep);
    if (QuitAtPump > 0 && static_cast<int>(Pumps.size()) == QuitAtPump) world.Quit();
  }
  void Present() override { Presents.push_back(FrameCount ? *FrameCount : 0); }
  bool Minimized() const override { return false; }

  std::vector<uint64_t> Pumps;
  std::vector<uint64_t> Presents;
  const uint64_t* FrameCount = nullptr;
  std::chrono::milliseconds PumpSleep{0};
  int QuitAtPump = 0;  // 1-based pump that asks to quit; 0: never
};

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

TEST_F(HostTest, WindowedFramesPumpThenStepThenPresentWithCappedRealFrameTimes) {
  FakeWindow window;
  window.FrameCount = &world.GetTime().FrameCount;
  window.PumpSleep = std::chrono::milliseconds(5);
  HostOptions options;
  options.FrameLimit = 4;
  options.FrameTime = 0.03f;
  options.MaxFrameTime = 0.002f;  // well below the 5 ms each frame takes
  Host windowed(world, window, options);
  EXPECT_FALSE(windowed.Headless());
  std::vector<float> frameTimes;
  windowed.Run([&](float dt) {
    frameTimes.push_back(dt);
    return true;
  });
  // Events reach a frame before its step; the present shows the frame just stepped.
  EXPECT_EQ(window.Pumps, (std::vector<uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(window.Presents, (std::vector<uint64_t>{1, 2, 3, 4}));
  // The first frame has no previous one to measure from.
  ASSERT_EQ(frameTimes.size(), 4u);
  EXPECT_FLOAT_EQ(frameTimes[0], 0.002f);  // the frame time, capped like any other
  for (size_t i = 1; i < frameTimes.size(); ++i) EXPECT_FLOAT_EQ(frameTimes[i], 0.002f);
}

TEST_F(HostTest, AQuitFromTheWindowsEventsStopsTheFrameBeforeItsStep) {
  FakeWindow window;
  window.QuitAtPump = 3;
  Host windowed(world, window);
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
