/*
 * Makes the play screen's three component types known to the component registry, which must happen
 * before a template naming them is instantiated.
 */
#include "src/screens/PlayScreenComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/screens/PlayUI.h"
#include "src/screens/UIBtnBooster.h"
#include "src/screens/UICombo.h"

namespace Game {

void RegisterPlayScreenComponents() {
  auto& registry = engine::ComponentRegistry::Instance();
  registry.Register<PlayUI>();
  registry.Register<UIBtnBooster>();
  registry.Register<UICombo>();
}

}  // namespace Game
