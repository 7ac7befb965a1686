#pragma once

#include <memory>
#include <optional>

#include "src/ui/transitions/SceneTransitionConcurrent.h"
#include "src/util/ActionEaseInterval.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine

namespace Velmoth::Common {

class ScreenOverlayQuad;

// Fades the new content in over a still picture of the old one, over half of `duration`
// (eased by tweenIn). The picture is taken as the frame of Enter is drawn and laid over the
// live scene with alpha 1 - progress, which shows the same blend as drawing the live scene
// over the picture with alpha progress. The first Step never finishes.
class TransitionCrossFade : public SceneTransitionConcurrent {
 public:
  float duration = 0;
  Utils::TweenFunc::TweenType tweenIn = Utils::TweenFunc::TweenType::Linear;

  void Enter() override;
  bool Step(float dt) override;
  void End() override;

  // The still picture's alpha over the live scene; 0 before it was taken.
  float PictureAlpha() const;
  bool HasPicture() const;

 private:
  std::optional<Utils::ActionEaseInterval> _easeFadeIn;
  engine::SceneObject* _objEffectBG = nullptr;
  ScreenOverlayQuad* _materialBG = nullptr;
  std::shared_ptr<bool> _alive;
  bool _startRecording = false;
};

}  // namespace Velmoth::Common
