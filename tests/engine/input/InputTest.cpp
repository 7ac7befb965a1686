/*
 * Drives simulated touches through whole frames and checks what game code then reads from Input.
 * The tests make their simulator calls first, run a frame and only then look at the phases. An
 * ended or canceled finger stays listed for one frame and is gone in the next.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class InputTest : public testing_support::WorldFixture {
 protected:
  // Empty when finger 0 is not listed, which lets a test tell a vanished finger from one still in
  // its Ended phase.
  std::optional<TouchPhase> Phase0() {
    auto t = Input::Current().FindFinger(0);
    return t ? std::optional<TouchPhase>(t->Phase) : std::nullopt;
  }
  InputSimulator sim{world};
};

TEST_F(InputTest, AFingerGoesThroughBeganMovedStationaryEnded) {
  sim.Down({100, 200});
  RunFrame();
  EXPECT_EQ(Phase0(), TouchPhase::Began);
  sim.Move({130, 240});
  RunFrame();
  ASSERT_EQ(Phase0(), TouchPhase::Moved);
  // The delta is measured from the previous frame's position: 130 - 100 = 30 and 240 - 200 = 40.
  EXPECT_EQ(Input::Current().FindFinger(0)->DeltaPosition, Vector2(30, 40));
  RunFrame();
  EXPECT_EQ(Phase0(), TouchPhase::Stationary);
  sim.Up();
  RunFrame();
  EXPECT_EQ(Phase0(), TouchPhase::Ended);
  EXPECT_EQ(Input::Current().FindFinger(0)->Position, Vector2(130, 240));
  RunFrame();
  EXPECT_EQ(Phase0(), std::nullopt);
}

// A tap shorter than a frame must not be lost: the player did touch.
TEST_F(InputTest, DownAndUpWithinOneFrameIsStillSeen) {
  sim.Down({5, 5});
  sim.Up();
  RunFrame();
  EXPECT_EQ(Phase0(), TouchPhase::Began);
  // The lift is held back by a frame, so Began and Ended each get a frame of their own.
  RunFrame();
  EXPECT_EQ(Phase0(), TouchPhase::Ended);
}

TEST_F(InputTest, CancelAndBackKeyLastOneFrameAndDisabledInputSeesNothing) {
  sim.Down({1, 1});
  RunFrame();
  sim.Cancel();
  sim.Back();
  RunFrame();
  EXPECT_EQ(Phase0(), TouchPhase::Canceled);
  EXPECT_TRUE(Input::Current().BackPressed());
  RunFrame();
  EXPECT_FALSE(Input::Current().BackPressed());
  EXPECT_EQ(Phase0(), std::nullopt);

  Input::Current().SetEnabled(false);
  sim.Down({1, 1});
  RunFrame();
  EXPECT_EQ(Input::Current().TouchCount(), 0);
}

TEST_F(InputTest, TwoFingersAreListedInFingerOrder) {
  // Pressed as 3 then 1 but listed as 1 then 3: the order follows the finger id, not the time of
  // touch.
  sim.Down({1, 1}, 3);
  sim.Down({2, 2}, 1);
  RunFrame();
  ASSERT_EQ(Input::Current().TouchCount(), 2);
  EXPECT_EQ(Input::Current().GetTouch(0).FingerId, 1);
  EXPECT_EQ(Input::Current().GetTouch(1).FingerId, 3);
}

// With multi-touch off the first finger down is the only one seen, whatever the others do;
// once it is lifted the next finger down is seen.
TEST_F(InputTest, WithMultiTouchOffOnlyTheFirstFingerIsSeen) {
  Input::Current().SetMultiTouchEnabled(false);
  sim.Down({1, 1}, 2);
  sim.Down({5, 5}, 0);
  RunFrame();
  ASSERT_EQ(Input::Current().TouchCount(), 1);
  EXPECT_EQ(Input::Current().GetTouch(0).FingerId, 2);
  sim.Move({6, 6}, 0);
  sim.Up({6, 6}, 0);
  RunFrame();
  ASSERT_EQ(Input::Current().TouchCount(), 1);
  EXPECT_EQ(Input::Current().GetTouch(0).Phase, TouchPhase::Stationary);
  sim.Up({1, 1}, 2);
  // Two frames are needed: the first reports the lift as Ended, the second drops the finger from
  // the list.
  RunFrame();
  RunFrame();
  EXPECT_EQ(Input::Current().TouchCount(), 0);
  sim.Down({3, 3}, 1);
  RunFrame();
  ASSERT_EQ(Input::Current().TouchCount(), 1);
  EXPECT_EQ(Input::Current().GetTouch(0).FingerId, 1);
  // Switched back on, a second finger is listed again.
  Input::Current().SetMultiTouchEnabled(true);
  sim.Down({4, 4}, 0);
  RunFrame();
  EXPECT_EQ(Input::Current().TouchCount(), 2);
}

}  // namespace
