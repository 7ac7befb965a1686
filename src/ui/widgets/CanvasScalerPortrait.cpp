#include "src/ui/widgets/CanvasScalerPortrait.h"

#include "engine/canvas/CanvasScaler.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Game {

void CanvasScalerPortrait::Fields(engine::FieldVisitor& v) {
  v.Ref("scaler", _scaler);
}

// Compared by cross products, so a screen of exactly the design's aspect is never off by
// a rounding of the two quotients.
float CanvasScalerPortrait::MatchFor(int screenWidth, int screenHeight, float designWidth,
                                     float designHeight) {
  double wide = static_cast<double>(screenWidth) * designHeight;
  double design = static_cast<double>(designWidth) * screenHeight;
  return wide >= design ? 1.0f : 0.0f;
}

void CanvasScalerPortrait::Awake() {
  _scaler = GetComponent<engine::CanvasScaler>();
  if (!_scaler) {
    engine::Log::Error("{}: CanvasScalerPortrait needs a CanvasScaler on its object",
                       Object().Name());
    return;
  }
  engine::World& world = GetWorld();
  _scaler->MatchWidthOrHeight =
      MatchFor(world.ScreenWidth(), world.ScreenHeight(), _scaler->ReferenceResolution.x,
               _scaler->ReferenceResolution.y);
}

}  // namespace Game
