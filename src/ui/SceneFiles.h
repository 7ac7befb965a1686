#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneRef.h"
#include "engine/scene/WorldSystem.h"

namespace engine {
class World;
}

namespace Velmoth::Common {

// The progress of one scene load or unload started through SceneFiles. Main thread only.
class SceneOperation {
 public:
  // Done: a load has put its scene in the world (or failed), an unload has removed it.
  bool IsDone() const;
  // False when the load or unload failed (the log says why).
  bool Succeeded() const { return _succeeded; }
  // A load puts its scene in the world only once this is true (it starts true).
  bool AllowSceneActivation() const { return _allowActivation; }
  void SetAllowSceneActivation(bool allow);

 private:
  friend class SceneFiles;
  std::function<void()> _tryActivate;
  std::function<bool()> _isDone;
  bool _allowActivation = true;
  bool _done = false;
  bool _succeeded = true;
};

// Scenes loaded beside the current content ("additive" loads) and unloaded again. A scene
// file is a template under the assets folder ("Scenes/Shop" is assets/Scenes/Shop.json);
// loading it reads the file on the loader thread, builds the tree out of sight, and, once
// activation is allowed, makes its root a root of the world (hooks run then). Unloading
// destroys the root that the first live load of that name made (at the end of the frame).
// A world system: made on first use, lives as long as its world. Main thread only.
class SceneFiles : public engine::WorldSystem {
 public:
  explicit SceneFiles(engine::World& world) : _world(world) {}

  std::shared_ptr<SceneOperation> LoadAdditiveAsync(const std::string& fileName);
  // An unknown or already unloaded scene is an error: logged, and the operation is done
  // at once and did not succeed.
  std::shared_ptr<SceneOperation> UnloadAsync(const std::string& fileName);
  // The root of the first live scene loaded under that name, or null.
  engine::SceneObject* LoadedRoot(const std::string& fileName) const;

 private:
  struct Loaded {
    std::string FileName;
    engine::SceneRef<engine::SceneObject> Root;
  };

  engine::World& _world;
  std::vector<Loaded> _loaded;
};

}  // namespace Velmoth::Common
