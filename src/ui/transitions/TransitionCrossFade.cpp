/*
 * Lays a screenshot of the old content over the live scene and lowers its alpha as the easing
 * advances. Enter must run before Step, since it creates the easing that Step reads.
 */
#include "src/ui/transitions/TransitionCrossFade.h"

#include <algorithm>

#include "engine/core/Color.h"
#include "engine/gfx/Image.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/transitions/ScreenOverlayQuad.h"
#include "src/ui/transitions/TransitionEffects.h"

namespace Velmoth::Common {

void TransitionCrossFade::Enter() {
  _easeFadeIn.emplace(duration * 0.5f, tweenIn);
  _objEffectBG = CreateOverlayEffect("TransitionCrossFadeBG", _materialBG);
  if (!_materialBG) return;
  _materialBG->Visible = false;
  _materialBG->Tint = engine::Color::White();
  _alive = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive = _alive;
  ScreenOverlayQuad* quad = _materialBG;
  SceneDirector::GetScreenshotTexture([alive, quad](std::shared_ptr<engine::Image> picture) {
    // The raw quad pointer is used only while the token lives, which End drops before destroying
    // the effect.
    if (alive.expired() || !picture) return;
    quad->Texture = std::move(picture);
    quad->Visible = true;
  });
}

bool TransitionCrossFade::Step(float dt) {
  if (!_startRecording) {
    // The live scene keeps drawing underneath; nothing to reroute.
    _startRecording = true;
    // This step's time is not counted, so the fade starts from zero on the next one.
    return false;
  }
  float v = _easeFadeIn->Step(dt);
  // An eased value of 0.25 leaves the picture at alpha 0.75.
  if (_materialBG) _materialBG->SetAlpha(1 - std::clamp(v, 0.0f, 1.0f));
  return _easeFadeIn->IsFinished();
}

void TransitionCrossFade::End() {
  _alive.reset();
  DestroyOverlayEffect(_objEffectBG);
  _materialBG = nullptr;
}

float TransitionCrossFade::PictureAlpha() const {
  return _materialBG && _materialBG->Visible ? _materialBG->Tint.a : 0.0f;
}

bool TransitionCrossFade::HasPicture() const {
  return _materialBG && _materialBG->Texture;
}

}  // namespace Velmoth::Common
