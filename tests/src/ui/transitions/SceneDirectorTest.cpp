/*
 * Plays transitions through the director one frame at a time and checks what happens in which
 * frame. Scripted transitions and a scripted loader write into one journal that stamps each line
 * with the world's current frame, so call order and timing are compared together as strings. The
 * fade, cross fade and blur are measured by the values they report and by the overlay the graphics
 * scene holds after a frame. The last tests swap real scenes and look at which objects survive.
 * The journal needs its frame pointer before the first note, which the fixture's constructor
 * provides.
 */
#include "src/ui/SceneDirector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/gfx/GfxScene.h"
#include "src/ui/SceneDefaultEmptyLoader.h"
#include "src/ui/SceneTemplateLoader.h"
#include "src/ui/transitions/TransitionBlur.h"
#include "src/ui/transitions/TransitionComponents.h"
#include "src/ui/transitions/TransitionCrossFade.h"
#include "src/ui/transitions/TransitionFade.h"
#include "src/util/TweenFunc.h"
#include "tests/src/ui/UIFixture.h"

using namespace Velmoth::Common;
using Strings = std::vector<std::string>;
using Utils::TweenFunc;

namespace {

// Writes every skeleton step with the frame it ran in.
class Journal {
 public:
  // The '@' separates the text from the frame number, and the sequential test splits its lines
  // there again, so a note must not contain one itself.
  void Note(const std::string& what) { lines.push_back(what + "@" + std::to_string(*frame)); }
  // Points at the world's running counter rather than holding a copy, so a note reads the frame it
  // is written in. It must be set before the first Note.
  const uint64_t* frame = nullptr;
  Strings lines;
};

// A sequential transition whose cover and uncover last a fixed number of steps. Only Enter,
// StepLoad and End are noted here; the ends of the halves are noted through the callbacks that
// Hook installs.
class StepTransition : public SceneTransitionSequential {
 public:
  StepTransition(Journal& j, int outSteps, int inSteps) : _j(j), _out(outSteps), _in(inSteps) {}
  void Enter() override { _j.Note("Enter"); }
  // Counts down before comparing: with 3 steps the calls return false, false, true. A count of
  // zero or less ends on the first call.
  bool StepOut(float) override { return --_out <= 0; }
  bool StepIn(float) override { return --_in <= 0; }
  void StepLoad(float) override { _j.Note("StepLoad"); }
  void End() override { _j.Note("End"); }

 private:
  Journal& _j;
  int _out, _in;
};

// The concurrent counterpart, with a single Step countdown in place of separate cover and uncover
// halves.
class StepConcurrent : public SceneTransitionConcurrent {
 public:
  StepConcurrent(Journal& j, int steps) : _j(j), _steps(steps) {}
  void Enter() override { _j.Note("Enter"); }
  bool Step(float) override { return --_steps <= 0; }
  void StepLoad(float) override { _j.Note("StepLoad"); }
  void End() override { _j.Note("End"); }

 private:
  Journal& _j;
  int _steps;
};

// A loader that finishes only after PreLoad started it and `frames` frames passed.
class CountingLoader : public SceneLoader {
 public:
  CountingLoader(Journal& j, int frames) : _j(j), _frames(frames) {}
  void PreLoad() override { _j.Note("PreLoad"), _started = true; }
  void PreLoadDone() override { _j.Note("PreLoadDone"); }
  void Load() override { _j.Note("Load"); }
  // The started flag is tested first, so polls before PreLoad neither succeed nor use up the
  // count. With 2 frames the next two polls return false and the third returns true.
  bool IsFinished() override { return _started && _frames-- <= 0; }
  void ActiveScene() override { _j.Note("ActiveScene"); }

 private:
  Journal& _j;
  int _frames;
  bool _started = false;
};

class SceneDirectorTest : public ui_test::UIFixture {
 protected:
  SceneDirectorTest() {
    Velmoth::Common::UI::RegisterTransitionComponents();
    director = world.CreateObject("SceneDirector")->AddComponent<SceneDirector>();
    journal.frame = &world.GetTime().FrameCount;
  }
  // Works for any transition with the four sequential callbacks. The lambdas hold the fixture, so
  // a hooked transition must not be stepped after the fixture is gone.
  template <class T>
  void Hook(T& t) {
    t.onStepOutEnter = [this] { journal.Note("OutEnter"); };
    t.onStepOutDidFinish = [this] { journal.Note("OutDone"); };
    t.onStepInEnter = [this] { journal.Note("InEnter"); };
    t.onStepInDidFinish = [this] { journal.Note("InDone"); };
  }
  // Loaders read their templates on a worker thread, so the bound is real time.
  void RunUntilIdle() {
    // A transition may already have ended inside Transition(), and then no further frame is run.
    // The result of the wait below is not passed on, so a transition still running after ten
    // seconds shows only in the caller's own checks.
    if (!director->IsRunningTransition()) return;
    host.RunUntilWithin([&] { return !director->IsRunningTransition(); },
                          std::chrono::seconds(10));
  }
  SceneDirector* director;
  Journal journal;
};

TEST_F(SceneDirectorTest, SetsUpAnOverlayCameraThatIsActiveOnlyWhileATransitionRuns) {
  EXPECT_EQ(SceneDirector::Instance(), director);
  EXPECT_EQ(director->Object().Layer(), engine::Layers::ScreenOverlay);
  ASSERT_NE(director->OverlayCamera(), nullptr);
  EXPECT_FALSE(director->OverlayCamera()->ActiveSelf());
  // The first step runs inside Transition(), so with three steps each way the transition is still
  // under way when the next lines look at it.
  auto t = std::make_shared<StepTransition>(journal, 3, 3);
  director->Transition(t);
  EXPECT_TRUE(director->IsRunningTransition());
  EXPECT_TRUE(director->OverlayCamera()->ActiveSelf());
  RunUntilIdle();
  EXPECT_FALSE(director->IsRunningTransition());
  EXPECT_FALSE(director->OverlayCamera()->ActiveSelf());
}

TEST_F(SceneDirectorTest, SequentialStepsAndCallbacksRunAtTheirFrames) {
  struct Row {
    const char* name;
    bool loader;
    Strings expected;
  };
  // Frames are counted from the Transition() call, whose own step is frame 0. Three cover steps
  // run at 0, 1 and 2, and the first of two uncover steps shares its frame with the cover's end or
  // with the activation, so InDone comes one frame later.
  const Row rows[] = {
      {"no loader: uncover starts in the frame the cover ends",
       false,
       {"Enter@0", "OutEnter@0", "OutDone@2", "InEnter@2", "InDone@3", "End@3"}},
      {"loader: swap between cover and uncover",
       true,
       {"Enter@0", "PreLoad@0", "OutEnter@0", "OutDone@2", "PreLoadDone@2", "Load@2", "StepLoad@2",
        "StepLoad@3", "ActiveScene@4", "InEnter@4", "InDone@5", "End@5"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    journal.lines.clear();
    // The world's counter goes on from row to row, so each row remembers where it began.
    uint64_t start = Frame();
    auto t = std::make_shared<StepTransition>(journal, 3, 2);
    Hook(*t);
    // Two polls that say no give the StepLoad lines at frames 2 and 3, and the third lets the
    // scene become active at 4.
    if (row.loader) t->sceneLoader = std::make_shared<CountingLoader>(journal, 2);
    director->Transition(t);
    RunUntilIdle();
    Strings relative;
    // Turns absolute frames into relative ones: with a start of 15, "OutDone@17" becomes
    // "OutDone@2".
    for (auto& line : journal.lines) {
      auto at = line.find('@');
      relative.push_back(line.substr(0, at + 1) +
                         std::to_string(std::stoull(line.substr(at + 1)) - start));
    }
    EXPECT_EQ(relative, row.expected);
  }
}

// The scripted loader cannot finish without PreLoad, so a skeleton that skipped that call would
// wait until the time limit. There is no cover to wait for here, so all three loading calls fall
// in the start frame.
TEST_F(SceneDirectorTest, ConcurrentCallsPreLoadAndPreLoadDoneBeforeLoadSoItsLoaderFinishes) {
  uint64_t start = Frame();
  auto t = std::make_shared<StepConcurrent>(journal, 2);
  t->sceneLoader = std::make_shared<CountingLoader>(journal, 1);
  director->Transition(t);
  RunUntilIdle();
  ASSERT_FALSE(director->IsRunningTransition());
  auto at = [&](int f) { return "@" + std::to_string(start + f); };
  EXPECT_EQ(journal.lines,
            (Strings{"Enter" + at(0), "PreLoad" + at(0), "PreLoadDone" + at(0), "Load" + at(0),
                     "ActiveScene" + at(1), "StepLoad" + at(1), "End" + at(3)}));
}

// The duration spans cover and uncover together, so 0.667 s gives 0.3335 s for each half. The
// expected alphas are worked out from the sine formulas, independently of the tween code.
TEST_F(SceneDirectorTest, FadeCoversThenUncoversWithItsEasedAlphaPerFrame) {
  auto fade = std::make_shared<TransitionFade>();
  fade->duration = 0.667f;
  fade->tweenOut = TweenFunc::TweenType::Sine_EaseOut;
  fade->tweenIn = TweenFunc::TweenType::Sine_EaseInOut;
  Hook(*fade);
  std::vector<float> alphas;
  std::vector<float> overlay;
  uint64_t start = Frame();
  director->Transition(fade);
  auto& gfx = world.System<engine::GfxScene>();
  for (int i = 0; i < 80 && director->IsRunningTransition(); ++i) {
    alphas.push_back(fade->Alpha());
    RunFrame();
    // An alpha cannot be negative, so -1 marks a frame with no visible overlay.
    overlay.push_back(gfx.Overlay.Visible ? gfx.Overlay.Tint.a : -1);
  }
  // Each half: 0.3335 s at 1/60 s takes 21 frames after its first (time 0) step.
  ASSERT_EQ(journal.lines.size(), 4u);
  // 20 frames reach only 0.3333 s, just short of 0.3335 s, so it takes the 21st to end the half.
  EXPECT_EQ(journal.lines[1], "OutDone@" + std::to_string(start + 21));
  EXPECT_EQ(journal.lines[2], "InEnter@" + std::to_string(start + 21));
  EXPECT_EQ(journal.lines[3], "InDone@" + std::to_string(start + 42));
  // overlay[f] is what frame f drew; out step k (k >= 1) ran in frame k - 1.
  ASSERT_EQ(overlay.size(), 42u);
  const float half = 0.3335f;
  // Frame f drew step f + 1. For f = 0 the time is 0.01667 / 0.3335 = 0.05 of the half, which
  // gives an alpha of sin(0.0785), about 0.078.
  for (int f = 0; f < 20; ++f) {
    SCOPED_TRACE(f);
    float t = std::min(1.0f, (f + 1) * (1.0f / 60) / half);
    EXPECT_NEAR(overlay[f], std::sin(t * 3.14159265f / 2), 1e-4f);
  }
  // The frame the cover ends also runs the first uncover step (alpha 1 - ease(0)).
  EXPECT_NEAR(overlay[20], 1.0f, 1e-6f);
  // The uncover's time 0 was frame 20, hence f - 20. Halfway through, the eased value is 0.5 and
  // so is the alpha left.
  for (int f = 21; f < 41; ++f) {
    SCOPED_TRACE(f);
    float t = std::min(1.0f, (f - 20) * (1.0f / 60) / half);
    EXPECT_NEAR(overlay[f], 1 - (-0.5f * (std::cos(3.14159265f * t) - 1)), 1e-4f);
  }
  EXPECT_EQ(overlay[41], -1);  // gone with the effect object
  EXPECT_EQ(fade->Alpha(), 0);
  EXPECT_EQ(world.Find("TransitionFade"), nullptr);
}

// A half of no length is over at its time-0 step, and the uncover begins in the frame the cover
// ends, so all four callbacks carry the start frame.
TEST_F(SceneDirectorTest, AZeroLengthFadeCoversAndUncoversInOneFrameEach) {
  auto fade = std::make_shared<TransitionFade>();
  Hook(*fade);
  uint64_t start = Frame();
  director->Transition(fade);
  RunUntilIdle();
  EXPECT_EQ(journal.lines,
            (Strings{"OutEnter@" + std::to_string(start), "OutDone@" + std::to_string(start),
                     "InEnter@" + std::to_string(start), "InDone@" + std::to_string(start)}));
}

TEST_F(SceneDirectorTest, CrossFadeShowsTheOldPictureFadingOutAndNeverEndsOnItsFirstStep) {
  auto cross = std::make_shared<TransitionCrossFade>();
  cross->duration = 0;
  director->Transition(cross);
  EXPECT_TRUE(director->IsRunningTransition());  // the first Step did not finish it
  RunFrame();
  EXPECT_FALSE(director->IsRunningTransition());

  auto slow = std::make_shared<TransitionCrossFade>();
  slow->duration = 1.0f;
  director->Transition(slow);
  RunFrame();
  EXPECT_TRUE(slow->HasPicture());
  EXPECT_NEAR(slow->PictureAlpha(), 1.0f, 1e-6f);  // the interval's first step is time 0
  RunFrames(15);
  // The old picture fades over half the duration: 1 s gives 0.5 s or 30 frames, so 15 frames after
  // time 0 the alpha is 0.5.
  EXPECT_NEAR(slow->PictureAlpha(), 1 - 15.0f / 30, 1e-4f);
  RunUntilIdle();
  EXPECT_FALSE(world.System<engine::GfxScene>().Overlay.Visible);
}

TEST_F(SceneDirectorTest, BlurGrowsWithTheSquareOfTime) {
  auto blur = std::make_shared<TransitionBlur>();
  blur->duration = 0.5f;
  blur->blurMax = 0.02f;
  director->Transition(blur);
  EXPECT_EQ(blur->BlurSize(), 0);
  RunFrames(15);
  // 15 of the 30 frames are half the time, and 0.5 squared is 0.25, so the size is 0.005.
  EXPECT_NEAR(blur->BlurSize(), 0.02f * 0.25f, 1e-5f);
  RunUntilIdle();
  EXPECT_NEAR(blur->BlurSize(), 0.02f, 1e-6f);

  auto image = engine::Image::Create(5, 1, engine::Color::Black());
  image->SetPixel(2, 0, engine::Color::White());
  auto out = TransitionBlur::Blur(*image, 1);
  // The pixel beside the white one averages three pixels, one of them white: 255 / 3 = 85. Pixel 0
  // lies two away, out of reach of a radius of 1.
  EXPECT_NEAR(out->GetPixel(1, 0).r, 85 / 255.0f, 1e-3f);
  EXPECT_NEAR(out->GetPixel(0, 0).r, 0, 1e-3f);
}

TEST_F(SceneDirectorTest, TemplateLoaderUnderTheConcurrentSkeletonSwapsOnlyOnceLoaded) {
  Write("Scene.json", R"({"name": "Loaded", "children": [{"name": "Inside"}]})");
  engine::SceneObject* old = world.CreateObject("OldRoot");
  // The swap removes the roots that are not persistent, so the director has to be persistent to
  // see its own transition through.
  director->Object().SetPersistent(true);
  auto loader = std::make_shared<SceneTemplateLoader>("Scene");
  auto cross = std::make_shared<TransitionBlur>();
  cross->sceneLoader = loader;
  // The id is taken while the object exists, because the pointer must not be followed after the
  // swap.
  engine::ObjectId oldId = old->Id();
  director->Transition(cross);
  EXPECT_TRUE(world.IsAlive(oldId) && old->ActiveSelf());  // nothing destroyed before the load
  RunUntilIdle();
  ASSERT_FALSE(director->IsRunningTransition());
  EXPECT_FALSE(world.IsAlive(oldId));
  ASSERT_NE(loader->SceneRoot(), nullptr);
  // The loaded root is called "SceneRoot", not "Loaded" as in its file, so lookups go through that
  // name.
  EXPECT_EQ(loader->SceneRoot()->Name(), "SceneRoot");
  EXPECT_NE(world.Find("SceneRoot/Inside"), nullptr);
  EXPECT_EQ(SceneDirector::Instance(), director);
}

TEST_F(SceneDirectorTest, AFailedTemplateLoadKeepsTheScene) {
  engine::SceneObject* old = world.CreateObject("OldRoot");
  director->Object().SetPersistent(true);
  auto fade = std::make_shared<TransitionFade>();
  fade->sceneLoader = std::make_shared<SceneTemplateLoader>("Missing/Scene");
  // Capturing starts before the transition, so that an error logged at any point of the load is
  // caught.
  engine::LogCapture log;
  director->Transition(fade);
  RunUntilIdle();
  EXPECT_FALSE(director->IsRunningTransition());
  EXPECT_TRUE(world.IsAlive(old->Id()));
  EXPECT_TRUE(log.Contains("Missing/Scene"));
}

// Carries no data; finding it on the new root shows that the loader added the component type it
// was given.
struct Marker : engine::Component {
  VELMOTH_COMPONENT(Marker)
};

TEST_F(SceneDirectorTest, EmptyLoaderLeavesOnlyItsRootAndThePersistentObjects) {
  director->Object().SetPersistent(true);
  world.CreateObject("Old");
  auto fade = std::make_shared<TransitionFade>();
  auto loader = std::make_shared<SceneDefaultEmptyLoader<Marker>>();
  fade->sceneLoader = loader;
  director->Transition(fade);
  RunUntilIdle();
  RunFrame();
  EXPECT_EQ(world.Find("Old"), nullptr);
  ASSERT_NE(loader->SceneObject(), nullptr);
  EXPECT_TRUE(loader->SceneObject()->ActiveSelf());
  EXPECT_NE(loader->SceneObject()->GetComponent<Marker>(), nullptr);
}

}  // namespace
