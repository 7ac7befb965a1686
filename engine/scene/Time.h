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
  // Frames a second the host's loop aims to show (it paces its passes to it where vsync
  // does not); 0 or less: one frame per step, the platform's default. The world still
  // advances in steps of the host's frame time whatever the rate; a rate above the step
  // rate gains nothing, as only a pass that stepped draws.
  int TargetFrameRate = -1;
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
  // The current world's target frame rate (see TimeState::TargetFrameRate); -1 without one.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
};

}  // namespace engine
