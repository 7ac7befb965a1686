#pragma once

#include <vector>

namespace engine {
class World;
class SceneObject;
class MeshRenderer;
}  // namespace engine

namespace Game {

// The scene the program shows until the game is in: a walled box seen at an angle from
// above by a tall camera, a light, objects of six distinct shapes and colours dropped into
// the box, one of them outlined, and a canvas panel with a nine-sliced button and an icon.
class DemoScene {
 public:
  struct Contents {
    std::vector<engine::SceneObject*> Objects;  // the dropped objects, named "Object<N>"
    engine::MeshRenderer* Highlighted = nullptr;
  };
  // Builds the scene into `world`; objectCount objects (at least one).
  static Contents Build(engine::World& world, int objectCount = 36);
};

}  // namespace Game
