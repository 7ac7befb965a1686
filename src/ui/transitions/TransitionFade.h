#pragma once

#include <optional>

#include "engine/core/Color.h"
#include "src/ui/transitions/SceneTransitionSequential.h"
#include "src/util/ActionEaseInterval.h"

namespace engine {
class SceneObject;
}

namespace Velmoth::Common {

class ScreenOverlayQuad;

// Covers the screen with `color` over the first half of `duration` (eased by tweenOut),
// then uncovers it over the second half (tweenIn). Each half lasts at least one frame
// longer than its duration, since an interval's first step counts as time 0.
class TransitionFade : public SceneTransitionSequential {
 public:
  float duration = 0;
  engine::Color color{0, 0, 0, 0};
  Utils::TweenFunc::TweenType tweenOut = Utils::TweenFunc::TweenType::Linear;
  Utils::TweenFunc::TweenType tweenIn = Utils::TweenFunc::TweenType::Linear;

  void Enter() override;
  bool StepOut(float dt) override;
  bool StepIn(float dt) override;
  void End() override;

  // The quad's current alpha (0 clear, 1 covered); 0 when there is no effect object.
  float Alpha() const;

 private:
  std::optional<Utils::ActionEaseInterval> _easeFadeOut;
  std::optional<Utils::ActionEaseInterval> _easeFadeIn;
  engine::SceneObject* _objEffect = nullptr;
  ScreenOverlayQuad* _material = nullptr;
};

}  // namespace Velmoth::Common
