#pragma once

#include "src/ui/widgets/BitmapNumberRow.h"

namespace engine {
class UiImage;
}

namespace Game {

// BitmapNumber2's row with a scale and an optional clock symbol: when `scale` > 0 the
// digits' parent is laid out at scale 1 and then scaled to `scale`; ShowNumber(n, true)
// shows the clock symbol `spacing` after the last digit, 0.03 units lower (outside the
// centring). Every frame the sign, the clock symbol when shown and the shown digits are
// white with alpha `alpha`.
class BitmapNumberSprite : public BitmapNumberRow {
  VELMOTH_COMPONENT(BitmapNumberSprite)
 public:
  static constexpr float TimeSymbolY = -0.03f;

  void Fields(engine::FieldVisitor& v) override;
  void LateUpdate() override;

  void ShowNumber(int number, bool showTimeSymbol);

 private:
  float _scale = 0;
  engine::UiImage* _timeSymbolImage = nullptr;
};

}  // namespace Game
