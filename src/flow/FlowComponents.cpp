/*
 * Enters the engine's and the game's component types into the registry in one pass, engine
 * libraries first and the game's own after them. Each library supplies one function that registers
 * its types, and this is where they are gathered.
 */
#include "src/flow/FlowComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/camera/CameraComponents.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "src/audio/SoundComponents.h"
#include "src/gameplay/GameplayComponents.h"
#include "src/screens/PlayScreenComponents.h"
#include "src/screens/ScreenComponents.h"
#include "src/ui/UIComponents.h"
#include "src/ui/transitions/TransitionComponents.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "src/util/UtilComponents.h"

namespace Game {

// A new component library needs its call added here, or templates would name types that were not
// registered.
void RegisterFlowComponents() {
  engine::RegisterAudioComponents();
  engine::RegisterCameraComponents();
  engine::RegisterCanvasComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  Velmoth::Common::UI::RegisterUIComponents();
  Velmoth::Common::UI::RegisterWidgetComponents();
  Velmoth::Common::UI::RegisterTransitionComponents();
  RegisterUtilComponents();
  RegisterSoundComponents();
  RegisterScreenComponents();
  RegisterPlayScreenComponents();
  RegisterGameplayComponents();
}

}  // namespace Game
