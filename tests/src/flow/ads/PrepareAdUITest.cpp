/*
 * Tests the loading-ad screen by itself, shown through the rig's screen manager with no ad policy
 * call. Setup hands it a callback and a delay; the tests then run frames and watch its text, the
 * moment of the callback and its release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/screens/PrepareAdUI.h"
#include "tests/src/flow/ads/AdsRig.h"
#include "tests/support/WorldFixture.h"

namespace {

class PrepareAdUITest : public testing_support::WorldFixture {
 protected:
  PrepareAdUITest() : rig(world) {}
  ads_test::AdsRig rig;
};

TEST_F(PrepareAdUITest, CyclesItsDotsThenCallsBackOnceAfterTheDelayAndGoes) {
  auto* screen = rig.manager->ShowUIOnTop<Game::PrepareAdUI>(Game::PrepareAdUI::Name);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->UILayer(), 0);
  ASSERT_GT(screen->AnimFrameDuration(), 0.0f);
  int ready = 0;
  uint64_t readyFrame = 0;
  const uint64_t start = Frame();
  screen->Setup(
      [&] {
        ++ready;
        readyFrame = Frame();
      },
      1.5f);
  EXPECT_EQ(rig.LoadingText(), "LOADING AD") << "the first text shows at once";

  // The texts the screen shows, each change once, until it calls back.
  std::vector<std::string> texts{rig.LoadingText()};
  // The limit of 200 frames ends the loop if the callback never comes; about 90 are expected.
  while (ready == 0 && Frame() - start < 200) {
    RunFrame();
    const std::string now = rig.LoadingText();
    // `ready` is checked again because the callback may have run in this very frame, when the
    // screen may no longer have a text.
    if (ready == 0 && now != texts.back()) texts.push_back(now);
  }
  ASSERT_EQ(ready, 1);
  // 1.5 s at 60 frames a second; the set-up's own frame adds nothing.
  EXPECT_GE(readyFrame - start, 90u);
  EXPECT_LE(readyFrame - start, 91u);
  const std::vector<std::string> cycle = {"LOADING AD", "LOADING AD.", "LOADING AD..",
                                          "LOADING AD..."};
  // Four changes give five texts, and the fifth (index 4, 4 % 4 = 0) must be the bare "LOADING AD"
  // again.
  ASSERT_GE(texts.size(), cycle.size() + 1) << "a frame of 0.3 s changes it four times in 1.5 s";
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], cycle[i % cycle.size()]) << i;

  EXPECT_EQ(rig.LoadingScreen(), nullptr) << "released at the end of the frame it called back";
  RunSeconds(2.0f);
  EXPECT_EQ(ready, 1);
}

TEST_F(PrepareAdUITest, ASecondSetupRestartsTheWaitWithTheNewCallbackOnly) {
  auto* screen = rig.manager->ShowUIOnTop<Game::PrepareAdUI>(Game::PrepareAdUI::Name);
  ASSERT_NE(screen, nullptr);
  std::vector<std::string> journal;
  screen->Setup([&] { journal.push_back("first"); }, 1.5f);
  RunSeconds(1.0f);
  screen->Setup([&] { journal.push_back("second"); }, 1.5f);
  // Two seconds in, the first wait would have ended at 1.5 s, while the second ends at 2.5 s; the
  // next 0.6 s pass that.
  RunSeconds(1.0f);
  EXPECT_TRUE(journal.empty());
  RunSeconds(0.6f);
  EXPECT_EQ(journal, std::vector<std::string>{"second"});
}

}  // namespace
