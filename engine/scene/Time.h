#pragma once

#include <cstdint>

namespace engine {

// Frame timing of a world, advanced once per frame by World::Step.
struct TimeState {
  float DeltaTime = 0;          // scaled seconds of this frame
  float UnscaledDeltaTime = 0;  // real seconds of this frame
  float TimeScale = 1;
  float FixedDeltaTime = 1.0f / 60.0f;
  // A frame never advances game time by more than this (a stall does not explode physics).
  float MaximumDeltaTime = 1.0f / 3.0f;
  double Time = 0;          // scaled seconds since the world started
  double UnscaledTime = 0;  // real seconds since the world started
  uint64_t FrameCount = 0;
};

// Frame timing of the current world (World::Current()); zeros when there is none.
class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static float FixedDeltaTime();
  static double TimeSinceStart();
  static double UnscaledTimeSinceStart();
  static uint64_t FrameCount();
};

}  // namespace engine
