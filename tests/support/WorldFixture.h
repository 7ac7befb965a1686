#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/host/Host.h"
#include "engine/scene/World.h"

namespace testing_support {

// A world on a headless host (fixed frame time of 1/60 s, no window), a fake clock and a seeded
// random source; the base of engine and game tests that step frames.
class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture() : host(world) {
    clock = std::make_shared<engine::FakeClock>(engine::TimePoint(std::chrono::hours(24 * 20000)));
    engine::Clock::Set(clock);
    engine::Random::Seed(12345);
  }
  ~WorldFixture() override { engine::Clock::Set(nullptr); }

  void RunFrames(int n) { host.RunFrames(n); }
  void RunFrame() { host.RunFrame(); }
  void RunSeconds(float s) { host.RunSeconds(s); }
  uint64_t Frame() const { return world.GetTime().FrameCount; }

  engine::World world;
  engine::Host host;  // headless
  std::shared_ptr<engine::FakeClock> clock;
};

}  // namespace testing_support
