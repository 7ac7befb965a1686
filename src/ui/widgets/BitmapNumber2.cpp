#include "src/ui/widgets/BitmapNumber2.h"

#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/widgets/BitmapDigits.h"

namespace Game {

void BitmapNumber2::Fields(engine::FieldVisitor& v) {
  v.Field("spacing", _spacing);
  v.Field("numberSprites", _numberSprites);
  v.Ref("signImage", _signImage);
  v.Ref("numberImageSample", _numberImageSample);
  v.Field("alpha", _alpha);
  v.Field("digitCount", _digitCount);
  v.Field("maxNumber", _maxNumber);
  v.Ref("numberImages", _numberImages);
  v.Field("currentCount", _currentCount);
}

void BitmapNumber2::Awake() {
  _sprites = BitmapDigits::Resolve(_numberSprites, *this);
  _digitCount = BitmapDigits::CheckDigitCount(_digitCount, *this);
  _maxNumber = BitmapDigits::MaxNumber(_digitCount);
  BitmapDigits::MakeImages(_numberImageSample, _digitCount, _numberImages, *this);
}

void BitmapNumber2::ShowNumber(int number) {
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
  if (!_numberImages.empty())
    if (engine::Transform* parent = _numberImages[0]->GetTransform().Parent())
      BitmapDigits::SetLocalX(parent->Object(), -x / 2);
}

float BitmapNumber2::GetWidth() const {
  float width = BitmapDigits::Width(_signImage);
  for (engine::UiImage* image : _numberImages) width += BitmapDigits::Width(image);
  return width;
}

void BitmapNumber2::LateUpdate() {
  engine::Color color = _signImage ? _signImage->GetColor() : engine::Color::White();
  color.a = _alpha;
  if (_signImage) _signImage->SetColor(color);
  for (int i = 0; i < _currentCount && i < static_cast<int>(_numberImages.size()); ++i)
    _numberImages[i]->SetColor(color);
}

}  // namespace Game
