#pragma once

#include <memory>
#include <string>

#include "src/ui/SceneLoader.h"

namespace Velmoth::Common {

class SceneOperation;

// Adds the scene file `fileName` (see SceneFiles) beside the current content: PreLoad
// starts loading it with activation held back, PreLoadDone lets it in; finished once the
// scene is in the world, or the load failed (logged). Without PreLoad there is nothing to
// wait for.
class SceneFileLoader : public SceneLoader {
 public:
  explicit SceneFileLoader(std::string fileName) : fileName(std::move(fileName)) {}

  std::string fileName;

  void PreLoad() override;
  void PreLoadDone() override;
  bool IsFinished() override;

 private:
  std::shared_ptr<SceneOperation> _loadOperation;
};

}  // namespace Velmoth::Common
