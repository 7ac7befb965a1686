#include "src/ui/widgets/BitmapNumberSprite.h"

#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/widgets/BitmapDigits.h"

namespace Game {

void BitmapNumberSprite::Fields(engine::FieldVisitor& v) {
  v.Field("spacing", _spacing);
  v.Field("scale", _scale);
  v.Field("numberSprites", _numberSprites);
  v.Ref("signImage", _signImage);
  v.Ref("timeSymbolImage", _timeSymbolImage);
  v.Ref("numberImageSample", _numberImageSample);
  v.Field("alpha", _alpha);
  v.Field("digitCount", _digitCount);
  v.Field("maxNumber", _maxNumber);
  v.Ref("numberImages", _numberImages);
  v.Field("currentCount", _currentCount);
}

void BitmapNumberSprite::Awake() {
  _sprites = BitmapDigits::Resolve(_numberSprites, *this);
  _digitCount = BitmapDigits::CheckDigitCount(_digitCount, *this);
  _maxNumber = BitmapDigits::MaxNumber(_digitCount);
  BitmapDigits::MakeImages(_numberImageSample, _digitCount, _numberImages, *this);
}

void BitmapNumberSprite::ShowNumber(int number, bool showTimeSymbol) {
  engine::Transform* parent =
      _numberImages.empty() ? nullptr : _numberImages[0]->GetTransform().Parent();
  if (parent && _scale > 0) parent->SetLocalScale({1, 1, 1});

  std::string text = BitmapDigits::Digits(number, _maxNumber);
  float x = BitmapDigits::Width(_signImage);
  if (_signImage) BitmapDigits::SetLocalX(_signImage->Object(), x / 2);
  _currentCount = 0;
  for (size_t i = 0; i < _numberImages.size(); ++i) {
    engine::UiImage* image = _numberImages[i];
    bool shown = i < text.size();
    image->Object().SetActive(shown);
    if (!shown) continue;
    image->SetSprite(_sprites[text[i] - '0']);
    image->SetNativeSize();
    float w = BitmapDigits::Width(image);
    x += w + _spacing;
    BitmapDigits::SetLocalX(image->Object(), x - w / 2);
    ++_currentCount;
  }
  if (parent) BitmapDigits::SetLocalX(parent->Object(), -x / 2);

  if (_timeSymbolImage) {
    _timeSymbolImage->Object().SetActive(showTimeSymbol);
    if (showTimeSymbol) {
      float w = BitmapDigits::Width(_timeSymbolImage);
      BitmapDigits::SetLocalXY(_timeSymbolImage->Object(), x + _spacing + w / 2, TimeSymbolY);
    }
  }
  if (parent && _scale > 0) parent->SetLocalScale({_scale, _scale, _scale});
}

void BitmapNumberSprite::LateUpdate() {
  engine::Color color{1, 1, 1, _alpha};
  if (_signImage) _signImage->SetColor(color);
  if (_timeSymbolImage && _timeSymbolImage->Object().ActiveSelf())
    _timeSymbolImage->SetColor(color);
  for (int i = 0; i < _currentCount && i < static_cast<int>(_numberImages.size()); ++i)
    _numberImages[i]->SetColor(color);
}

}  // namespace Game
