/*
 * Plays JSON-defined clips on a small canvas tree and checks the animated values, the clock used,
 * and when end handlers fire. The animator looks up targets by path below its own object and calls
 * the clip's onEnd name on a handler component beside it. Frames last 1/60 s, so clip lengths turn
 * into exact frame counts. The later tests feed it faulty clips and expect a log entry while
 * everything else keeps working.
 */
#include "engine/canvas/Animator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/HandlerRegistry.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace engine;

namespace {

// Receives the end calls of the clips. The names registered in Handlers must match the onEnd
// strings in the JSON, since that text is the only link between the two. Each close is stored with
// its frame number, so both a repeated and a late call can be seen.
class ClosingScreen : public Component, public IHandlerTarget {
  VELMOTH_COMPONENT(ClosingScreen)
 public:
  std::vector<uint64_t> closedAt;
  int shown = 0;
  std::function<void()> onClosed;
  void OnClosed() {
    closedAt.push_back(GetWorld().GetTime().FrameCount);
    // Calling an empty std::function throws, and only one test sets this hook.
    if (onClosed) onClosed();
  }
  void OnShown() { ++shown; }
  void Handlers(HandlerRegistry& r) override {
    r.Add("OnClosed", this, &ClosingScreen::OnClosed);
    r.Add("OnShown", this, &ClosingScreen::OnShown);
  }
};

// Keys are pairs of time in seconds and value, where a value may be a number or a list. Hide
// drives four kinds of target at once, including a single colour channel and a child reached by a
// longer path. Pulse has no curves and serves only to count its rounds.
const char* kClips = R"({
  "Show": {"length": 0.25, "onEnd": "OnShown", "curves": [
    {"path": "Panel", "component": "SceneObject", "property": "active", "keys": [[0, 1]]},
    {"path": "Panel", "component": "CanvasGroup", "property": "alpha", "keys": [[0, 0], [0.25, 1]]}]},
  "Hide": {"length": 0.5, "onEnd": "OnClosed", "curves": [
    {"path": "Panel", "component": "CanvasGroup", "property": "alpha", "keys": [[0, 1], [0.5, 0]]},
    {"path": "Panel", "component": "RectTransform", "property": "anchoredPosition",
     "interpolation": "smooth", "keys": [[0, [0, 0]], [0.5, [0, -400]]]},
    {"path": "Panel/Icon", "component": "UiImage", "property": "color.a", "keys": [[0, 1], [0.5, 0.5]]},
    {"path": "Panel", "component": "Transform", "property": "localScale", "keys": [[0, 1], [0.5, 0.5]]}]},
  "Pulse": {"length": 0.1, "loop": true, "onEnd": "OnShown", "curves": []}
})";

class AnimatorTest : public canvas_test::CanvasFixture {
 protected:
  AnimatorTest() {
    // The handler component and the animator share the root object, and MakeBox with a null parent
    // places the panel under that root, so the paths "Panel" and "Panel/Icon" start from there.
    screen = root->AddComponent<ClosingScreen>();
    panel = MakeBox("Panel", nullptr, {0, 0}, {500, 500});
    group = panel->Object().AddComponent<CanvasGroup>();
    icon = MakeBox("Icon", &panel->Object(), {0, 0}, {50, 50})->Object().AddComponent<UiImage>();
    animator = root->AddComponent<Animator>();
    // With exceptions turned off, a mistake in the JSON yields a discarded value instead of a
    // throw.
    animator->SetClips(nlohmann::json::parse(kClips, nullptr, false));
  }
  ClosingScreen* screen;
  RectTransform* panel;
  CanvasGroup* group;
  UiImage* icon;
  Animator* animator;
};

TEST_F(AnimatorTest, HideCallsItsEndHandlerOnceAtTheFrameItEnds) {
  uint64_t start = Frame();
  ASSERT_TRUE(animator->Play("Hide"));
  EXPECT_EQ(animator->CurrentState(), "Hide");
  EXPECT_FLOAT_EQ(group->Alpha, 1);  // the first frame is applied at once

  RunFrames(15);  // 0.25 s of the 0.5 s clip
  // Halfway through, each linear curve is at the middle of its keys: alpha between 1 and 0 is 0.5,
  // while icon alpha and scale between 1 and 0.5 are 0.75.
  EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4f);
  EXPECT_NEAR(group->Alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(panel->AnchoredPosition.y, -200, 0.01f);  // smooth is half way at half time
  EXPECT_NEAR(icon->GetColor().a, 0.75f, 1e-4f);
  EXPECT_NEAR(panel->GetTransform().LocalScale().x, 0.75f, 1e-4f);
  // Brings the count to 29 frames, about 0.483 s, one short of the end; the handler must not have
  // run yet.
  RunFrames(14);
  EXPECT_TRUE(screen->closedAt.empty());
  EXPECT_TRUE(animator->IsPlaying());
  RunFrame();
  // 0.5 s is 30 frames, counted from the frame in which Play was called. The further 60 frames
  // below show that a finished clip does not call its handler again.
  ASSERT_EQ(screen->closedAt, (std::vector<uint64_t>{start + 30}));
  EXPECT_FLOAT_EQ(group->Alpha, 0);
  EXPECT_NEAR(panel->AnchoredPosition.y, -400, 1e-3f);
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);
  RunFrames(60);
  EXPECT_EQ(screen->closedAt.size(), 1u);
}

TEST_F(AnimatorTest, ClocksLoopsAndRestarts) {
  // Unscaled by default: a paused game still closes its screens.
  world.GetTime().TimeScale = 0;
  animator->Play("Show");
  RunFrames(15);
  EXPECT_EQ(screen->shown, 1);
  // Scaled time stands still while paused.
  animator->UnscaledTime = false;
  animator->Play("Hide");
  RunFrames(60);
  EXPECT_TRUE(screen->closedAt.empty());
  world.GetTime().TimeScale = 1;

  // A looping state ends at every round: 0.1 s at 1/60 s is 6 frames.
  animator->UnscaledTime = true;
  animator->Play("Pulse");
  RunFrames(18);
  // One call is left from Show at the top, and 18 frames of Pulse add three rounds of 6, making 4.
  EXPECT_EQ(screen->shown, 4);
  EXPECT_TRUE(animator->IsPlaying());

  // An end handler that starts another state: the new state runs in full.
  screen->onClosed = [&] { animator->Play("Show"); };
  animator->Play("Hide");
  RunFrames(30);
  EXPECT_EQ(screen->closedAt.size(), 1u);
  EXPECT_EQ(animator->CurrentState(), "Show");
  // Alpha is at the first key of Show. The 15 frames that follow are that clip's whole length, so
  // no time is lost to the switch, and the count rises by just one because Hide had already
  // replaced Pulse.
  EXPECT_FLOAT_EQ(group->Alpha, 0);
  RunFrames(15);
  EXPECT_EQ(screen->shown, 5);
  EXPECT_FLOAT_EQ(group->Alpha, 1);
}

TEST_F(AnimatorTest, BadClipsAndStatesAreReportedAndSkipped) {
  // Must exist before SetClips, because bad properties, keys and lengths are reported while
  // loading, before anything plays.
  LogCapture log;
  auto* other = root->AddComponent<Animator>();
  other->SetClips(nlohmann::json::parse(R"({
    "Hide": {"length": 0.1, "onEnd": "OnGone", "curves": [
      {"path": "Panel", "component": "CanvasGroup", "property": "alfa", "keys": [[0, 1]]},
      {"path": "Panel", "component": "CanvasGroup", "property": "alpha", "keys": [[0, "x"]]},
      {"path": "Panel", "component": "CanvasGroup", "property": "alpha", "keys": [[0, 1], [0.1, 0.2]]}]},
    "Broken": {"loop": true}
  })",
                                        nullptr, false));
  EXPECT_TRUE(log.Contains("'alfa'"));
  // Curves are numbered from 0 in their order in the JSON, so this is the one whose key value is a
  // string.
  EXPECT_TRUE(log.Contains("clip 'Hide' curve 1"));
  EXPECT_TRUE(log.Contains("clip 'Broken' needs a 'length'"));
  EXPECT_FALSE(other->HasState("Broken"));
  EXPECT_FALSE(other->Play("Missing"));
  EXPECT_TRUE(log.Contains("no state 'Missing'"));

  ASSERT_TRUE(other->Play("Hide"));
  // Six frames cover the 0.1 s length, so the surviving curve reaches its last key, 0.2, and the
  // unregistered end handler comes up.
  RunFrames(6);
  EXPECT_FLOAT_EQ(group->Alpha, 0.2f);  // the good curve still ran
  EXPECT_TRUE(log.Contains("'OnGone'"));
}

// Clips come from template files: a field of the wrong JSON type or a number no float can
// hold is reported and its curve (or clip) left out; nothing throws.
TEST_F(AnimatorTest, ClipFieldsOfTheWrongKindAreReportedNotThrown) {
  struct Row {
    const char* name;
    const char* clips;
    const char* expected;
  };
  // The first three rows share one expected text, as the message for a wrongly typed path,
  // component or interpolation begins with 'path'. The large numbers are valid JSON doubles, but a
  // float ends near 3.4e38, so 1e300 and -1e39 do not fit.
  const Row rows[] = {
      {"path is a number",
       R"({"Hide": {"length": 0.1, "curves": [{"path": 5, "component": "CanvasGroup", "property": "alpha", "keys": [[0, 1]]}]}})",
       "clip 'Hide' curve 0: 'path'"},
      {"component is a list",
       R"({"Hide": {"length": 0.1, "curves": [{"path": "Panel", "component": [], "property": "alpha", "keys": [[0, 1]]}]}})",
       "clip 'Hide' curve 0: 'path'"},
      {"interpolation is an object",
       R"({"Hide": {"length": 0.1, "curves": [{"path": "Panel", "component": "CanvasGroup", "property": "alpha", "interpolation": {}, "keys": [[0, 1]]}]}})",
       "clip 'Hide' curve 0: 'path'"},
      {"key value beyond float",
       R"({"Hide": {"length": 0.1, "curves": [{"path": "Panel", "component": "CanvasGroup", "property": "alpha", "keys": [[0, 1e300]]}]}})",
       "numbers a float can hold"},
      {"key time beyond float",
       R"({"Hide": {"length": 0.1, "curves": [{"path": "Panel", "component": "CanvasGroup", "property": "alpha", "keys": [[-1e39, 1]]}]}})",
       "numbers a float can hold"},
      {"length beyond float", R"({"Hide": {"length": 1e300}})", "clip 'Hide' needs a 'length'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LogCapture log;
    auto* other = root->AddComponent<Animator>();
    other->SetClips(nlohmann::json::parse(row.clips, nullptr, false));
    EXPECT_TRUE(log.Contains(row.expected));
    // A bad curve leaves its clip playable, while a bad length drops the whole clip and there is
    // nothing to play.
    if (other->HasState("Hide")) {
      float before = group->Alpha;
      ASSERT_TRUE(other->Play("Hide"));
      RunFrames(3);
      EXPECT_FLOAT_EQ(group->Alpha, before);  // the bad curve was left out
    }
    // Destroy is completed by running a frame, so the next row does not start with this animator
    // still on the root.
    root->GetWorld().Destroy(other);
    RunFrames(1);
  }
}

}  // namespace
