#pragma once

#include <string_view>

#include "engine/core/Result.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace Velmoth::Common {
class SceneDirector;
namespace UI {
class UIManager;
}
}  // namespace Velmoth::Common

namespace Game {

class SoundManager;

// The scene the game starts in, made from one template (TemplatePath): the screen manager
// with its UI camera, input dispatcher, the two UI layers (0 for screens, 1 for the loading
// screen) and the layout rectangles; the scene director with its overlay camera; the sound
// manager; the gameplay camera (tagged "MainCamera") and the light over the board.
//
// The template's root is an inactive holder of the scene's root objects: Load moves each
// child out to the top of the world, in order, and only then do they wake, as roots, so
// the pieces whose classes keep themselves across scene loads (manager, director, sound)
// do so; the holder is destroyed. Components must be registered first
// (RegisterFlowComponents). Main thread, once per world.
struct FirstScene {
  static constexpr std::string_view TemplatePath = "Scenes/Main";
  // The name of the gameplay camera's root object.
  static constexpr std::string_view GameplayCameraName = "GameplayCamera";

  Velmoth::Common::UI::UIManager* Manager = nullptr;
  Velmoth::Common::SceneDirector* Director = nullptr;
  SoundManager* Sound = nullptr;
  engine::Camera* GameplayCamera = nullptr;

  // Instantiates the scene into `world`. A template that cannot be read, a root that is
  // active, or a scene that lacks one of the four pieces is an error naming it; the
  // objects already made then stay in the world for the caller to tear down with it.
  static engine::Result<FirstScene> Load(engine::World& world,
                                         std::string_view templatePath = TemplatePath);
};

}  // namespace Game
