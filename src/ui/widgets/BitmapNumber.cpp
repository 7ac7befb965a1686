/*
 * Shows a number as one image per digit and leaves placing them to the parent's layout. Awake
 * prepares the sprites, the limit and the images; ShowNumber then only switches images and swaps
 * sprites, so it relies on Awake having run.
 */
#include "src/ui/widgets/BitmapNumber.h"

#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/widgets/BitmapDigits.h"

namespace Game {

void BitmapNumber::Fields(engine::FieldVisitor& v) {
  v.Field("numberSprites", _numberSprites);
  v.Ref("numberImageSample", _numberImageSample);
  v.Field("digitCount", _digitCount);
  v.Field("maxNumber", _maxNumber);
  v.Ref("numberImages", _numberImages);
}

void BitmapNumber::Awake() {
  _sprites = BitmapDigits::Resolve(_numberSprites, *this);
  _digitCount = BitmapDigits::CheckDigitCount(_digitCount, *this);
  // Derived from the checked digit count, so a `maxNumber` read through Fields is replaced here.
  _maxNumber = BitmapDigits::MaxNumber(_digitCount);
  BitmapDigits::MakeImages(_numberImageSample, _digitCount, _numberImages, *this);
}

void BitmapNumber::ShowNumber(int number) {
  std::string text = BitmapDigits::Digits(number, _maxNumber);
  for (size_t i = 0; i < _numberImages.size(); ++i) {
    engine::UiImage* image = _numberImages[i];
    bool shown = i < text.size();
    image->Object().SetActive(shown);
    if (!shown) continue;
    // The clamped text has digits only, so the index stays within the ten sprites. For 42 with
    // three images, the first two show 4 and 2 and the third is switched off.
    image->SetSprite(_sprites[text[i] - '0']);
    image->SetNativeSize();
  }
}

}  // namespace Game
