#pragma once

#include <memory>
#include <string>

#include "engine/resources/ResourceRequest.h"
#include "src/ui/SceneLoader.h"

namespace engine {
class SceneObject;
class Template;
class World;
}  // namespace engine

namespace Velmoth::Common {

// Replaces the scene with a template: PreLoad starts loading `templatePath` in the
// background; once PreLoadDone has allowed the swap and the load has arrived, every root
// object of the scene that does not survive scene loads is destroyed and the template is
// instantiated as "SceneRoot". The swap waits for the load (it never empties the scene
// with nothing to put in its place); a failed load keeps the scene and logs the error.
// IsFinished once the load is done and, when the swap was allowed, the swap has happened.
class SceneTemplateLoader : public SceneLoader {
 public:
  explicit SceneTemplateLoader(std::string templatePath) : templatePath(std::move(templatePath)) {}

  std::string templatePath;

  void PreLoad() override;
  void PreLoadDone() override;
  bool IsFinished() override;

  // The instantiated root, once swapped.
  engine::SceneObject* SceneRoot() const { return _sceneRoot; }

 private:
  void TrySwap();

  std::shared_ptr<engine::ResourceRequest<std::shared_ptr<const engine::Template>>> _loadRequest;
  engine::World* _world = nullptr;
  bool _swapAllowed = false;
  bool _swapped = false;
  engine::SceneObject* _sceneRoot = nullptr;
};

}  // namespace Velmoth::Common
