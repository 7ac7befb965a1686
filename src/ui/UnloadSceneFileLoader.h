#pragma once

#include <memory>
#include <string>

#include "src/ui/SceneLoader.h"

namespace Velmoth::Common {

class SceneOperation;

// Removes the scene file `fileName` that a SceneFileLoader added: Load starts the unload,
// finished once it is gone (at once, with an error line, when no such scene is loaded);
// ActiveScene then lets go of cached resources nobody holds.
class UnloadSceneFileLoader : public SceneLoader {
 public:
  explicit UnloadSceneFileLoader(std::string fileName) : fileName(std::move(fileName)) {}

  std::string fileName;

  void Load() override;
  bool IsFinished() override;
  void ActiveScene() override;

 private:
  std::shared_ptr<SceneOperation> _loadOperation;
};

}  // namespace Velmoth::Common
