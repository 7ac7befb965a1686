/*
 * Loads the start-up scene template and checks what comes out: managers and cameras wired to each
 * other, the split between objects that outlive a scene unload and those that go with it, and the
 * refusal of a faulty template. Two tests load the shipped template into the fixture's world; the
 * last one points the shared resource root at a temporary folder and loads hand-written templates
 * into worlds of its own. The fixture registers the flow's component types before any load,
 * because templates name their components by type.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "src/audio/SoundManager.h"
#include "src/flow/FirstScene.h"
#include "src/flow/FlowComponents.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/UIManager.h"
#include "tests/support/WorldFixture.h"

namespace flow_test {
namespace {

using Velmoth::Common::SceneDirector;
using Velmoth::Common::UI::UIManager;

class FirstSceneTest : public testing_support::WorldFixture {
 protected:
  FirstSceneTest() {
    Game::RegisterFlowComponents();
    // The same size as the reference resolution expected of the canvas scalers below.
    world.SetScreenSize(1080, 1920);
  }
};

// Pointers are checked with ASSERT before they are followed, so a missing piece ends the test
// instead of crashing it. Plain values use EXPECT, so one run can report several wrong settings.
TEST_F(FirstSceneTest, EveryPieceIsThereAndWired) {
  auto loaded = Game::FirstScene::Load(world);
  ASSERT_TRUE(loaded) << loaded.ErrorMessage();
  const Game::FirstScene& scene = *loaded;

  // The screen manager and its settings.
  ASSERT_NE(scene.Manager, nullptr);
  // The static instance has to be the component from this template, so that code going through
  // Instance() and code holding the loaded scene work on the same object.
  EXPECT_EQ(UIManager::Instance(), scene.Manager);
  EXPECT_EQ(scene.Manager->BaseUIPath(), "UI");
  ASSERT_NE(scene.Manager->CameraUI(), nullptr);
  EXPECT_TRUE(scene.Manager->CameraUI()->Orthographic);
  // Compared for equality, not bit by bit: one extra layer in the mask would fail too.
  EXPECT_EQ(scene.Manager->CameraUI()->CullingMask, engine::Layers::Mask(engine::Layers::UI))
      << "the UI camera draws the UI only";
  ASSERT_NE(scene.Manager->EventSystem(), nullptr);
  EXPECT_NE(scene.Manager->EventSystem()->GetComponent<engine::EventSystem>(), nullptr);
  EXPECT_TRUE(scene.Manager->IsUIInteractable());
  ASSERT_EQ(scene.Manager->UILayers().size(), 2u);
  // The index doubles as the expected sorting order: 0 for the screens, 1 for the loading layer
  // above them.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    engine::SceneObject* layer = scene.Manager->UILayers()[static_cast<size_t>(i)];
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Layer(), engine::Layers::UI);
    auto* canvas = layer->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->SortingOrder(), i) << "the loading layer draws over the screens";
    auto* scaler = layer->GetComponent<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->ReferenceResolution, engine::Vector2(1080, 1920));
    EXPECT_NE(layer->GetComponent<engine::RectTransform>(), nullptr);
  }
  EXPECT_NE(scene.Manager->UILayers()[0], scene.Manager->UILayers()[1]);
  for (engine::RectTransform* rect :
       {scene.Manager->GameRect(), scene.Manager->LeftSafeRect(), scene.Manager->RightSafeRect(),
        scene.Manager->TopSafeRect(), scene.Manager->BottomSafeRect()})
    EXPECT_NE(rect, nullptr);
  // Anchors from (0, 0) to (1, 1) tie the rect to its parent's corners, so it stretches with the
  // parent.
  EXPECT_EQ(scene.Manager->GameRect()->AnchorMin, engine::Vector2(0, 0));
  EXPECT_EQ(scene.Manager->GameRect()->AnchorMax, engine::Vector2(1, 1));

  // The director and its overlay camera, asleep until a transition runs.
  ASSERT_NE(scene.Director, nullptr);
  EXPECT_EQ(SceneDirector::Instance(), scene.Director);
  engine::SceneObject* overlay = scene.Director->OverlayCamera();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->GetTransform().Parent(), &scene.Director->Object().GetTransform())
      << "the template's own overlay camera, not one the director made";
  auto* overlayCamera = overlay->GetComponent<engine::Camera>();
  ASSERT_NE(overlayCamera, nullptr);
  EXPECT_EQ(overlayCamera->CullingMask, engine::Layers::Mask(engine::Layers::ScreenOverlay));
  EXPECT_FALSE(overlay->ActiveSelf());

  // The gameplay camera is the main camera and does not draw the UI.
  ASSERT_NE(scene.GameplayCamera, nullptr);
  EXPECT_EQ(engine::Camera::Main(), scene.GameplayCamera);
  // Single bits are tested here, since this camera may draw further layers: the UI and
  // ScreenOverlay bits must be clear and the IdleObject bit set.
  EXPECT_EQ(scene.GameplayCamera->CullingMask & engine::Layers::Mask(engine::Layers::UI), 0u);
  EXPECT_EQ(scene.GameplayCamera->CullingMask & engine::Layers::Mask(engine::Layers::ScreenOverlay),
            0u);
  EXPECT_NE(scene.GameplayCamera->CullingMask & engine::Layers::Mask(engine::Layers::IdleObject),
            0u);

  ASSERT_NE(scene.Sound, nullptr);
  EXPECT_EQ(Game::SoundManager::Instance(), scene.Sound);
  EXPECT_NE(scene.Sound->SampleSoundSource(), nullptr);
  EXPECT_NE(scene.Sound->GetSounds().TapButton, nullptr) << "the shipped sounds are loaded";
  EXPECT_EQ(world.Find("Main"), nullptr) << "the template's holder is gone";
}

// Ids are noted before the unload and looked up afterwards, because a pointer to an object that
// goes with the scene would dangle.
TEST_F(FirstSceneTest, TheManagersSurviveASceneLoadAndTheRestGoes) {
  auto loaded = Game::FirstScene::Load(world);
  ASSERT_TRUE(loaded) << loaded.ErrorMessage();
  const engine::ObjectId manager = loaded->Manager->Object().Id();
  const engine::ObjectId director = loaded->Director->Object().Id();
  const engine::ObjectId sound = loaded->Sound->Object().Id();
  const engine::ObjectId uiCamera = loaded->Manager->CameraUI()->Object().Id();
  const engine::ObjectId camera = loaded->GameplayCamera->Object().Id();
  // An object under a parent goes when its parent goes, so each manager has to be a root before
  // the unload.
  for (engine::ObjectId id : {manager, director, sound})
    EXPECT_EQ(world.FindById(id)->GetTransform().Parent(), nullptr) << "a root of its own";
  world.UnloadScene();
  // The lookups come a frame after the unload, so an object whose removal waits for the frame loop
  // counts as gone too.
  RunFrame();
  for (engine::ObjectId id : {manager, director, sound, uiCamera})
    EXPECT_NE(world.FindById(id), nullptr) << id;
  EXPECT_EQ(world.FindById(camera), nullptr) << "the gameplay camera belongs to the scene";
  EXPECT_EQ(world.Find("Sun"), nullptr);
}

// Each row has one thing wrong, and the message must name both that and the path of the scene
// asked for.
TEST_F(FirstSceneTest, ABrokenSceneIsAnErrorThatNamesWhatIsWrong) {
  const auto real = engine::Resources::Root();
  ASSERT_TRUE(real);
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const std::filesystem::path assets = std::filesystem::temp_directory_path() /
                                       ("velmoth-first-scene-" + std::to_string(::getpid()));
  std::filesystem::create_directories(assets / "Scenes");
  const std::string manager = R"({"name": "UIManager", "components": [{"type": "UIManager"}]})";
  const std::string director =
      R"({"name": "SceneDirector", "components": [{"type": "SceneDirector"}]})";
  // Without clips: the temporary folder has none to load.
  const std::string sound = R"({"name": "SoundManager", "components": [{"type": "SoundManager",
      "sfxTapButton": "", "sfxAddObject": "", "sfxThrowObject": "", "sfxLevelComplete": "",
      "sfxCombos": []}]})";
  const std::string camera = R"({"name": "GameplayCamera", "components": [{"type": "Camera"}]})";
  // Builds a template's text from its root flag and its pieces, with commas only between pieces:
  // false with pieces A and B gives {"active": false, "children": [A,B]}, and a single piece gets
  // no comma.
  auto scene = [](bool active, std::initializer_list<std::string> children) {
    std::string text =
        std::string(R"({"active": )") + (active ? "true" : "false") + R"(, "children": [)";
    bool first = true;
    for (const std::string& c : children) {
      text += (first ? "" : ",") + c;
      first = false;
    }
    return text + "]}";
  };
  struct Row {
    const char* name;
    std::string text;  // empty: no file
    const char* error;
  };
  // The active-root row has all four pieces, so only the flag can be at fault; each of the last
  // four rows is inactive and leaves out exactly one piece. The first row writes no file and
  // expects its own path in the message.
  const Row rows[] = {
      {"no file", "", "Scenes/Row0"},
      {"an active root", scene(true, {manager, director, sound, camera}), "must be inactive"},
      {"no screen manager", scene(false, {director, sound, camera}), "screen manager"},
      {"no director", scene(false, {manager, sound, camera}), "scene director"},
      {"no sound manager", scene(false, {manager, director, camera}), "sound manager"},
      {"no gameplay camera", scene(false, {manager, director, sound}), "gameplay camera"},
  };
  engine::Resources::SetRoot(assets);
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The index also advances for the row without a file, so row 0 asks for Scenes/Row0, the text
    // it expects in the error.
    const std::string path = "Scenes/Row" + std::to_string(index++);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the load reads it.
    if (!row.text.empty()) std::ofstream(assets / (path + ".json")) << row.text;
    // A new world for each row keeps objects of an earlier load from standing in for the missing
    // piece.
    engine::World fresh;
    auto loaded = Game::FirstScene::Load(fresh, path);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.ErrorMessage().find(row.error), std::string::npos) << loaded.ErrorMessage();
    EXPECT_NE(loaded.ErrorMessage().find(path), std::string::npos) << loaded.ErrorMessage();
  }
  engine::Resources::SetRoot(*real);
  // With an error code remove_all reports a failed clean-up there instead of throwing, so
  // leftovers do not fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(assets, ignored);
}

}  // namespace
}  // namespace flow_test
