/*
 * Lays a sign and digits out along x with a running right edge, then shifts their parent to centre
 * the row. LayOutRow also records how many digits are shown, and TintShown relies on that count to
 * colour just those.
 */
#include "src/ui/widgets/BitmapNumberRow.h"

#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/widgets/BitmapDigits.h"

namespace Game {

void BitmapNumberRow::Fields(engine::FieldVisitor& v) {
  BitmapNumberBase::Fields(v);
  v.Field("spacing", _spacing);
  v.Ref("signImage", _signImage);
  v.Field("alpha", _alpha);
  v.Field("currentCount", _currentCount);
}

float BitmapNumberRow::LayOutRow(int number) {
  float x = BitmapDigits::Width(_signImage);
  if (_signImage) BitmapDigits::SetLocalX(_signImage->Object(), x / 2);
  _currentCount = ShowDigits(number, [&](engine::UiImage& image) {
    float w = BitmapDigits::Width(&image);
    // x is the right edge so far. With a sign 10 wide, spacing 2 and two digits 20 wide, x goes
    // 10, 32, 54; the digits' pivots land at 22 and 44 and the parent at -27.
    x += w + _spacing;
    BitmapDigits::SetLocalX(image.Object(), x - w / 2);
  });
  if (engine::Transform* parent = DigitsParent()) BitmapDigits::SetLocalX(parent->Object(), -x / 2);
  return x;
}

void BitmapNumberRow::TintShown(const engine::Color& color) {
  if (_signImage) _signImage->SetColor(color);
  const auto& images = NumberImages();
  // Bounded by the list as well, because `currentCount` is also a serialized field and may exceed
  // the images present.
  for (int i = 0; i < _currentCount && i < static_cast<int>(images.size()); ++i)
    images[i]->SetColor(color);
}

}  // namespace Game
