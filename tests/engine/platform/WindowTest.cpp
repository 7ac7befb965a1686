#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace {

using engine::TouchPhase;

// Records the application hooks a component hears.
class AppHooks : public engine::Component {
  VELMOTH_COMPONENT(AppHooks)

 public:
  void OnApplicationPause(bool paused) override { Paused.push_back(paused); }
  void OnApplicationFocus(bool focused) override { Focus.push_back(focused); }
  void OnApplicationQuit() override { ++Quits; }
  std::vector<bool> Paused, Focus;
  int Quits = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::WindowOptions options;
    options.Hidden = true;
    options.VSync = false;
    auto created = engine::Window::Create(options);
    if (!created) GTEST_SKIP() << "no window can be made here: " << created.ErrorMessage();
    window = std::move(created.Value());
    hooks = world.CreateObject("Hooks")->AddComponent<AppHooks>();
    window->PumpEvents(world);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }
  // Pumps and runs the input step, as a frame would.
  void Pump() {
    window->PumpEvents(world);
    world.System<engine::Input>().OnInput();
  }

  std::unique_ptr<engine::Window> window;
  engine::World world;
  AppHooks* hooks = nullptr;
};

TEST_F(WindowTest, ScreenFollowsTheDrawableSize) {
  EXPECT_EQ(world.ScreenWidth(), window->DrawableWidth());
  EXPECT_EQ(world.ScreenHeight(), window->DrawableHeight());
  EXPECT_GE(window->DrawableWidth(), 540);
  EXPECT_GE(window->DrawableHeight(), 960);
  EXPECT_FLOAT_EQ(world.SafeArea().Width, static_cast<float>(world.ScreenWidth()));
}

// The world's Dpi is the display's, read at the first pump and again when the window moves
// to another display; where the driver knows none, the world keeps what it had.
TEST_F(WindowTest, TheWorldTakesTheDisplayDpi) {
  const float display = window->DisplayDpi();
  EXPECT_GE(display, 0.0f);
  EXPECT_FLOAT_EQ(world.Dpi(), display > 0 ? display : 96.0f);
  world.SetDpi(1);
  Pump();
  EXPECT_FLOAT_EQ(world.Dpi(), 1.0f);  // read once, not every frame
  PushWindowEvent(SDL_WINDOWEVENT_DISPLAY_CHANGED);
  Pump();
  EXPECT_FLOAT_EQ(world.Dpi(), display > 0 ? display : 1.0f);
}

TEST_F(WindowTest, MouseBecomesFingerZeroWithTheOriginAtTheBottomLeft) {
  auto& input = world.System<engine::Input>();
  const float h = static_cast<float>(world.ScreenHeight());
  PushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  Pump();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).FingerId, 0);
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Began);
  EXPECT_NEAR(input.GetTouch(0).Position.x, 10.5f, 0.01f);
  EXPECT_NEAR(input.GetTouch(0).Position.y, h - 20.5f, 0.01f);

  PushMouse(SDL_MOUSEMOTION, 30, 25);
  Pump();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Moved);
  EXPECT_NEAR(input.GetTouch(0).DeltaPosition.x, 20.0f, 0.01f);
  EXPECT_NEAR(input.GetTouch(0).DeltaPosition.y, -5.0f, 0.01f);

  PushMouse(SDL_MOUSEBUTTONUP, 30, 25);
  Pump();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
  // Moving without a button held is no touch.
  PushMouse(SDL_MOUSEMOTION, 40, 40);
  Pump();
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(WindowTest, TouchFingersMapToEngineFingersFromZero) {
  auto& input = world.System<engine::Input>();
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 777;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;  // a quarter down from the top
  SDL_PushEvent(&e);
  Pump();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).FingerId, 0);
  EXPECT_NEAR(input.GetTouch(0).Position.x, 0.25f * world.ScreenWidth(), 0.5f);
  EXPECT_NEAR(input.GetTouch(0).Position.y, 0.75f * world.ScreenHeight(), 0.5f);
  e.type = SDL_FINGERUP;
  SDL_PushEvent(&e);
  Pump();
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
  // The next finger, with a new SDL id, is finger 0 again.
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 778;
  SDL_PushEvent(&e);
  Pump();
  Pump();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).FingerId, 0);
}

TEST_F(WindowTest, EscapeAndAndroidBackAreTheBackKey) {
  auto& input = world.System<engine::Input>();
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    SCOPED_TRACE(SDL_GetKeyName(key));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    Pump();
    EXPECT_TRUE(input.BackPressed());
    Pump();
    EXPECT_FALSE(input.BackPressed());
  }
  SDL_Event other{};
  other.type = SDL_KEYDOWN;
  other.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&other);
  Pump();
  EXPECT_FALSE(input.BackPressed());
}

TEST_F(WindowTest, MinimiseFocusAndQuitReachTheApplicationHooks) {
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // a repeat is not a second pause
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Pump();
  EXPECT_EQ(hooks->Paused, std::vector<bool>({true}));
  EXPECT_EQ(hooks->Focus, std::vector<bool>({false}));
  EXPECT_TRUE(window->Minimized());
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  EXPECT_EQ(hooks->Paused, std::vector<bool>({true, false}));
  EXPECT_EQ(hooks->Focus, std::vector<bool>({false, true}));

  engine::Host host(world, *window);
  EXPECT_TRUE(host.RunFrame());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(host.RunFrame());
  EXPECT_TRUE(world.QuitRequested());
  EXPECT_EQ(hooks->Quits, 1);
  EXPECT_EQ(host.FramesRun(), 1u);
}

// Leaving the window for another stops the world as a minimise does (the game hears it as
// the application losing the focus, which its host turns into a pause); coming back
// steps it again.
TEST_F(WindowTest, AWindowThatLostTheFocusDoesNotStepTheWorld) {
  engine::Host host(world, *window);
  ASSERT_TRUE(host.RunFrame());
  EXPECT_EQ(host.FramesRun(), 1u);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.RunFrame());
  EXPECT_FALSE(window->Focused());
  EXPECT_EQ(host.FramesRun(), 1u) << "no step while another window has the focus";
  EXPECT_EQ(hooks->Focus, std::vector<bool>({false}));
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(host.RunFrame());
  EXPECT_TRUE(window->Focused());
  EXPECT_EQ(host.FramesRun(), 2u) << "one step on the return, nothing caught up";
}

void PushKey(SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  SDL_PushEvent(&e);
}

// F11 goes full screen and back; what the window remembers is the window it was, not the
// full-screen size.
TEST_F(WindowTest, F11TogglesFullScreenAndThePlacementIsTheWindowed) {
  const engine::WindowPlacement windowed = window->Placement();
  EXPECT_EQ(windowed.Width, 540);
  EXPECT_EQ(windowed.Height, 960);
  EXPECT_FALSE(window->Fullscreen());
  PushKey(SDLK_F11);
  Pump();
  EXPECT_TRUE(window->Fullscreen());
  EXPECT_EQ(window->Placement().Width, windowed.Width);
  EXPECT_EQ(window->Placement().Height, windowed.Height);
  PushKey(SDLK_F11, true);  // a held key does not flicker
  Pump();
  EXPECT_TRUE(window->Fullscreen());
  PushKey(SDLK_F11);
  Pump();
  EXPECT_FALSE(window->Fullscreen());
  EXPECT_FALSE(world.System<engine::Input>().BackPressed()) << "F11 is not the back key";
}

TEST_F(WindowTest, TheIconTakesRgbaOfItsOwnSizeOnly) {
  // SDL keeps no readable copy of an icon; what is checked is that a good one is taken and a
  // short buffer is refused instead of being read past its end (AddressSanitizer watches).
  std::vector<uint8_t> icon(16 * 16 * 4, 0x80);
  window->SetIcon(16, 16, icon);
  std::vector<uint8_t> shortBuffer(16 * 4);
  window->SetIcon(16, 16, shortBuffer);
  window->SetIcon(-1, 16, icon);
  Pump();
}

// A window opens at the size remembered from an earlier run where the displays can show
// it, and at the default 540 × 960 where they cannot.
TEST(WindowRememberedTest, ARememberedSizeIsKeptAndABadOneFallsBackToTheDefault) {
  struct Row {
    const char* name;
    engine::WindowPlacement remembered;
    int width, height;
  };
  engine::WindowPlacement fits, tooSmall, offScreen, tooBig;
  fits.Width = 600;
  fits.Height = 700;
  tooSmall.Width = 10;
  tooSmall.Height = 700;
  offScreen.Width = 600;
  offScreen.Height = 700;
  offScreen.X = 100000;
  offScreen.Y = 100;
  tooBig.Width = 9000;
  tooBig.Height = 9000;
  const Row rows[] = {
      {"fits", fits, 600, 700},
      {"too small", tooSmall, 540, 960},
      {"off screen", offScreen, 540, 960},
      {"bigger than the display", tooBig, 540, 960},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::WindowOptions options;
    options.Hidden = true;
    options.VSync = false;
    options.Remembered = row.remembered;
    auto created = engine::Window::Create(options);
    if (!created) GTEST_SKIP() << "no window can be made here: " << created.ErrorMessage();
    if (engine::Window::UsableDisplays().empty()) GTEST_SKIP() << "no display is known";
    EXPECT_EQ(created.Value()->Placement().Width, row.width);
    EXPECT_EQ(created.Value()->Placement().Height, row.height);
  }
}

}  // namespace
