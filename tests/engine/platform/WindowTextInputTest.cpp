/*
 * Drives a hidden window with made-up SDL events and checks what the TextInput system hands to the
 * focused component. Events pushed onto SDL's queue are picked up by the window's pump, then
 * surface as the frame's events once the input step has run. Focus set on TextInput takes effect
 * on SDL at the next pump, so tests pump after changing it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/TextInput.h"
#include "engine/platform/Window.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace {

using engine::TextInputEvent;

// Stands for a text field that has the focus.
class FocusOwner : public engine::Component {
  VELMOTH_COMPONENT(FocusOwner)
};

class WindowTextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::WindowOptions options;
    options.Hidden = true;
    options.VSync = false;
    auto created = engine::Window::Create(options);
    // Skipping returns from SetUp and keeps the test body from running, so no test meets the null
    // window or owner.
    if (!created) GTEST_SKIP() << "no window can be made here: " << created.ErrorMessage();
    window = std::move(created.Value());
    owner = world.CreateObject("Field")->AddComponent<FocusOwner>();
    window->PumpEvents(world);
    // SDL's queue is shared by the whole process; emptying it leaves each test with only the
    // events it pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Text that overfills SDL's fixed array is cut, so keep pieces short.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
  }
  void PushKey(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  // Pumps and runs the input step, as a frame would.
  const std::vector<TextInputEvent>& Pump() {
    window->PumpEvents(world);
    // Must follow the pump, so that text queued before this call shows up in the same frame's
    // events.
    world.System<engine::TextInput>().OnInput();
    return world.System<engine::TextInput>().FrameEvents();
  }

  std::unique_ptr<engine::Window> window;
  // Declared after the window, so it is destroyed first.
  engine::World world;
  FocusOwner* owner = nullptr;
};

TEST_F(WindowTextInputTest, SdlTextInputFollowsTheFocus) {
  auto& text = world.System<engine::TextInput>();
  Pump();
  EXPECT_FALSE(SDL_IsTextInputActive());
  text.SetFocus(owner);
  Pump();
  EXPECT_TRUE(SDL_IsTextInputActive());
  text.SetFocus(nullptr);
  Pump();
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(WindowTextInputTest, TypedTextAndEditingKeysReachTheFocusedFieldInOrder) {
  world.System<engine::TextInput>().SetFocus(owner);
  // Turns SDL text input on before any text is queued.
  Pump();
  PushText("12");
  PushKey(SDLK_BACKSPACE);
  PushKey(SDLK_BACKSPACE, true);
  PushText("\xC3\xA9");  // é, as one composed piece
  PushKey(SDLK_RETURN);
  PushKey(SDLK_KP_ENTER, true);  // a held Return submits once
  PushKey(SDLK_a);               // letters come as text, not keys
  const auto& events = Pump();
  // Seven pushes give five events: the repeated KP_ENTER and the A key add none.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].Type, TextInputEvent::Kind::Text);
  EXPECT_EQ(events[0].Text, "12");
  EXPECT_EQ(events[1].Type, TextInputEvent::Kind::Backspace);
  EXPECT_EQ(events[2].Type, TextInputEvent::Kind::Backspace);
  EXPECT_EQ(events[3].Text, "\xC3\xA9");
  EXPECT_EQ(events[4].Type, TextInputEvent::Kind::Submit);
}

TEST_F(WindowTextInputTest, WithoutAFocusedFieldTextAndKeysGoNowhere) {
  PushText("7");
  PushKey(SDLK_BACKSPACE);
  EXPECT_TRUE(Pump().empty());
  // Nor are they kept for the next field that takes the focus.
  world.System<engine::TextInput>().SetFocus(owner);
  // Nothing new was pushed, so any event here would be a leftover from before the focus.
  EXPECT_TRUE(Pump().empty());
}

}  // namespace
