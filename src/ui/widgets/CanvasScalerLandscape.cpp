/*
 * Picks between matching width and matching height from the screen's shape, then spreads the child
 * rectangles' anchors over the canvas. It all happens in Awake, so a later change of screen size
 * is not followed.
 */
#include "src/ui/widgets/CanvasScalerLandscape.h"

#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Game {

void CanvasScalerLandscape::Fields(engine::FieldVisitor& v) {
  v.Field("designRatio", DesignRatio);
  v.Ref("scaler", _scaler);
}

float CanvasScalerLandscape::MatchFor(int screenWidth, int screenHeight,
                                      engine::Vector2 designRatio) {
  // Cross products avoid the rounding of two divisions, so an exact 1920x1080 screen compares
  // equal and gives 0. For 2400x1080 it is 2,592,000 against 2,073,600, which gives 1.
  double wide = static_cast<double>(screenWidth) * designRatio.y;
  double design = static_cast<double>(designRatio.x) * screenHeight;
  return wide > design ? 1.0f : 0.0f;
}

void CanvasScalerLandscape::Awake() {
  // A scaler wired through Fields wins over the one on this object. With neither, the children's
  // anchors are left untouched too.
  if (!_scaler) _scaler = GetComponent<engine::CanvasScaler>();
  if (!_scaler) {
    engine::Log::Error("{}: CanvasScalerLandscape needs a CanvasScaler on its object",
                       Object().Name());
    return;
  }
  engine::World& world = GetWorld();
  _scaler->MatchWidthOrHeight = MatchFor(world.ScreenWidth(), world.ScreenHeight(), DesignRatio);
  for (engine::Transform* child : GetTransform().Children())
    if (auto* rect = child->Object().GetComponent<engine::RectTransform>()) {
      rect->AnchorMin = {0, 0};
      rect->AnchorMax = {1, 1};
    }
}

}  // namespace Game
