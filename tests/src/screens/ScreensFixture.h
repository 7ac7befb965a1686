#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/screens/ScreenComponents.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenSprites.h"
#include "src/ui/widgets/UITapSound.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "tests/src/ui/UIFixture.h"

namespace screens_test {

// The screen framework of UIFixture over the shipped assets, with the screens registered,
// their pictures installed, a profile on a fresh store in the screens' context and a tap
// sound that writes "tap" into the journal the tests' callbacks write into.
class ScreensFixture : public ui_test::UIFixture {
 protected:
  ScreensFixture() {
    engine::Resources::SetRoot(std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets");
    Velmoth::Common::UI::RegisterWidgetComponents();
    Game::RegisterScreenComponents();
    Game::ScreenSprites::Install();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-screens-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
    auto loaded = Game::ResourceConfigs::Load();
    EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    if (loaded) configs = loaded.Value();
    profile = std::make_unique<Game::PlayerProfile>(*prefs, configs);
    world.System<Game::ScreenContext>().Profile = profile.get();
    Game::UITapSound::Set([this] { journal.push_back("tap"); });
    MakeManager();
  }
  ~ScreensFixture() override {
    Game::UITapSound::Set(nullptr);
    // Screens still shown die with the world, after the profile: they must not reach it.
    world.System<Game::ScreenContext>().Profile = nullptr;
    profile.reset();
    prefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The object at `path` under `screen`'s root; a test failure when there is none.
  engine::SceneObject* Find(const Velmoth::Common::UI::UIController* screen,
                            const std::string& path) {
    engine::Transform* t = screen->Object().GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->Object() : nullptr;
  }
  std::string TextAt(const Velmoth::Common::UI::UIController* screen, const std::string& path) {
    engine::SceneObject* o = Find(screen, path);
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    EXPECT_NE(text, nullptr) << path;
    return text ? text->GetText() : std::string("<no text>");
  }
  // Taps the button at `path` like a finger: down over its middle, up a frame later.
  void Tap(const Velmoth::Common::UI::UIController* screen, const std::string& path) {
    engine::SceneObject* o = Find(screen, path);
    if (!o) return;
    engine::ScreenRect r = manager->GetScreenRect(o->GetComponent<engine::RectTransform>());
    engine::Vector2 at{r.X + r.Width / 2, r.Y + r.Height / 2};
    engine::InputSimulator finger(world);
    finger.Down(at);
    RunFrame();
    finger.Up(at);
    RunFrame();
  }
  // Calls the button's bound handler directly, as a second tap would that got past the
  // controls (same frame, or a path that skips the button's interactable check).
  void CallHandler(const Velmoth::Common::UI::UIController* screen, const std::string& path) {
    engine::SceneObject* o = Find(screen, path);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    ASSERT_NE(button, nullptr) << path;
    auto handler = engine::HandlerRegistry::Resolve(*button, "onClick", button->OnClickHandler);
    ASSERT_TRUE(handler.Ok()) << handler.ErrorMessage();
    handler.Value()({});
  }
  std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }

  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> prefs;
  Game::ResourceConfigs configs;
  std::unique_ptr<Game::PlayerProfile> profile;
  std::vector<std::string> journal;
};

}  // namespace screens_test
