/*
 * Measures and colours a number that has a sign picture in front.
 */
#include "src/ui/widgets/BitmapNumber2.h"

#include "engine/canvas/UiImage.h"
#include "src/ui/widgets/BitmapDigits.h"

namespace Game {

float BitmapNumber2::GetWidth() const {
  float width = BitmapDigits::Width(SignImage());
  for (engine::UiImage* image : NumberImages()) width += BitmapDigits::Width(image);
  return width;
}

// The sign's own red, green and blue are read and written back, so only its alpha changes; without
// a sign the digits turn white.
void BitmapNumber2::LateUpdate() {
  engine::Color color = SignImage() ? SignImage()->GetColor() : engine::Color::White();
  color.a = Alpha();
  TintShown(color);
}

}  // namespace Game
