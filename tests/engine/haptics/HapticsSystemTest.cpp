/*
 * Tests how the haptics system passes vibrations to its device and what it does without a working
 * one. A fake device handed over through UseDevice records rumbles or fails on request. When
 * opening fails, the system stays on its null device, named "none", and failures are read back
 * from the captured log. Repeated failures must be reported once, since vibrations can come in
 * quick succession.
 */
#include "engine/haptics/HapticsSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/haptics/SdlHapticDevice.h"
#include "tests/support/WorldFixture.h"

namespace {

// One rumble as the device received it, after the system has adjusted the strength.
struct RumbleCall {
  float Strength;
  int Milliseconds;
};

// Records the rumbles it is asked for; can refuse to open or to play.
class FakeHapticDevice : public engine::HapticDevice {
 public:
  // The log is held by reference because the system takes ownership of the device; the test reads
  // the rumbles from its own vector afterwards.
  explicit FakeHapticDevice(std::vector<RumbleCall>& log, bool opens = true, bool plays = true)
      : _log(log), _opens(opens), _plays(plays) {}
  engine::Status Open() override {
    return _opens ? engine::Status{} : engine::Status::Fail("fake haptics: unplugged");
  }
  void Close() override {}
  engine::Status Rumble(float strength, int milliseconds) override {
    // Fails before recording, so a refused rumble leaves no entry in the log.
    if (!_plays) return engine::Status::Fail("fake haptics: motor stuck");
    _log.push_back({strength, milliseconds});
    return {};
  }
  const char* Name() const override { return "fake"; }

 private:
  std::vector<RumbleCall>& _log;
  bool _opens;
  bool _plays;
};

using HapticsSystemTest = testing_support::WorldFixture;

TEST_F(HapticsSystemTest, WithoutADeviceVibrationsAreDroppedAndSaidOnce) {
  engine::LogCapture log;
  auto& haptics = world.System<engine::HapticsSystem>();
  EXPECT_STREQ(haptics.Device().Name(), "none");
  for (int i = 0; i < 5; ++i) haptics.Vibrate(0.5f, 10);
  size_t told = 0;
  // Each comparison adds 0 or 1, so this counts the matching lines. Contains could not tell one
  // message from five.
  for (const auto& line : log.Lines()) told += line.find("no vibration device") != line.npos;
  EXPECT_EQ(told, 1u);
}

TEST_F(HapticsSystemTest, DeviceGetsClampedRumblesAndEmptyOnesAreSkipped) {
  std::vector<RumbleCall> rumbles;
  auto& haptics = world.System<engine::HapticsSystem>();
  ASSERT_TRUE(haptics.UseDevice(std::make_unique<FakeHapticDevice>(rumbles)));
  haptics.Vibrate(0.25f, 10);
  haptics.Vibrate(3.0f, 20);
  haptics.Vibrate(-1.0f, 30);
  haptics.Vibrate(1.0f, 0);
  haptics.Vibrate();
  // Five calls give four rumbles: only the zero duration is skipped. Strength 3 is clamped to 1,
  // and -1 to 0, which is still sent with its 30 ms.
  ASSERT_EQ(rumbles.size(), 4u);
  EXPECT_FLOAT_EQ(rumbles[0].Strength, 0.25f);
  EXPECT_FLOAT_EQ(rumbles[1].Strength, 1.0f);
  EXPECT_FLOAT_EQ(rumbles[2].Strength, 0.0f);
  EXPECT_EQ(rumbles[2].Milliseconds, 30);
  EXPECT_FLOAT_EQ(rumbles[3].Strength, engine::HapticsSystem::GenericStrength);
  EXPECT_EQ(rumbles[3].Milliseconds, engine::HapticsSystem::GenericMilliseconds);
}

TEST_F(HapticsSystemTest, DeviceThatFailsToOpenLeavesTheNullDevice) {
  std::vector<RumbleCall> rumbles;
  engine::LogCapture log;
  auto& haptics = world.System<engine::HapticsSystem>();
  // The refusal comes back as a false result and its reason goes to the log. The later Vibrate
  // must not reach the rejected device, so the vector stays empty.
  EXPECT_FALSE(haptics.UseDevice(std::make_unique<FakeHapticDevice>(rumbles, false)));
  EXPECT_TRUE(log.Contains("fake haptics: unplugged"));
  EXPECT_STREQ(haptics.Device().Name(), "none");
  haptics.Vibrate(1, 10);
  EXPECT_TRUE(rumbles.empty());
}

TEST_F(HapticsSystemTest, PlayFailuresAreLoggedOnce) {
  std::vector<RumbleCall> rumbles;
  engine::LogCapture log;
  auto& haptics = world.System<engine::HapticsSystem>();
  // This device opens but cannot play, so it stays in use and all four vibrations fail in Rumble.
  ASSERT_TRUE(haptics.UseDevice(std::make_unique<FakeHapticDevice>(rumbles, true, false)));
  for (int i = 0; i < 4; ++i) haptics.Vibrate(1, 10);
  size_t told = 0;
  for (const auto& line : log.Lines()) told += line.find("motor stuck") != line.npos;
  EXPECT_EQ(told, 1u);
}

// SDL's haptic subsystem on a machine without a vibration device (the test machines): the
// device refuses to open with SDL's reason, the system goes on with the null device, and
// SDL can be asked again.
TEST_F(HapticsSystemTest, SdlDeviceWithoutHardwareFallsBackQuietly) {
  auto& haptics = world.System<engine::HapticsSystem>();
  engine::LogCapture log;
  // With real hardware the fallback cannot be tested, so the test is skipped.
  if (haptics.UseDevice(std::make_unique<engine::SdlHapticDevice>()))
    GTEST_SKIP() << "this machine has a haptic device that can rumble";
  EXPECT_TRUE(log.Contains("SDL haptics"));
  EXPECT_STREQ(haptics.Device().Name(), "none");
  // Drops the message about the failed opening, so that the single line counted below comes from
  // the two vibrations.
  log.Clear();
  haptics.Vibrate(0.5f, 10);
  haptics.Vibrate(0.5f, 10);
  EXPECT_EQ(log.Lines().size(), 1u);
  // An earlier refusal must not prevent another attempt; without hardware it simply fails again.
  EXPECT_FALSE(haptics.UseDevice(std::make_unique<engine::SdlHapticDevice>()));
}

}  // namespace
