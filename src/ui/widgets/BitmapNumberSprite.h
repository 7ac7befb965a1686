#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class UiImage;
struct Sprite;
}  // namespace engine

namespace Game {

// BitmapNumber2's layout with a scale and an optional clock symbol: when `scale` > 0 the
// digits' parent is laid out at scale 1 and then scaled to `scale`; ShowNumber(n, true)
// shows the clock symbol `spacing` after the last digit, 0.03 units lower (outside the
// centring). Every frame the sign, the clock symbol when shown and the shown digits are
// white with alpha `alpha`. Drawn as canvas images, as BitmapNumber2.
class BitmapNumberSprite : public engine::Component {
  VELMOTH_COMPONENT(BitmapNumberSprite)
 public:
  static constexpr float TimeSymbolY = -0.03f;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  void ShowNumber(int number, bool showTimeSymbol);
  void SetAlpha(float alpha) { _alpha = alpha; }

  int CurrentCount() const { return _currentCount; }
  const std::vector<engine::UiImage*>& NumberImages() const { return _numberImages; }

 private:
  float _spacing = 0;
  float _scale = 0;
  std::vector<std::string> _numberSprites;
  engine::UiImage* _signImage = nullptr;
  engine::UiImage* _timeSymbolImage = nullptr;
  engine::UiImage* _numberImageSample = nullptr;
  float _alpha = 1;
  int _digitCount = 1;
  int _maxNumber = 9;
  std::vector<engine::UiImage*> _numberImages;
  int _currentCount = 0;

  std::vector<std::shared_ptr<engine::Sprite>> _sprites;
};

}  // namespace Game
