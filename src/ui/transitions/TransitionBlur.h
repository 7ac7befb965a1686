#pragma once

#include <memory>

#include "src/ui/transitions/SceneTransitionConcurrent.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine

namespace Velmoth::Common {

class ScreenOverlayQuad;

// Blurs a still picture of the old screen over `duration`: the blur size (a fraction of the
// picture's width) grows from blurMin to blurMax with the square of the elapsed fraction.
// Until the picture has been taken the steps only count time.
class TransitionBlur : public SceneTransitionConcurrent {
 public:
  float duration = 0;
  float blurMin = 0;
  float blurMax = 0.01f;

  void Enter() override;
  bool Step(float dt) override;
  void End() override;

  // The "_BlurSize" of the last step.
  float BlurSize() const { return _blurSize; }

  // A box blur of `src` with a radius of `radius` pixels, in both directions.
  static std::shared_ptr<engine::Image> Blur(const engine::Image& src, int radius);

 private:
  engine::SceneObject* _objEffect = nullptr;
  ScreenOverlayQuad* _material = nullptr;
  std::shared_ptr<std::shared_ptr<engine::Image>> _picture;
  bool _firstTick = true;
  float _elapsed = 0;
  float _blurSize = 0;
  int _shownRadius = -1;
};

}  // namespace Velmoth::Common
