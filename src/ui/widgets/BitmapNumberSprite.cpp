/*
 * Adds a uniform scale and a trailing clock symbol to the digit row. ShowNumber lays the row out
 * first, because the symbol's place depends on where the row ends; LateUpdate then recolours what
 * is shown.
 */
#include "src/ui/widgets/BitmapNumberSprite.h"

#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/widgets/BitmapDigits.h"

namespace Game {

void BitmapNumberSprite::Fields(engine::FieldVisitor& v) {
  BitmapNumberRow::Fields(v);
  v.Field("scale", _scale);
  v.Ref("timeSymbolImage", _timeSymbolImage);
}

void BitmapNumberSprite::ShowNumber(int number, bool showTimeSymbol) {
  engine::Transform* parent = DigitsParent();
  // A scale of 0 or less means the parent's own scale is left alone, both here and after the
  // layout.
  if (parent && _scale > 0) parent->SetLocalScale({1, 1, 1});

  float x = LayOutRow(number);

  if (_timeSymbolImage) {
    _timeSymbolImage->Object().SetActive(showTimeSymbol);
    if (showTimeSymbol) {
      float w = BitmapDigits::Width(_timeSymbolImage);
      // x is the row's end before centring, measured from the same origin as the digits. With a
      // row ending at 54, spacing 2 and a symbol 10 wide, its pivot goes to 61.
      BitmapDigits::SetLocalXY(_timeSymbolImage->Object(), x + Spacing() + w / 2, TimeSymbolY);
    }
  }
  if (parent && _scale > 0) parent->SetLocalScale({_scale, _scale, _scale});
}

void BitmapNumberSprite::LateUpdate() {
  engine::Color color{1, 1, 1, Alpha()};
  if (_timeSymbolImage && _timeSymbolImage->Object().ActiveSelf())
    _timeSymbolImage->SetColor(color);
  TintShown(color);
}

}  // namespace Game
