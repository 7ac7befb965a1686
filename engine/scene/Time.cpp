/*
 * Answers the static Time and Screen queries from the world current on the calling thread, so
 * callers need no World pointer. Time reads fall back to a constant default state when there is no
 * world, and the setters then do nothing.
 */
#include "engine/scene/Time.h"

#include "engine/scene/World.h"

namespace engine {
namespace {
// Holds the field defaults, so without a world the time scale reads 1 and the fixed step 1/60.
const TimeState kNoTime{};
const TimeState& Current() {
  World* w = World::Current();
  return w ? w->GetTime() : kNoTime;
}
}  // namespace

float Time::DeltaTime() {
  return Current().DeltaTime;
}
float Time::UnscaledDeltaTime() {
  return Current().UnscaledDeltaTime;
}
float Time::TimeScale() {
  return Current().TimeScale;
}
void Time::SetTimeScale(float scale) {
  // A negative scale is stored as 0, which stops game time instead of reversing it.
  if (World* w = World::Current()) w->GetTime().TimeScale = scale < 0 ? 0 : scale;
}
float Time::FixedDeltaTime() {
  return Current().FixedDeltaTime;
}
double Time::TimeSinceStart() {
  return Current().Time;
}
double Time::UnscaledTimeSinceStart() {
  return Current().UnscaledTime;
}
uint64_t Time::FrameCount() {
  return Current().FrameCount;
}
int Time::TargetFrameRate() {
  return Current().TargetFrameRate;
}
void Time::SetTargetFrameRate(int framesPerSecond) {
  if (World* w = World::Current()) w->GetTime().TargetFrameRate = framesPerSecond;
}

int Screen::Width() {
  return World::Current() ? World::Current()->ScreenWidth() : 0;
}
int Screen::Height() {
  return World::Current() ? World::Current()->ScreenHeight() : 0;
}
ScreenRect Screen::SafeArea() {
  return World::Current() ? World::Current()->SafeArea() : ScreenRect{};
}
float Screen::Dpi() {
  return World::Current() ? World::Current()->Dpi() : 96;
}

}  // namespace engine
