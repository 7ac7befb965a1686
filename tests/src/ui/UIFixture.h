#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraComponents.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ComponentRegistry.h"
#include "src/ui/UIComponents.h"
#include "src/ui/UIController.h"
#include "src/ui/UIManager.h"
#include "tests/support/WorldFixture.h"

namespace ui_test {

// A screen that writes every life-cycle hook it receives into a shared journal as
// "<object name>.<hook>".
class RecordingScreen : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(RecordingScreen)
 public:
  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }

 protected:
  void Note(const char* hook) { Journal().push_back(Object().Name() + "." + hook); }
  void OnUIStart() override { Note("Start"); }
  void OnUIActive() override { Note("Active"); }
  void OnUIDeactive() override { Note("Deactive"); }
  void OnUIRefresh() override { Note("Refresh"); }
  void OnBack() override { Note("Back"); }
  void OnUIRemoved() override { Note("Removed"); }
};

// A headless world with the screen framework set up as the game has it: a UI camera, an
// input dispatcher, two UI layers (0 for screens, 1 for the loading screen) and a manager
// whose screen templates come from a temporary assets folder. Test templates: "A", "B",
// "C" (RecordingScreen roots), "Plain" (a bare UIController), "BrokenField" (a field naming
// a missing child) and the shipped "SampleScreen".
class UIFixture : public testing_support::WorldFixture {
 protected:
  UIFixture() {
    engine::RegisterCanvasComponents();
    engine::RegisterCameraComponents();
    Velmoth::Common::UI::RegisterUIComponents();
    engine::ComponentRegistry::Instance().Register<RecordingScreen>();
    RecordingScreen::Journal().clear();

    assets = std::filesystem::temp_directory_path() /
             ("velmoth_ui_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(assets / "UI");
    for (const char* name : {"A", "B", "C"}) WriteScreen(name, "RecordingScreen");
    WriteScreen("Plain", "UIController");
    Write("UI/BrokenField.json", R"({"components": [{"type": "RectTransform"},
      {"type": "RecordingScreen"}, {"type": "Button", "targetGraphic": "Panel/Missing"}],
      "children": [{"name": "Panel", "components": [{"type": "RectTransform"}]}]})");
    std::filesystem::copy_file(
        std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets/UI/SampleScreen.json",
        assets / "UI/SampleScreen.json");
    engine::Resources::SetRoot(assets);

    engine::SceneObject* cam = world.CreateObject("UICamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->Orthographic = true;
    eventSystem = world.CreateObject("EventSystem");
    eventSystem->AddComponent<engine::EventSystem>();
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject* layer = world.CreateObject("UILayer" + std::to_string(i));
      layer->SetLayer(5);
      layer->AddComponent<engine::RectTransform>();
      layer->AddComponent<engine::Canvas>()->SetSortingOrder(i);
      layer->AddComponent<engine::CanvasScaler>();
      layers.push_back(layer);
    }
  }
  ~UIFixture() override {
    engine::Resources::SetRoot({});
    std::error_code ignored;
    std::filesystem::remove_all(assets, ignored);
  }

  // Makes the manager; screens already under the layer roots are listed at once.
  Velmoth::Common::UI::UIManager* MakeManager() {
    engine::SceneObject* o = world.CreateObject("UIManager");
    o->SetActive(false);
    manager = o->AddComponent<Velmoth::Common::UI::UIManager>();
    Velmoth::Common::UI::UIManager::Settings s;
    s.BaseUIPath = "UI";
    s.CameraUI = camera;
    s.EventSystem = eventSystem;
    s.UILayers = layers;
    manager->Configure(s);
    o->SetActive(true);
    return manager;
  }

  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(assets / relative) << text;
  }
  void WriteScreen(const std::string& name, const std::string& type) {
    Write("UI/" + name + ".json",
          R"({"components": [{"type": "RectTransform"}, {"type": ")" + type + R"("}]})");
  }
  static std::vector<std::string> TakeJournal() {
    auto out = RecordingScreen::Journal();
    RecordingScreen::Journal().clear();
    return out;
  }
  // The screens of a set, by object name, in list order.
  static std::vector<std::string> Names(const Velmoth::Common::UI::UIVisibleData& set) {
    std::vector<std::string> out;
    for (const auto& e : set.ActiveControllers) out.push_back(e.Controller->Object().Name());
    return out;
  }

  std::filesystem::path assets;
  engine::Camera* camera = nullptr;
  engine::SceneObject* eventSystem = nullptr;
  std::vector<engine::SceneObject*> layers;
  Velmoth::Common::UI::UIManager* manager = nullptr;
};

}  // namespace ui_test
