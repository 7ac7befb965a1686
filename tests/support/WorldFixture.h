#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/runner/HeadlessRunner.h"
#include "engine/scene/World.h"

namespace testing_support {

// A headless world with a fixed frame time of 1/60 s, a fake clock and a seeded random
// source; the base of engine and game tests that step frames.
class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture() : runner(world) {
    clock = std::make_shared<engine::FakeClock>(engine::TimePoint(std::chrono::hours(24 * 20000)));
    engine::Clock::Set(clock);
    engine::Random::Seed(12345);
  }
  ~WorldFixture() override { engine::Clock::Set(nullptr); }

  void RunFrames(int n) { runner.RunFrames(n); }
  void RunFrame() { runner.RunFrame(); }
  void RunSeconds(float s) { runner.RunSeconds(s); }
  uint64_t Frame() const { return world.GetTime().FrameCount; }

  engine::World world;
  engine::HeadlessRunner runner;
  std::shared_ptr<engine::FakeClock> clock;
};

}  // namespace testing_support
