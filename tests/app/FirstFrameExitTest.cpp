#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/GameProcess.h"

namespace {

// The game executable itself, started as a process of its own with
// VELMOTH_EXIT_AFTER_FIRST_FRAME (start-up timing ends it with _Exit, so it cannot run
// inside the test's process), in a data folder of the test's own.
class FirstFrameExit : public ::testing::Test {
 protected:
  using Outcome = app_test::GameProcess::Outcome;
  Outcome Run(std::vector<std::string> args) {
    return game.Run(std::move(args), {}, {"VELMOTH_EXIT_AFTER_FIRST_FRAME=1"});
  }

  app_test::GameProcess game{"first-frame"};
};

TEST_F(FirstFrameExit, AWindowedRunEndsWithZeroOnceItsFirstFrameIsPresented) {
  const Outcome o = Run({"--level", "2"});
  if (o.out.find("window (video driver") == std::string::npos)
    GTEST_SKIP() << "no window here: " << o.out;
  EXPECT_EQ(o.status, 0) << o.out;
  // The run's own end (its summary and the saved profile) is never reached.
  EXPECT_EQ(o.out.find("After "), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("Profile:"), std::string::npos) << o.out;
}

TEST_F(FirstFrameExit, AHeadlessRunEndsAfterOneFrameInsteadOfItsTenSeconds) {
  const Outcome o = Run({"--headless", "--level", "2"});
  EXPECT_EQ(o.status, 0) << o.out;
  // A headless run prints where play stands once a second; one frame never gets there.
  EXPECT_EQ(o.out.find("t=  1.0s"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("After "), std::string::npos) << o.out;
}

}  // namespace
