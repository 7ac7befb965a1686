#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Transform;
class UiImage;
struct Sprite;
}  // namespace engine

namespace Game {

// What every bitmap number has: `numberSprites` names the ten digit pictures (index =
// digit) in the SpriteCatalog; at Awake `digitCount` (1..9) copies of `numberImageSample`
// are made beside it (the sample itself is hidden, copies listed already are kept) and the
// largest number shown becomes 10^digitCount - 1. The concrete numbers differ only in how
// they place and colour the digits ShowDigits has shown.
class BitmapNumberBase : public engine::Component {
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  int MaxNumber() const { return _maxNumber; }
  const std::vector<engine::UiImage*>& NumberImages() const { return _numberImages; }

 protected:
  // Shows `number` clamped to 0..MaxNumber() (negative numbers have no picture and show as
  // 0): one active image per digit, left to right, with its picture at its natural size;
  // the images after the last digit are deactivated. `placed` runs for each shown image
  // right after it got its picture. Returns how many images are shown.
  int ShowDigits(int number, const std::function<void(engine::UiImage&)>& placed = {});
  // The parent of the digit images (the one the copies were made under); null without any.
  engine::Transform* DigitsParent() const;

 private:
  std::vector<std::string> _numberSprites;
  engine::UiImage* _numberImageSample = nullptr;
  int _digitCount = 1;
  int _maxNumber = 9;
  std::vector<engine::UiImage*> _numberImages;

  std::vector<std::shared_ptr<engine::Sprite>> _sprites;
};

}  // namespace Game
