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

// Shows a non-negative integer with one UI image per digit. `numberSprites` names the ten
// digit pictures (index = digit) in the SpriteCatalog; at Awake `digitCount` copies of
// `numberImageSample` are made beside it (the sample itself is hidden) and the largest
// number shown becomes 10^digitCount - 1. ShowNumber activates one image per digit, each
// at its picture's natural size; a layout group on the parent places them.
class BitmapNumber : public engine::Component {
  VELMOTH_COMPONENT(BitmapNumber)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  // Clamps to 0..MaxNumber() (negative numbers have no picture and show as 0).
  void ShowNumber(int number);

  int MaxNumber() const { return _maxNumber; }
  const std::vector<engine::UiImage*>& NumberImages() const { return _numberImages; }

 private:
  std::vector<std::string> _numberSprites;
  engine::UiImage* _numberImageSample = nullptr;
  int _digitCount = 1;
  int _maxNumber = 9;
  std::vector<engine::UiImage*> _numberImages;

  std::vector<std::shared_ptr<engine::Sprite>> _sprites;
};

}  // namespace Game
