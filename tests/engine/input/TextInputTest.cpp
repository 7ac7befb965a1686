/*
 * Checks how typed input reaches game code while a component holds the focus. Pushed text and keys
 * wait in a queue until the next frame turns them into events in the same order, and those events
 * last for that one frame. Destroying the focused component clears the focus.
 */
#include "engine/input/TextInput.h"

#include <gtest/gtest.h>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::TextInput;
using engine::TextInputEvent;

class Owner : public engine::Component {
  VELMOTH_COMPONENT(Owner)
};

class TextInputTest : public testing_support::WorldFixture {
 protected:
  TextInput& input() { return world.System<TextInput>(); }
};

TEST_F(TextInputTest, QueuedInputBecomesTheNextFramesEventsOnlyWhileSomethingHasTheFocus) {
  auto* owner = world.CreateObject("Field")->AddComponent<Owner>();
  input().PushText("ignored");
  // This frame runs without a focus and discards the text, so setting the focus afterwards can't
  // bring it back.
  RunFrame();
  EXPECT_TRUE(input().FrameEvents().empty());
  input().SetFocus(owner);
  RunFrame();
  EXPECT_TRUE(input().FrameEvents().empty()) << "text from before the focus is not kept";

  input().PushText("4");
  input().PushBackspace();
  input().PushSubmit();
  EXPECT_TRUE(input().FrameEvents().empty()) << "queued input waits for the input step";
  RunFrame();
  ASSERT_EQ(input().FrameEvents().size(), 3u);
  EXPECT_EQ(input().FrameEvents()[0].Type, TextInputEvent::Kind::Text);
  EXPECT_EQ(input().FrameEvents()[0].Text, "4");
  EXPECT_EQ(input().FrameEvents()[1].Type, TextInputEvent::Kind::Backspace);
  EXPECT_EQ(input().FrameEvents()[2].Type, TextInputEvent::Kind::Submit);
  RunFrame();
  EXPECT_TRUE(input().FrameEvents().empty()) << "each event is seen in one frame";
}

TEST_F(TextInputTest, TheFocusEndsWithItsOwner) {
  auto* owner = world.CreateObject("Field")->AddComponent<Owner>();
  input().SetFocus(owner);
  EXPECT_TRUE(input().Active());
  world.Destroy(&owner->Object());
  // The focus is checked after a full frame, so the test doesn't require it to end within the
  // Destroy call itself.
  RunFrame();
  EXPECT_FALSE(input().Active());
  EXPECT_EQ(input().Focus(), nullptr);
}

}  // namespace
