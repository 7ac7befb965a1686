/*
 * Registers the screen, screen manager and scene director types, which has to happen before a
 * template that names them is instantiated.
 */
#include "src/ui/UIComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/UIController.h"
#include "src/ui/UIManager.h"

namespace Velmoth::Common::UI {

void RegisterUIComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<UIController>();
  r.Register<UIManager>();
  r.Register<Velmoth::Common::SceneDirector>();
}

}  // namespace Velmoth::Common::UI
