/*
 * Loads a scene file beside the current scene and takes it out again, first by asking SceneFiles
 * directly and then through loaders run by a transition. The file written by the fixture holds one
 * AwakeCounter, so the shared count tells whether the loaded objects have come alive. Reading
 * happens on a worker thread, so waits are bounded by seconds rather than by a number of frames.
 * The counter's type has to be registered before a file that names it is loaded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/SceneFileLoader.h"
#include "src/ui/SceneFiles.h"
#include "src/ui/UnloadSceneFileLoader.h"
#include "src/ui/transitions/TransitionBlur.h"
#include "src/ui/transitions/TransitionComponents.h"
#include "src/ui/transitions/TransitionFade.h"
#include "tests/src/ui/UIFixture.h"

using namespace Velmoth::Common;

namespace {

// Counts the Awake calls of every copy, so a test sees when a loaded scene came alive.
struct AwakeCounter : engine::Component {
  VELMOTH_COMPONENT(AwakeCounter)
 public:
  // One count for the whole process, which is why the fixture's constructor sets it back to zero
  // for each test.
  static int& Count() {
    static int count = 0;
    return count;
  }
  void Awake() override { ++Count(); }
};

class SceneFileLoaderTest : public ui_test::UIFixture {
 protected:
  SceneFileLoaderTest() {
    Velmoth::Common::UI::RegisterTransitionComponents();
    engine::ComponentRegistry::Instance().Register<AwakeCounter>();
    AwakeCounter::Count() = 0;
    std::filesystem::create_directories(assets / "Scenes");
    Write("Scenes/Extra.json", R"({"name": "Extra", "children": [
        {"name": "Inside", "components": [{"type": "AwakeCounter"}]}]})");
    director = world.CreateObject("SceneDirector")->AddComponent<SceneDirector>();
    director->Object().SetPersistent(true);
    world.CreateObject("Current");
  }
  // Loads read their files on a worker thread, so the bound is real time.
  bool RunUntil(const std::function<bool()>& done) {
    return host.RunUntilWithin(done, std::chrono::seconds(10));
  }
  // A fatal failure here only leaves this helper; the calling test goes on with its next line.
  void RunTransition(std::shared_ptr<TransitionDelegate> t) {
    director->Transition(std::move(t));
    ASSERT_TRUE(RunUntil([&] { return !director->IsRunningTransition(); }));
  }
  // A root already marked as destroyed does not count, so an object that is only waiting to be
  // removed is treated as gone.
  bool HasRootNamed(const std::string& name) const {
    for (engine::SceneObject* root : world.Roots())
      if (root->Name() == name && !root->IsDestroyed()) return true;
    return false;
  }
  SceneDirector* director = nullptr;
};

TEST_F(SceneFileLoaderTest, AScenePreparedOutOfSightComesAliveOnlyWhenActivationIsAllowed) {
  auto& files = world.System<SceneFiles>();
  auto op = files.LoadAdditiveAsync("Scenes/Extra");
  op->SetAllowSceneActivation(false);
  // Until activation is allowed, the loaded objects wait under a separate root with this name.
  ASSERT_TRUE(RunUntil([&] { return HasRootNamed("Loading Scenes/Extra"); }));
  // Extra frames show that the load really waits for permission and is not merely slow to finish.
  RunFrames(3);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(AwakeCounter::Count(), 0);
  EXPECT_EQ(world.Find("Extra"), nullptr);

  op->SetAllowSceneActivation(true);
  // No frame runs in between: allowing activation finishes a prepared load within the call,
  // including Awake.
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Succeeded());
  EXPECT_EQ(AwakeCounter::Count(), 1);
  engine::SceneObject* root = world.Find("Extra");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetTransform().Parent(), nullptr);
  EXPECT_EQ(files.LoadedRoot("Scenes/Extra"), root);
  // The emptied holder is gone after one more frame.
  RunFrame();
  EXPECT_FALSE(HasRootNamed("Loading Scenes/Extra"));
}

TEST_F(SceneFileLoaderTest, FadeAddsTheSceneWhileCoveredAndAnotherTransitionRemovesIt) {
  auto fade = std::make_shared<TransitionFade>();
  fade->duration = 0.2f;
  // Starts as true, so the check below also fails if the callback is never called.
  bool presentWhenCovered = true;
  fade->onStepOutDidFinish = [&] { presentWhenCovered = world.Find("Extra") != nullptr; };
  fade->sceneLoader = std::make_shared<SceneFileLoader>("Scenes/Extra");
  RunTransition(fade);
  EXPECT_FALSE(presentWhenCovered);
  ASSERT_NE(world.Find("Extra/Inside"), nullptr);
  EXPECT_NE(world.Find("Current"), nullptr);  // added beside, not instead
  EXPECT_EQ(AwakeCounter::Count(), 1);

  auto blur = std::make_shared<TransitionBlur>();
  blur->duration = 0.1f;
  blur->sceneLoader = std::make_shared<UnloadSceneFileLoader>("Scenes/Extra");
  RunTransition(blur);
  EXPECT_FALSE(HasRootNamed("Extra"));
  EXPECT_NE(world.Find("Current"), nullptr);
  // The record of the loaded scene has to go along with its objects.
  EXPECT_EQ(world.System<SceneFiles>().LoadedRoot("Scenes/Extra"), nullptr);
}

TEST_F(SceneFileLoaderTest, FailuresAreLoggedAndEndTheTransition) {
  struct Row {
    const char* name;
    std::shared_ptr<SceneLoader> loader;
    const char* logged;
  };
  // Valid JSON that names an unregistered component, so it fails while the objects are built and
  // not while the file is parsed.
  Write("Scenes/Broken.json", R"({"name": "Broken", "components": [{"type": "NoSuchComponent"}]})");
  const Row rows[] = {
      {"missing file", std::make_shared<SceneFileLoader>("Scenes/Missing"), "Scenes/Missing"},
      {"broken file", std::make_shared<SceneFileLoader>("Scenes/Broken"), "Scenes/Broken"},
      {"unload of a scene never loaded", std::make_shared<UnloadSceneFileLoader>("Scenes/Extra"),
       "Scenes/Extra"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh capture for each row, so that a message from an earlier row cannot satisfy this one.
    engine::LogCapture log;
    auto fade = std::make_shared<TransitionFade>();
    fade->sceneLoader = row.loader;
    RunTransition(fade);
    EXPECT_TRUE(log.Contains(row.logged));
    EXPECT_FALSE(HasRootNamed("Broken"));
    EXPECT_NE(world.Find("Current"), nullptr);
    RunFrame();
    // A failed load must not leave its holder root behind either.
    EXPECT_FALSE(HasRootNamed("Loading Scenes/Broken"));
  }
}

}  // namespace
