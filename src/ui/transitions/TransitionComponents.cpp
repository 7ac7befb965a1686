/*
 * Puts ScreenOverlayQuad into the shared ComponentRegistry; a further transition component would
 * need its own Register call here.
 */
#include "src/ui/transitions/TransitionComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/ui/transitions/ScreenOverlayQuad.h"

namespace Velmoth::Common::UI {

void RegisterTransitionComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<Velmoth::Common::ScreenOverlayQuad>();
}

}  // namespace Velmoth::Common::UI
