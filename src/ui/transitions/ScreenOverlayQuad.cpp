/*
 * Copies the quad's state into the world's one overlay, and hides that overlay on disable.
 */
#include "src/ui/transitions/ScreenOverlayQuad.h"

#include "engine/gfx/GfxScene.h"
#include "engine/scene/World.h"

namespace Velmoth::Common {

void ScreenOverlayQuad::LateUpdate() {
  Apply();
}

void ScreenOverlayQuad::Apply() {
  auto& overlay = GetWorld().System<engine::GfxScene>().Overlay;
  overlay.Visible = Visible;
  overlay.Tint = Tint;
  overlay.Texture = Texture;
}

void ScreenOverlayQuad::OnDisable() {
  auto& overlay = GetWorld().System<engine::GfxScene>().Overlay;
  overlay.Visible = false;
  // Without this the overlay would keep referring to the last picture.
  overlay.Texture = nullptr;
}

}  // namespace Velmoth::Common
