#include "src/probe/ScreenListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/gameplay/GameplayController.h"
#include "tests/src/flow/LevelPlayFixture.h"

namespace {

class ScreenListingTest : public flow_test::LevelPlayFixture {
 protected:
  static const Game::ListedButton* ButtonAt(const Game::ListedScreen& screen,
                                            const std::string& path) {
    for (const auto& b : screen.Buttons)
      if (b.Path.find(path) != std::string::npos) return &b;
    return nullptr;
  }
};

// The listing names the shown screen on top with its buttons where they are drawn: a touch at
// the listed middle of the play screen's pause button opens the pause menu, which the next
// listing shows on top with its texts, the play screen below it.
TEST_F(ScreenListingTest, ATouchAtAListedButtonPressesIt) {
  StartFlow();
  Play(2);
  Game::ScreenStackListing listing = Game::ScreenListing::List(world);
  ASSERT_FALSE(listing.Screens.empty());
  const Game::ListedScreen& play = listing.Screens.front();
  EXPECT_NE(play.Name.find("PlayUI"), std::string::npos) << play.Name;
  EXPECT_TRUE(play.Visible);
  const Game::ListedButton* pause = ButtonAt(play, "BtnPause");
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->Interactable);
  EXPECT_TRUE(pause->Reachable) << "nothing lies over the pause button";
  EXPECT_GT(pause->Width, 0);
  EXPECT_GE(pause->Center.x, pause->X);
  EXPECT_LE(pause->Center.y, pause->Y + pause->Height);
  EXPECT_FALSE(Controller()->IsPause());

  Touch(pause->Center);
  RunSeconds(0.5f);
  EXPECT_TRUE(Controller()->IsPause()) << "the touch pressed the pause button";
  listing = Game::ScreenListing::List(world);
  ASSERT_GE(listing.Screens.size(), 2u);
  EXPECT_NE(listing.Screens.front().Name.find("PauseUI"), std::string::npos)
      << listing.Screens.front().Name;
  EXPECT_FALSE(listing.Screens.front().Texts.empty()) << "the pause menu's texts are listed";
  const bool playBelow =
      std::any_of(listing.Screens.begin() + 1, listing.Screens.end(),
                  [](const auto& s) { return s.Name.find("PlayUI") != std::string::npos; });
  EXPECT_TRUE(playBelow);
}

}  // namespace
