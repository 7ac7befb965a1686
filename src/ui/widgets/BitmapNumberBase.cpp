/*
 * Does the shared work of the bitmap numbers: Awake turns the serialized settings into sprites, a
 * limit and a list of images, and ShowDigits maps a number's text onto that list. Derived classes
 * hook in through the `placed` callback and the returned count, so they need not walk the digits
 * again.
 */
#include "src/ui/widgets/BitmapNumberBase.h"

#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/widgets/BitmapDigits.h"

namespace Game {

void BitmapNumberBase::Fields(engine::FieldVisitor& v) {
  v.Field("numberSprites", _numberSprites);
  v.Ref("numberImageSample", _numberImageSample);
  v.Field("digitCount", _digitCount);
  v.Field("maxNumber", _maxNumber);
  v.Ref("numberImages", _numberImages);
}

void BitmapNumberBase::Awake() {
  _sprites = BitmapDigits::Resolve(_numberSprites, *this);
  // The order matters: the limit and the number of copies both use the clamped count.
  _digitCount = BitmapDigits::CheckDigitCount(_digitCount, *this);
  _maxNumber = BitmapDigits::MaxNumber(_digitCount);
  BitmapDigits::MakeImages(_numberImageSample, _digitCount, _numberImages, *this);
}

int BitmapNumberBase::ShowDigits(int number, const std::function<void(engine::UiImage&)>& placed) {
  std::string text = BitmapDigits::Digits(number, _maxNumber);
  int shownCount = 0;
  for (size_t i = 0; i < _numberImages.size(); ++i) {
    engine::UiImage* image = _numberImages[i];
    bool shown = i < text.size();
    image->Object().SetActive(shown);
    if (!shown) continue;
    image->SetSprite(_sprites[text[i] - '0']);
    image->SetNativeSize();
    // Called after SetNativeSize, so a callback that measures the image gets the new picture's
    // width, not the previous digit's.
    if (placed) placed(*image);
    ++shownCount;
  }
  // Can be less than the text's length when the list holds fewer images, and is 0 when it is
  // empty.
  return shownCount;
}

engine::Transform* BitmapNumberBase::DigitsParent() const {
  return _numberImages.empty() ? nullptr : _numberImages[0]->GetTransform().Parent();
}

}  // namespace Game
