#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/canvas/InputField.h"
#include "engine/gfx/Image.h"
#include "engine/input/TextInput.h"
#include "engine/scene/Layers.h"
#include "src/screens/CheatField.h"
#include "src/screens/CheatNumber.h"
#include "src/screens/CheatUI.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/HomeUI.h"
#include "src/screens/LevelCompleteUI.h"
#include "src/screens/LoadingUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PiggyCollectUI.h"
#include "src/screens/PurchaseItemUI.h"
#include "src/screens/SettingUI.h"
#include "tests/src/screens/ScreensFixture.h"
#include "tests/support/GlFixture.h"

namespace {

// The screens drawn in a real (hidden) window over a plain background, for a person to look at
// (VELMOTH_SCREENSHOT_DIR keeps the pictures), with a few spots checked: the panel, the buttons'
// colours, the dimmed background around them.
class ScreenPicturesTest : public testing_support::GlFixture<screens_test::ScreensFixture> {
 protected:
  ScreenPicturesTest() {
    windowWidth = 540;
    windowHeight = 960;
  }
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    camera->ClearFlags = engine::CameraClearFlags::SolidColor;
    camera->BackgroundColor = kBackground;
  }
  std::shared_ptr<engine::Image> Photograph(const std::string& name) {
    RunFrames(30);  // past the show animation
    auto picture = RenderFrame();
    if (picture) std::printf("%s: %s\n", name.c_str(), SaveScreenshot(*picture, name).c_str());
    return picture;
  }
  // Spots are in screen pixels of the 540 x 960 window (origin bottom-left), that is
  // canvas units / 2 from the centre (270, 480).
  struct Spot {
    const char* name;
    float x, y;
    float r, g, b;  // expected colour, within a tolerance
  };
  void ExpectSpots(const engine::Image& picture, std::initializer_list<Spot> spots) {
    for (const Spot& s : spots) {
      SCOPED_TRACE(s.name);
      engine::Color c = At(picture, s.x, s.y);
      EXPECT_NEAR(c.r, s.r, 0.12f);
      EXPECT_NEAR(c.g, s.g, 0.12f);
      EXPECT_NEAR(c.b, s.b, 0.12f);
    }
  }
  static constexpr engine::Color kBackground{0.45f, 0.72f, 0.93f, 1};
};

TEST_F(ScreenPicturesTest, TheGameOverOfferShowsItsPanelButtonsAndCoins) {
  auto* screen = manager->ShowUIOnTop<Game::GameOverUI>(Game::GameOverUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup(Game::TypeLose::FullHolder, 1250, 900, 50, 3, {}, {}, {});
  RunFrames(20);
  screen->TouchedClose();
  RunSeconds(1);
  auto picture = Photograph("velmoth_game_over");
  ASSERT_NE(picture, nullptr);
  ExpectSpots(*picture, {
                            // the dimmed background beside the panel
                            {"dim", 20, 300, 0.19f, 0.28f, 0.37f},
                            // the cream panel between the text and the buttons
                            {"panel", 120, 500, 1.0f, 0.96f, 0.9f},
                            // the green continue and the orange watch-ad buttons, at their left
                            {"continue", 150, 440, 0.36f, 0.81f, 0.36f},
                            {"watch ad", 150, 330, 1.0f, 0.64f, 0.25f},
                        });
}

TEST_F(ScreenPicturesTest, ThePauseMenuShowsItsSwitchesAndButtons) {
  auto* screen = manager->ShowUIOnTop<Game::PauseUI>(Game::PauseUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup({}, {}, {}, {});
  auto picture = Photograph("velmoth_pause");
  ASSERT_NE(picture, nullptr);
  ExpectSpots(*picture, {
                            {"dim", 20, 300, 0.19f, 0.28f, 0.37f},
                            // the buttons' faces right of their labels
                            {"resume", 415, 535, 0.36f, 0.81f, 0.36f},
                            {"home", 415, 335, 1.0f, 0.64f, 0.25f},
                        });
}

TEST_F(ScreenPicturesTest, TheHomeScreenShowsItsCountersLevelAndButtons) {
  auto* screen = manager->ShowUIOnTop<Game::HomeUI>(Game::HomeUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup(1250, 36, 12, {}, {}, {}, {});
  screen->SetAdBorderPosition(100);
  auto picture = Photograph("velmoth_home");
  ASSERT_NE(picture, nullptr);
  ExpectSpots(*picture, {
                            {"sky", 30, 760, 0.49f, 0.77f, 0.94f},
                            {"play", 380, 400, 0.36f, 0.81f, 0.36f},
                            // the border 115 canvas units up, the sky below it
                            {"ad border", 270, 61, 0.24f, 0.16f, 0.36f},
                            {"under the border", 270, 40, 0.49f, 0.77f, 0.94f},
                        });
}

TEST_F(ScreenPicturesTest, TheSettingsScreenShowsItsSwitchesAndButtons) {
  auto* screen = manager->ShowUIOnTop<Game::SettingUI>(Game::SettingUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup({});
  auto picture = Photograph("velmoth_settings");
  ASSERT_NE(picture, nullptr);
  ExpectSpots(*picture, {
                            {"dim", 20, 300, 0.19f, 0.28f, 0.37f},
                            {"how to play", 400, 385, 0.31f, 0.64f, 1.0f},
                        });
}

TEST_F(ScreenPicturesTest, TheLevelCompleteScreenShowsStarsBarAndButtons) {
  auto* screen = manager->ShowUIOnTop<Game::LevelCompleteUI>(Game::LevelCompleteUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup(27, {}, {}, {});
  auto picture = Photograph("velmoth_level_complete");
  ASSERT_NE(picture, nullptr);
  ExpectSpots(*picture, {
                            // the bar's first and middle zones
                            {"x2 zone", 140, 485, 0.36f, 0.75f, 0.92f},
                            {"x5 zone", 270, 485, 0.99f, 0.91f, 0.30f},
                            {"watch ad", 400, 385, 1.0f, 0.64f, 0.25f},
                            {"home", 180, 250, 0.31f, 0.64f, 1.0f},
                            {"next", 380, 250, 0.36f, 0.81f, 0.36f},
                        });
}

TEST_F(ScreenPicturesTest, TheBoosterPurchaseShowsTheBoosterPriceAndOffer) {
  auto* screen = manager->ShowUIOnTop<Game::PurchaseItemUI>(Game::PurchaseItemUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup(1250, Game::ResourceID::Time, 3, 400, 50, 3, {}, {}, {});
  auto picture = Photograph("velmoth_purchase_item");
  ASSERT_NE(picture, nullptr);
  ExpectSpots(*picture, {
                            {"buy", 400, 435, 0.36f, 0.81f, 0.36f},
                            {"watch ad", 400, 320, 1.0f, 0.64f, 0.25f},
                        });
}

TEST_F(ScreenPicturesTest, ThePiggyCollectShowsTheBankFilling) {
  auto* screen = manager->ShowUIOnTop<Game::PiggyCollectUI>(Game::PiggyCollectUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup(2000, 1000, {});
  RunFrames(18);  // the second coin on its way, the third about to fall
  auto picture = RenderFrame();
  if (picture)
    std::printf("piggy: %s\n", SaveScreenshot(*picture, "velmoth_piggy_collect").c_str());
  ASSERT_NE(picture, nullptr);
  // 2000 to 3000 of 6000, a third of a second in: the fill covers its left part only.
  ExpectSpots(*picture, {
                            {"filled", 150, 352, 0.99f, 0.70f, 0.07f},
                            {"not yet filled", 400, 352, 0.24f, 0.16f, 0.33f},
                        });
}

TEST_F(ScreenPicturesTest, TheCheatScreenShowsItsFields) {
  auto* screen = manager->ShowUIOnTop<Game::CheatUI>(Game::CheatUI::Name);
  ASSERT_NE(screen, nullptr);
  screen->Setup();
  // A coin edit that is turned away: the field shows the stored coins, the line says why.
  auto* field = screen->Object().GetTransform().Find("Panel/Fields/Coin/Box");
  ASSERT_NE(field, nullptr);
  field->Object().GetComponent<Game::CheatField>()->EndEdit("12ab");
  auto picture = Photograph("velmoth_cheat");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(screen->Refusal(), Game::CheatNumber::NotANumber);
  ExpectSpots(*picture, {
                            {"dim", 20, 300, 0.19f, 0.28f, 0.37f},
                            {"level field", 420, 655, 0.24f, 0.16f, 0.33f},
                        });
}

// A finger on the coin field, "42" typed and a letter turned away: the field shows the
// typed text with the caret after it and the red line says why. The caret is drawn: the box
// holds more light pixels while it shows than in the hidden half of its blink.
TEST_F(ScreenPicturesTest, TheCheatScreenShowsAFocusedFieldWithItsCaret) {
  auto* screen = manager->ShowUIOnTop<Game::CheatUI>(Game::CheatUI::Name);
  ASSERT_NE(screen, nullptr);
  profile->SetCoin(300);
  // The widest numbers a field holds, for the eye: they fit their boxes.
  profile->SetCurrentLevel(2147483647);
  profile->SetCountBooster(Game::ResourceID::Undo, -2147483647 - 1);
  screen->Setup();
  RunFrames(30);  // past the show animation
  Tap(screen, "Panel/Fields/Coin/Box");
  engine::TextInput& keys = world.System<engine::TextInput>();
  for (const char* key : {"", "", "", "4", "2", "a"}) {
    if (*key)
      keys.PushText(key);
    else
      keys.PushBackspace();
    RunFrame();
  }
  auto* input = Find(screen, "Panel/Fields/Coin/Box")->GetComponent<engine::InputField>();
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(input->IsFocused());
  auto withCaret = RenderFrame();
  ASSERT_NE(withCaret, nullptr);
  EXPECT_TRUE(input->CaretVisible());
  std::printf("cheat focused: %s\n", SaveScreenshot(*withCaret, "velmoth_cheat_focused").c_str());
  EXPECT_EQ(TextAt(screen, "Panel/Fields/Coin/Box/Value"), "42|");
  EXPECT_EQ(TextAt(screen, "Panel/Refusal"), Game::CheatNumber::NotANumber);
  RunFrames(36);  // into the hidden half of the blink
  auto withoutCaret = RenderFrame();
  ASSERT_NE(withoutCaret, nullptr);
  EXPECT_FALSE(input->CaretVisible());
  // The coin box: 400 x 120 canvas units, half that in pixels, around (350, 575).
  auto lightPixels = [&](const engine::Image& picture) {
    int n = 0;
    for (float x = 252; x < 448; x += 1)
      for (float y = 547; y < 603; y += 1) {
        engine::Color c = At(picture, x, y);
        if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) ++n;
      }
    return n;
  };
  const int shown = lightPixels(*withCaret);
  const int hidden = lightPixels(*withoutCaret);
  EXPECT_GT(hidden, 20) << "the digits are drawn";
  EXPECT_GT(shown, hidden + 10) << "the caret adds a bar of light pixels";
  ExpectSpots(*withCaret, {
                              {"dim", 20, 300, 0.19f, 0.28f, 0.37f},
                              {"coin box, right of the text", 420, 575, 0.24f, 0.16f, 0.33f},
                          });
  keys.PushSubmit();
  RunFrame();
  EXPECT_EQ(profile->Coin(), 42);
}

TEST_F(ScreenPicturesTest, TheLoadingScreenCoversEverything) {
  auto* screen = manager->ShowUIOnTop<Game::LoadingUI>(Game::LoadingUI::Name);
  ASSERT_NE(screen, nullptr);
  auto picture = Photograph("velmoth_loading");
  ASSERT_NE(picture, nullptr);
  ExpectSpots(*picture, {{"cover", 30, 30, 0.24f, 0.16f, 0.36f}});
}

}  // namespace
