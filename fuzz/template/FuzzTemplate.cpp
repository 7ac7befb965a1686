// Template text as a file would bring it: parsed, instantiated into a world with the
// engine's and the game's components, copied as pools copy live objects, run for a frame
// and torn down.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/camera/CameraComponents.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "src/gameplay/GameplayComponents.h"
#include "src/ui/UIComponents.h"
#include "src/ui/transitions/TransitionComponents.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "src/util/UtilComponents.h"

namespace {

bool Setup() {
  engine::Log::SetEnabled(false);
  engine::RegisterCameraComponents();
  engine::RegisterCanvasComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  // The game's own components too, so the shipped screen and board templates go deep.
  Velmoth::Common::UI::RegisterUIComponents();
  Velmoth::Common::UI::RegisterTransitionComponents();
  Velmoth::Common::UI::RegisterWidgetComponents();
  Game::RegisterGameplayComponents();
  Game::RegisterUtilComponents();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = engine::Template::Parse(text, "Fuzz/Template");
  if (!parsed) return 0;
  engine::World world;
  world.SetScreenSize(540, 960);
  auto made = engine::Instantiator::Instantiate(*parsed.Value(), nullptr, &world);
  if (!made) return 0;
  engine::SceneObject* copy = engine::Instantiator::Instantiate(*made.Value(), nullptr);
  world.Step(1.0f / 60);
  world.Destroy(copy);
  world.Step(1.0f / 60);
  return 0;
}
