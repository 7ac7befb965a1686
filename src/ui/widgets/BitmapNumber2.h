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

// A number drawn as a sign picture followed by one picture per digit, laid out by code
// and centred on the digits' parent: the sign's left edge at 0, each digit `spacing`
// after the one before, then the parent moved left by half the total. Every frame the
// sign and the shown digits take the sign's colour with alpha `alpha`.
//
// The engine has no world-space sprite renderer, so the sign and digits are canvas images
// (they draw under any canvas, a camera-mode one for a place in the 3D view); positions
// and widths are in the digits' parent's units. The digit pictures and their copies work
// as in BitmapNumber.
class BitmapNumber2 : public engine::Component {
  VELMOTH_COMPONENT(BitmapNumber2)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  void ShowNumber(int number);
  void SetAlpha(float alpha) { _alpha = alpha; }
  // The sign's width plus the widths of every listed digit image, shown or not.
  float GetWidth() const;

  int CurrentCount() const { return _currentCount; }
  const std::vector<engine::UiImage*>& NumberImages() const { return _numberImages; }

 private:
  float _spacing = 0;
  std::vector<std::string> _numberSprites;
  engine::UiImage* _signImage = nullptr;
  engine::UiImage* _numberImageSample = nullptr;
  float _alpha = 1;
  int _digitCount = 1;
  int _maxNumber = 9;
  std::vector<engine::UiImage*> _numberImages;
  int _currentCount = 0;

  std::vector<std::shared_ptr<engine::Sprite>> _sprites;
};

}  // namespace Game
