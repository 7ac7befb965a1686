/*
 * Fades the screen to a colour and back by driving the alpha of one overlay quad. Enter must run
 * before either step, because the steps dereference the two intervals it builds; End then drops
 * the object and the quad pointer together. Without an effect object the steps still advance their
 * intervals, so the transition takes its usual time and just draws nothing.
 */
#include "src/ui/transitions/TransitionFade.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "src/ui/transitions/ScreenOverlayQuad.h"
#include "src/ui/transitions/TransitionEffects.h"

namespace Velmoth::Common {

void TransitionFade::Enter() {
  // Built before the effect object is checked, since StepOut and StepIn use them even without one.
  // A duration of 1 gives two halves of 0.5.
  _easeFadeOut.emplace(duration * 0.5f, tweenOut);
  _easeFadeIn.emplace(duration * 0.5f, tweenIn);
  _objEffect = CreateOverlayEffect("TransitionFade", _material);
  if (!_objEffect) return;
  _objEffect->GetTransform().SetLocalScale({2, 2, 0});
  _material->Tint = color;
}

bool TransitionFade::StepOut(float dt) {
  float v = _easeFadeOut->Step(dt);
  if (_material) {
    _material->SetAlpha(std::clamp(v, 0.0f, 1.0f));
    _material->Apply();
  }
  return _easeFadeOut->IsFinished();
}

bool TransitionFade::StepIn(float dt) {
  float v = _easeFadeIn->Step(dt);
  if (_material) {
    // The eased value runs the other way here: 0.25 of the way in leaves alpha 0.75. The clamp
    // keeps easings that overshoot inside 0..1.
    _material->SetAlpha(1 - std::clamp(v, 0.0f, 1.0f));
    _material->Apply();
  }
  return _easeFadeIn->IsFinished();
}

void TransitionFade::End() {
  DestroyOverlayEffect(_objEffect);
  _material = nullptr;
}

float TransitionFade::Alpha() const {
  return _material ? _material->Tint.a : 0.0f;
}

}  // namespace Velmoth::Common
