#pragma once

#include "engine/core/Color.h"
#include "src/ui/widgets/BitmapNumberBase.h"

namespace engine {
class UiImage;
}

namespace Game {

// A bitmap number laid out by code as a row centred on the digits' parent: the sign
// picture's left edge at 0, each digit `spacing` after the one before, then the parent
// moved left by half the total. The sign and digits are canvas images (the engine has no
// world-space sprite renderer), so they draw under any canvas, a camera-mode one for a
// place in the 3D view; positions and widths are in the digits' parent's units.
class BitmapNumberRow : public BitmapNumberBase {
 public:
  void Fields(engine::FieldVisitor& v) override;

  void SetAlpha(float alpha) { _alpha = alpha; }
  // How many digit images the last ShowNumber showed.
  int CurrentCount() const { return _currentCount; }

 protected:
  // Shows `number` as the row; returns where the row ends (its width before centring).
  float LayOutRow(int number);
  // Gives the sign and the shown digits `color`.
  void TintShown(const engine::Color& color);

  float Spacing() const { return _spacing; }
  float Alpha() const { return _alpha; }
  engine::UiImage* SignImage() const { return _signImage; }

 private:
  float _spacing = 0;
  engine::UiImage* _signImage = nullptr;
  float _alpha = 1;
  int _currentCount = 0;
};

}  // namespace Game
