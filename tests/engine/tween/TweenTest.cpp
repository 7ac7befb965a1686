/*
 * Drives tweens frame by frame through a test world and checks values, callback order and
 * lifetimes. A tween reads and writes through a getter and setter or a scene object, and the
 * handle returned by its factory both configures and controls it. Sequences take over tweens that
 * have not started and place them on one timeline. Most expectations are frame numbers worked out
 * from durations, so a change to the fixed frame length changes them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/tween/IColorTarget.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweener.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::TweenHandle;
using engine::Vector3;

// Fixed frames of 1/60 s; a tween made before frame 1 first moves in frame 1, so a tween of
// d seconds ends in frame round(d * 60).
class TweenTest : public testing_support::WorldFixture {
 protected:
  // Records "name@frame" when called.
  std::function<void()> Mark(std::string name) {
    // The frame number is read when the callback fires, not when Mark is called.
    return [this, name] { marks.push_back(name + "@" + std::to_string(Frame())); };
  }
  // Both lambdas hold a reference to value, so the variable must live for as long as frames are
  // run with this tween active.
  TweenHandle FloatTween(float& value, float end, float duration) {
    return engine::Tween::To([&value] { return value; }, [&value](float v) { value = v; }, end,
                             duration);
  }
  std::vector<std::string> marks;
};

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  float value = 0;
  FloatTween(value, 1, 1.0f);
  RunFrames(30);  // half way: out-quad gives 0.75, linear would give 0.5
  EXPECT_NEAR(value, 0.75f, 1e-4f);
  RunFrames(30);
  // The last step lands on the end value itself, so no rounding from the summed frame times is
  // left over.
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenTest, SequenceFiresEachStepAtItsFrame) {
  float a = 0, b = 0, c = 0;
  auto seq = engine::Tween::Sequence();
  // Append puts a at 0 to 0.5 s. Join starts c together with a, so it ends at 0.3 s. Insert places
  // b at 0.1 to 0.2 s without moving the end of the timeline, so the next callback sits at 0.5 s,
  // and the interval pushes the last one to 0.75 s.
  seq.Append(FloatTween(a, 1, 0.5f).OnComplete(Mark("a")))
      .Join(FloatTween(c, 1, 0.3f).OnComplete(Mark("joined")))
      .Insert(0.1f,
              FloatTween(b, 1, 0.1f).OnStart(Mark("inserted-start")).OnComplete(Mark("inserted")))
      .AppendCallback(Mark("callback-after-a"))
      .AppendInterval(0.25f)
      .AppendCallback(Mark("callback-after-interval"))
      .SetDelay(0.5f)
      .OnStart(Mark("start"))
      .OnComplete(Mark("complete"));
  // Frame 29 is the last one before the delay ends, so neither a callback nor a value may have
  // changed.
  RunFrames(29);
  EXPECT_TRUE(marks.empty()) << "still in the sequence's delay";
  EXPECT_FLOAT_EQ(a, 0.0f);
  RunFrames(80);
  // Delay 0.5 s = frame 30; then sequence time t lands in frame 30 + 60 t.
  const std::vector<std::string> expected = {"start@30",
                                             "inserted-start@36",
                                             "inserted@42",
                                             "joined@48",
                                             "a@60",
                                             "callback-after-a@60",
                                             "callback-after-interval@75",
                                             "complete@75"};
  EXPECT_EQ(marks, expected);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  EXPECT_FLOAT_EQ(c, 1.0f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceMembersStartFromWhereTheEarlierOnesLeft) {
  auto* object = world.CreateObject("mover");
  auto& t = object->GetTransform();
  auto seq = engine::Tween::Sequence();
  // PrependInterval shifts both moves back although it is called last: they run from 0.5 to 1.0 s
  // and from 1.0 to 1.5 s.
  seq.Append(engine::DoMove(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
      .Append(engine::DoMove(t, {1, 2, 0}, 0.5f).SetEase(Ease::Linear))
      .PrependInterval(0.5f);
  RunFrames(29);
  EXPECT_EQ(t.Position(), Vector3(0, 0, 0));
  RunFrames(46);  // 0.75 s into the moves: half way along the second one
  // The second move reads its start when its turn comes, at (1, 0, 0), so x stays 1. Had it kept
  // the position from when it was made, x would be 0.5 here.
  EXPECT_NEAR(t.Position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(t.Position().y, 1.0f, 1e-4f);
  RunFrames(15);
  EXPECT_NEAR(t.Position().y, 2.0f, 1e-5f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  struct Row {
    const char* name;
    int loops;
    LoopType type;
    float at45;   // 0.75 s: a quarter into the second loop
    float atEnd;  // after every loop
  };
  // At 0.75 s a loop of 0.5 s is half way through its second pass, where forwards and backwards
  // both give 0.5. An even yoyo count ends on a backward pass, hence 0 for two loops.
  const Row rows[] = {
      {"restart", 3, LoopType::Restart, 0.5f, 1.0f},
      {"yoyo, odd count ends forwards", 3, LoopType::Yoyo, 0.5f, 1.0f},
      {"yoyo, even count ends back at the start", 2, LoopType::Yoyo, 0.5f, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    float value = 0;
    int completes = 0;
    FloatTween(value, 1, 0.5f).SetEase(Ease::Linear).SetLoops(row.loops, row.type).OnComplete([&] {
      ++completes;
    });
    RunFrames(36);  // 0.6 s: 0.1 s into loop two
    // 0.1 s of 0.5 s is a fifth of the pass: 0.2 going forwards, 1 - 0.2 going back. This is the
    // check that tells the two loop types apart.
    EXPECT_NEAR(value, row.type == LoopType::Yoyo ? 0.8f : 0.2f, 1e-4f);
    RunFrames(9);
    EXPECT_NEAR(value, row.at45, 1e-4f);
    // Brings the total to ten frames past the end: 100 frames for three loops, 70 for two.
    // OnComplete must have run once for the whole tween, not once per loop.
    RunFrames(30 * row.loops - 45 + 10);
    EXPECT_FLOAT_EQ(value, row.atEnd);
    EXPECT_EQ(completes, 1);
  }
}

TEST_F(TweenTest, SequenceLoopsReplayCallbacksEveryLoop) {
  int pulses = 0;
  float scale = 1;
  auto seq = engine::Tween::Sequence();
  // The callback is inserted at time 0, so it fires at the start of each pass even though it is
  // added last. A count of -1 loops until the tween is killed.
  seq.Append(FloatTween(scale, 1.15f, 0.3f))
      .Append(FloatTween(scale, 1.0f, 0.3f))
      .InsertCallback(0, [&] { ++pulses; })
      .SetLoops(-1);
  RunFrames(60 * 6 - 1);
  EXPECT_EQ(pulses, 10);  // one per 0.6 s loop; the eleventh starts in frame 360
  RunFrame();
  EXPECT_EQ(pulses, 11);
  EXPECT_TRUE(seq.IsPlaying());
  RunFrames(9);  // 0.15 s into a loop: growing again from 1
  // The grow step is half done, where the default out-quad gives 0.75 of the way: 1 + 0.15 * 0.75
  // = 1.1125.
  EXPECT_GT(scale, 1.05f);
  EXPECT_LT(scale, 1.15f);
  seq.Kill();
  float left = scale;
  RunFrames(10);
  EXPECT_EQ(scale, left);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, KillWithAndWithoutComplete) {
  struct Row {
    const char* name;
    bool complete;
    float value;
    int completes;
  };
  // Half way through a linear tween, a plain kill leaves 0.5 and stays silent; a completing kill
  // jumps to 1 and runs OnComplete.
  const Row rows[] = {{"kill", false, 0.5f, 0}, {"kill and complete", true, 1.0f, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    float value = 0;
    int completes = 0;
    auto h = FloatTween(value, 1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    RunFrames(30);
    h.Kill(row.complete);
    EXPECT_FALSE(h.IsActive());
    // Runs past the time the tween would have ended, to show that the value no longer moves.
    RunFrames(60);
    EXPECT_NEAR(value, row.value, 1e-4f);
    EXPECT_EQ(completes, row.completes);
    // Commands on an ended tween do nothing.
    h.Complete();
    h.Kill(true);
    EXPECT_EQ(completes, row.completes);
  }
}

TEST_F(TweenTest, CompletingASequenceSkipsItsCallbacksUnlessAsked) {
  for (bool withCallbacks : {false, true}) {
    SCOPED_TRACE(withCallbacks ? "with callbacks" : "without callbacks");
    float value = 0;
    int middle = 0, done = 0;
    auto seq = engine::Tween::Sequence();
    // The callback sits at 1 s and the tween runs from 1 to 2 s. Ten frames reach neither, so what
    // happens to them below comes from Complete alone.
    seq.AppendInterval(1).AppendCallback([&] { ++middle; }).Append(FloatTween(value, 5, 1));
    seq.OnComplete([&] { ++done; });
    RunFrames(10);
    seq.Complete(withCallbacks);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(middle, withCallbacks ? 1 : 0);
    // The flag concerns callbacks placed on the timeline; the sequence's own OnComplete runs
    // either way.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(seq.IsActive());
  }
}

TEST_F(TweenTest, IntTweenUsedAsADelayFiresOnce) {
  int ticks = 0, fired = 0;
  uint64_t firedAt = 0;
  engine::Tween::To([&] { return ticks; }, [&](int v) { ticks = v; }, 1, 0.5f).OnComplete([&] {
    ++fired;
    firedAt = Frame();
  });
  // Seventy frames beyond the end would reveal a second firing.
  RunFrames(100);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedAt, 30u);
  EXPECT_EQ(ticks, 1);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSafely) {
  auto* object = world.CreateObject("doomed");
  int completes = 0;
  auto h =
      engine::DoMove(object->GetTransform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
  auto scale = engine::DoScale(object->GetTransform(), 2.0f, 1.0f);
  RunFrames(10);
  // No handle is told about this. The tweens have to notice by themselves that their target is
  // gone, and end without OnComplete since they did not reach their goal.
  world.Destroy(object);
  RunFrames(80);  // the sanitizer build fails here if a tween touches the freed transform
  EXPECT_FALSE(h.IsActive());
  EXPECT_FALSE(scale.IsActive());
  EXPECT_EQ(completes, 0);
  // The tweener has dropped its entries too, so dead tweens do not pile up.
  EXPECT_EQ(world.System<engine::Tweener>().ActiveCount(), 0u);
  h.Complete();
  h.Kill(true);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, SequenceOutlivesADestroyedMember) {
  auto* doomed = world.CreateObject("doomed");
  auto* other = world.CreateObject("other");
  int done = 0;
  auto seq = engine::Tween::Sequence();
  // The sequence has no target of its own, so losing one member does not end it: the other move
  // finishes and OnComplete still runs.
  seq.Append(engine::DoMove(doomed->GetTransform(), {1, 0, 0}, 0.5f))
      .Join(engine::DoMove(other->GetTransform(), {2, 0, 0}, 0.5f))
      .OnComplete([&] { ++done; });
  RunFrames(5);
  world.Destroy(doomed);
  RunFrames(40);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(other->GetTransform().Position().x, 2.0f);
}

TEST_F(TweenTest, SequenceTargetDeathEndsItWithoutCallbacks) {
  auto* object = world.CreateObject("star");
  int done = 0;
  auto seq = engine::Tween::Sequence();
  // SetTarget ties the whole sequence to the object. Its death then ends the sequence early, and
  // OnComplete stays silent.
  seq.Append(engine::DoScale(object->GetTransform(), 1.0f, 0.3f)).SetTarget(object).OnComplete([&] {
    ++done;
  });
  RunFrames(3);
  world.Destroy(object);
  RunFrames(30);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(done, 0);
}

// A minimal colour target: DoFade reads and writes the colour through the two interface methods,
// without knowing the component type.
class Tint : public engine::Component, public engine::IColorTarget {
  VELMOTH_COMPONENT(Tint)
 public:
  engine::Color Value = engine::Color::White();
  engine::Color TweenColor() const override { return Value; }
  void SetTweenColor(const engine::Color& c) override { Value = c; }
};

TEST_F(TweenTest, FadeStopsWhenItsComponentIsDestroyed) {
  auto* object = world.CreateObject("picture");
  auto* tint = object->AddComponent<Tint>();
  auto fade = engine::DoFade(*tint, 0.0f, 1.0f).SetEase(Ease::Linear);
  RunFrames(30);
  EXPECT_NEAR(tint->Value.a, 0.5f, 1e-4f);
  // A fade changes alpha only; the other channels keep their values.
  EXPECT_FLOAT_EQ(tint->Value.r, 1.0f);
  // Only the component goes while its object lives on, so the tween has to follow the component's
  // lifetime and not just the object's.
  world.Destroy(tint);
  RunFrames(40);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_NE(object->GetComponent<Tint>(), tint);
}

TEST_F(TweenTest, KillTweensOfTouchesOnlyThatTarget) {
  auto* a = world.CreateObject("a");
  auto* b = world.CreateObject("b");
  auto moveA = engine::DoMove(a->GetTransform(), {1, 0, 0}, 1);
  auto scaleA = engine::DoScale(a->GetTransform(), 3, 1);
  auto moveB = engine::DoMove(b->GetTransform(), {1, 0, 0}, 1);
  RunFrames(6);
  // The tweens were made on the transform but are found through its object. The result is the
  // number ended, and true makes them jump to their goals first, which is why the scale below is
  // already 3.
  EXPECT_EQ(engine::Tween::KillTweensOf(a, true), 2);
  EXPECT_FALSE(moveA.IsActive());
  EXPECT_FALSE(scaleA.IsActive());
  EXPECT_EQ(a->GetTransform().LocalScale(), Vector3(3));
  EXPECT_TRUE(moveB.IsActive());
}

TEST_F(TweenTest, RelativeAndFrom) {
  auto* object = world.CreateObject("o");
  auto& t = object->GetTransform();
  t.SetPosition({1, 0, 0});
  // SetRelative makes the goal an offset: 1 + 2 ends at x = 3.
  engine::DoMove(t, {2, 0, 0}, 0.5f).SetRelative();
  // From swaps the ends: the scale starts at the given 0 and runs to the 1 it had before.
  engine::DoScale(t, 0.0f, 0.5f).From();
  EXPECT_EQ(t.LocalScale(), Vector3(0)) << "From jumps to the given value at once";
  RunFrames(30);
  EXPECT_FLOAT_EQ(t.Position().x, 3.0f);
  EXPECT_EQ(t.LocalScale(), Vector3(1));
}

TEST_F(TweenTest, RotationTurnsTheShortWay) {
  auto* object = world.CreateObject("o");
  auto& t = object->GetTransform();
  t.SetEulerAngles({0, 350, 0});
  engine::DoRotate(t, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
  RunFrames(15);  // a quarter: 355 degrees, not 260
  // The short way from 350 to 10 is 20 degrees through 360, and a quarter of that is 5.
  EXPECT_NEAR(t.EulerAngles().y, 355.0f, 0.01f);
  RunFrames(45);
  EXPECT_NEAR(t.EulerAngles().y, 10.0f, 0.01f);
}

TEST_F(TweenTest, PathFollowsTheCubicCurveAtEvenSpeed) {
  auto* object = world.CreateObject("star");
  auto& t = object->GetTransform();
  // One segment from the origin to (10, 0, 0), bent up by symmetric control points.
  auto h = engine::DoPath(t, {{10, 0, 0}, {0, 5, 0}, {10, 5, 0}}, 1.0f).SetEase(Ease::Linear);
  RunFrames(15);
  Vector3 quarter = t.Position();
  RunFrames(15);
  // By symmetry, half the length is the curve's middle: (S + 3 P1 + 3 P2 + D) / 8.
  EXPECT_NEAR(t.Position().x, 5.0f, 0.02f);
  EXPECT_NEAR(t.Position().y, 3.75f, 0.02f);
  RunFrames(15);
  Vector3 threeQuarters = t.Position();
  // The curve is its own mirror image about x = 5, so at even speed the points at a quarter and at
  // three quarters have equal heights and x values that add up to 10.
  EXPECT_NEAR(quarter.x, 10 - threeQuarters.x, 0.05f);
  EXPECT_NEAR(quarter.y, threeQuarters.y, 0.05f);
  RunFrames(15);
  EXPECT_EQ(t.Position(), Vector3(10, 0, 0));
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, PathWithAnIncompleteSegmentIsReported) {
  engine::LogCapture log;
  auto* object = world.CreateObject("star");
  object->GetTransform().SetPosition({1, 1, 1});
  // Two points cannot fill a segment of three, so the path is refused as a whole: an error names
  // the object, and it stays in place for longer than the tween would have lasted.
  engine::DoPath(object->GetTransform(), {{10, 0, 0}, {0, 5, 0}}, 0.5f);
  RunFrames(40);
  EXPECT_TRUE(log.Contains("DoPath on 'star'"));
  EXPECT_EQ(object->GetTransform().Position(), Vector3(1, 1, 1));
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeStands) {
  float scaled = 0, unscaled = 0;
  FloatTween(scaled, 1, 0.5f);
  FloatTween(unscaled, 1, 0.5f).SetUnscaledTime();
  // Set after both tweens exist, so the scale is applied per frame and not fixed when a tween is
  // made.
  world.GetTime().TimeScale = 0;
  RunFrames(30);
  EXPECT_FLOAT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  float value = 0;
  auto h = FloatTween(value, 1, 0.5f).SetEase(Ease::Linear);
  RunFrames(15);
  h.Pause();
  // A paused tween does not play but is still active, so its handle can resume it.
  EXPECT_FALSE(h.IsPlaying());
  EXPECT_TRUE(h.IsActive());
  RunFrames(30);
  // Time spent paused does not count; otherwise these 30 frames would have finished the tween.
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  h.Play();
  RunFrames(15);
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenTest, TweenMadeInACallbackStartsNextFrame) {
  float first = 0, second = 0;
  uint64_t secondStart = 0;
  // The first tween ends in frame 6. The one made in its callback is not stepped within that same
  // frame, so its OnStart comes in frame 7.
  FloatTween(first, 1, 0.1f).OnComplete([&] {
    FloatTween(second, 1, 0.1f).OnStart([&] { secondStart = Frame(); });
  });
  RunFrames(20);
  EXPECT_EQ(secondStart, 7u);
  EXPECT_FLOAT_EQ(second, 1.0f);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndOthersGoOn) {
  engine::LogCapture log;
  float a = 0, b = 0;
  // The exception must be caught around the callback. If it left the update, the second tween
  // would miss its steps and the test would end here.
  FloatTween(a, 1, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
  FloatTween(b, 1, 0.2f);
  RunFrames(20);
  EXPECT_TRUE(log.Contains("boom"));
  EXPECT_FLOAT_EQ(b, 1.0f);
}

TEST_F(TweenTest, StartedOrNestedTweensCannotJoinASequence) {
  engine::LogCapture log;
  float a = 0, b = 0;
  auto started = FloatTween(a, 1, 1);
  RunFrame();
  auto first = engine::Tween::Sequence();
  auto second = engine::Tween::Sequence();
  auto shared = FloatTween(b, 1, 0.5f);
  // The first Append is refused because that tween is already running, the second is accepted. The
  // sequence below is refused the same tween because it belongs to this one, which makes two
  // errors in all.
  first.Append(started).Append(shared);
  second.Append(shared);
  EXPECT_EQ(log.Errors().size(), 2u);
  RunFrames(30);
  EXPECT_FLOAT_EQ(b, 1.0f);
  // A refused tween is left as it was and keeps running on its own: 31 of its 60 frames have
  // passed.
  EXPECT_TRUE(started.IsActive());
}

TEST(TweenHandleTest, OutlivesItsWorld) {
  TweenHandle h;
  {
    // The variable below is declared after the world and so is destroyed first; taking down the
    // world must not call the tween's getter or setter.
    engine::World world;
    float v = 0;
    h = engine::Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    world.Step(0.1f);
    EXPECT_TRUE(h.IsActive());
  }
  // The handle has to detect that its world is gone. Commands then do nothing, and Elapsed gives 0
  // instead of the 0.1 s it had reached.
  EXPECT_FALSE(h.IsActive());
  h.Kill(true);
  h.Complete();
  EXPECT_EQ(h.Elapsed(), 0.0f);
}

}  // namespace
